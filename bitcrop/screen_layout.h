// What name.raw holds: a 320 x 200 screen of one byte a pixel, row after row
// from the top, and where on it lies the window that an SRF bitmap holds
// (bitcrop/srf_layout.h): the one definition that the converter and the
// picture writer use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitcrop {

inline constexpr std::uint16_t RAW_BYTES = 64000;
inline constexpr std::size_t RAW_STRIDE = 320;
inline constexpr std::size_t RAW_ROWS = RAW_BYTES / RAW_STRIDE;
static_assert(RAW_ROWS == 200);
// The window's top left corner.
inline constexpr std::size_t WINDOW_LEFT = 73;
inline constexpr std::size_t WINDOW_TOP = 41;

}  // namespace bitcrop
