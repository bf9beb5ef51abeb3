// screentoppm: the whole 320 x 200 screen image in the colours it showed,
// as a PPM picture: each byte a colour of the VGA's default palette, or of a
// palette the user gives (768 bytes of red, green and blue, 6-bit as the DAC
// holds them, or with --eight 8-bit); with --window the 160 x 85 window that
// bitcrop cuts outlined on its own outermost pixels, which the bitmap never
// holds.
#include <array>
#include <cstdio>
#include <string>

#include "bitcrop/screen_layout.h"
#include "bitcrop/srf_layout.h"
#include "filter/filter_tool.h"
#include "pbm/vga_palette.h"

namespace {

using bitcrop::RAW_BYTES;
using bitcrop::RAW_ROWS;
using bitcrop::RAW_STRIDE;
constexpr std::size_t PALETTE_BYTES = 768;

// The palette file, which the harness reads before the screen: 256 colours of
// red, green and blue.
constexpr filter::ToolOption PALETTE_OPTION{'p', "palette", "a palette file", nullptr, true, "a palette", PALETTE_BYTES};
constexpr filter::ToolOption EIGHT_OPTION{filter::LONG_ONLY, "eight", "", nullptr, false};
constexpr filter::ToolOption WINDOW_OPTION{'w', "window", "", nullptr, false};
constexpr std::array<filter::ToolOption, 3> OPTIONS{PALETTE_OPTION, EIGHT_OPTION, WINDOW_OPTION};

// As bitcrop reads it: the first 64000 bytes, whatever follows them.
bool read_screen(std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.resize(RAW_BYTES);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  if (std::ferror(in)) return false;
  if (got < RAW_BYTES) {
    error = "not a screen image: " + std::to_string(got) + " bytes, where at least " + std::to_string(RAW_BYTES) +
            " are expected";
    return false;
  }
  return true;
}

// Whether the options go together and the palette holds what --eight says,
// before a byte of the screen is read.
std::string check_palette(const filter::Input& options) {
  const std::vector<std::uint8_t>* palette = options.file(PALETTE_OPTION.key);
  const bool eight = options.value(EIGHT_OPTION.key) != nullptr;
  if (palette == nullptr) {
    return eight ? "--eight says how the palette given with -p holds its colours (see --help)" : "";
  }
  for (std::size_t at = 0; !eight && at < palette->size(); ++at) {
    if ((*palette)[at] > 63) {
      return filter::shown(*options.value(PALETTE_OPTION.key)) + ": colour " + std::to_string(at / 3) +
             " has the value " + std::to_string((*palette)[at]) +
             ", past the 63 of a 6-bit palette (for one of 8 bits, give --eight)";
    }
  }
  return {};
}

// The palette in 8 bits: the one given, which check_palette has held, or
// the VGA's.
pbm::Palette palette_of(const filter::Input& input) {
  const std::vector<std::uint8_t>* given = input.file(PALETTE_OPTION.key);
  const bool eight = input.value(EIGHT_OPTION.key) != nullptr;
  const auto widened = [&](std::uint8_t value) { return eight ? value : pbm::eight_bits(value); };
  pbm::Palette palette{};
  constexpr pbm::Palette VGA = pbm::vga_palette();
  for (std::size_t n = 0; n < 256; ++n) {
    if (given == nullptr) {
      palette[n] = {pbm::eight_bits(VGA[n].red), pbm::eight_bits(VGA[n].green), pbm::eight_bits(VGA[n].blue)};
    } else {
      palette[n] = {widened((*given)[3 * n]), widened((*given)[3 * n + 1]), widened((*given)[3 * n + 2])};
    }
  }
  return palette;
}

bool on_window_edge(std::size_t x, std::size_t y) {
  const std::size_t left = bitcrop::WINDOW_LEFT, top = bitcrop::WINDOW_TOP;
  const std::size_t right = left + bitcrop::WINDOW_COLUMNS - 1, bottom = top + bitcrop::WINDOW_ROWS - 1;
  const bool inside = x >= left && x <= right && y >= top && y <= bottom;
  return inside && (x == left || x == right || y == top || y == bottom);
}

filter::Output draw(const filter::Input& input) {
  const pbm::Palette palette = palette_of(input);
  const bool outlined = input.value(WINDOW_OPTION.key) != nullptr;
  std::string picture = "P6\n320 200\n255\n";
  picture.reserve(picture.size() + RAW_BYTES * 3);
  for (std::size_t y = 0; y < RAW_ROWS; ++y) {
    for (std::size_t x = 0; x < RAW_STRIDE; ++x) {
      pbm::Rgb colour = palette[input.bytes[y * RAW_STRIDE + x]];
      // The outline in the colour's opposite, so that it shows on any colour.
      if (outlined && on_window_edge(x, y)) {
        colour = {static_cast<std::uint8_t>(255 - colour.red), static_cast<std::uint8_t>(255 - colour.green),
                  static_cast<std::uint8_t>(255 - colour.blue)};
      }
      picture += static_cast<char>(colour.red);
      picture += static_cast<char>(colour.green);
      picture += static_cast<char>(colour.blue);
    }
  }
  return {.bytes = std::move(picture)};
}

constexpr filter::FilterTool SCREENTOPPM{
    .name = "screentoppm",
    .usage = "Usage: screentoppm [-p PALETTE | --palette=PALETTE [--eight]] [-w | --window] [FILE]\n"
             "Write the screen image FILE (320x200, one byte a pixel: the first 64000\n"
             "bytes, as bitcrop reads name.raw) as a PPM picture on standard output, in\n"
             "the colours of the VGA's default palette of 256, or of PALETTE: 768 bytes,\n"
             "the red, green and blue of each colour, 6-bit (0 to 63, as the VGA holds\n"
             "them and DOS programs save them) or with --eight 8-bit. With --window, the\n"
             "160x85 window that bitcrop cuts is outlined on its own outermost pixels,\n"
             "which the bitmap never holds. With no FILE, or when FILE is -, read\n"
             "standard input.\n",
    .what = "a screen image",
    .read = read_screen,
    .options = OPTIONS,
    .check = check_palette};

}  // namespace

int main(int argc, char** argv) { return filter::run(SCREENTOPPM, argc, argv, draw); }
