// What FONT.BIN holds: the glyph table, 4096 bytes that the extractor copies
// as they stand, and that the font tools read as 256 glyphs of 16 rows of 8
// pixels, glyph n at bytes 16n to 16n + 15, one byte a row from the top, its
// most significant bit the leftmost pixel. The one definition that the
// extractor and the font tools share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace fontgrab {

inline constexpr std::uint16_t GLYPH_TABLE_BYTES = 4096;
inline constexpr std::size_t GLYPH_COUNT = 256;
inline constexpr std::size_t GLYPH_WIDTH = 8;
inline constexpr std::size_t GLYPH_HEIGHT = 16;
static_assert(GLYPH_COUNT * GLYPH_HEIGHT == GLYPH_TABLE_BYTES);

// The extractor treats them as opaque bytes.
using GlyphTable = std::array<std::uint8_t, GLYPH_TABLE_BYTES>;

// The byte of row row (from the top) of glyph n.
constexpr std::size_t glyph_row_index(std::size_t n, std::size_t row) { return n * GLYPH_HEIGHT + row; }

}  // namespace fontgrab
