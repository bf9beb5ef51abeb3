// Where each window pixel lives in an SRF bitmap: the one definition that
// both the packer and the picture writer use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bitcrop {

inline constexpr std::size_t WINDOW_COLUMNS = 160;
inline constexpr std::size_t WINDOW_ROWS = 85;
inline constexpr std::uint16_t SRF_BYTES = WINDOW_COLUMNS * WINDOW_ROWS / 8;
static_assert(SRF_BYTES == 1700);

// Columns left to right, each from its bottom row up: bit k of the bitmap is
// bit k % 8 (least significant first) of byte k / 8.
constexpr std::size_t srf_bit_index(std::size_t column, std::size_t row_from_top) {
  return column * WINDOW_ROWS + (WINDOW_ROWS - 1 - row_from_top);
}

constexpr bool srf_bit(const std::uint8_t* bitmap, std::size_t column, std::size_t row_from_top) {
  const std::size_t k = srf_bit_index(column, row_from_top);
  return (bitmap[k / 8] >> (k % 8)) & 1u;
}

}  // namespace bitcrop
