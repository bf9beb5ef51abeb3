// The 256 colours that a VGA's BIOS puts into the DAC with the 320 x 200
// mode, 6 bits each (0 to 63, as the DAC holds them), built from the
// palette's structure: 0-15 the 16 colours of the text modes, 16-31 sixteen
// greys, 32-247 nine ramps of 24 hues (three intensities, each at three
// saturations), 248-255 black.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pbm {

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
using Palette = std::array<Rgb, 256>;

namespace vga {

inline constexpr std::array<Rgb, 16> TEXT_COLOURS{{
    {0, 0, 0}, {0, 0, 42}, {0, 42, 0}, {0, 42, 42}, {42, 0, 0}, {42, 0, 42}, {42, 21, 0}, {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// Not an even ramp.
inline constexpr std::array<std::uint8_t, 16> GREYS{0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
// The five levels of each ramp, darkest first: the high, medium and low
// intensity, each at high, medium and low saturation.
inline constexpr std::array<std::array<std::uint8_t, 5>, 9> RAMP_LEVELS{{
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16},
}};

// One ramp: blue, magenta, red, yellow, green, cyan and back towards blue,
// four steps between each two, one component moving at a time.
constexpr std::array<Rgb, 24> ramp(const std::array<std::uint8_t, 5>& level) {
  std::array<Rgb, 24> colours{};
  const std::uint8_t low = level[0], high = level[4];
  for (std::size_t step = 0; step < 4; ++step) {
    const std::uint8_t up = level[step], down = level[4 - step];
    colours[step] = {up, low, high};          // blue to magenta: red rises
    colours[4 + step] = {high, low, down};    // magenta to red: blue falls
    colours[8 + step] = {high, up, low};      // red to yellow: green rises
    colours[12 + step] = {down, high, low};   // yellow to green: red falls
    colours[16 + step] = {low, high, up};     // green to cyan: blue rises
    colours[20 + step] = {low, down, high};   // cyan to blue: green falls
  }
  return colours;
}

}  // namespace vga

constexpr Palette vga_palette() {
  Palette palette{};
  for (std::size_t n = 0; n < 16; ++n) palette[n] = vga::TEXT_COLOURS[n];
  for (std::size_t n = 0; n < 16; ++n) palette[16 + n] = {vga::GREYS[n], vga::GREYS[n], vga::GREYS[n]};
  for (std::size_t r = 0; r < vga::RAMP_LEVELS.size(); ++r) {
    const std::array<Rgb, 24> colours = vga::ramp(vga::RAMP_LEVELS[r]);
    for (std::size_t n = 0; n < 24; ++n) palette[32 + 24 * r + n] = colours[n];
  }
  return palette;  // 248-255 stay black
}

// A 6-bit value widened to 8 bits by repeating its top bits below it: 0 stays
// 0, 63 becomes 255, and every step is even within one.
constexpr std::uint8_t eight_bits(std::uint8_t six) { return static_cast<std::uint8_t>(six << 2 | six >> 4); }

}  // namespace pbm
