// How fonttopbm draws a glyph table and pbmtofont reads it back: 256 glyphs
// of 8 x 16 pixels on a sheet of 16 x 16 glyphs, glyph n at column n % 16
// and row n / 16; each glyph row is one byte, its most significant bit left.
#pragma once

#include <cstddef>

#include "fontgrab/extract_font.h"

namespace pbm {

inline constexpr std::size_t GLYPH_COUNT = 256;
inline constexpr std::size_t GLYPH_WIDTH = 8;
inline constexpr std::size_t GLYPH_HEIGHT = 16;
inline constexpr std::size_t GLYPHS_ACROSS = 16;
inline constexpr std::size_t SHEET_WIDTH = GLYPHS_ACROSS * GLYPH_WIDTH;
inline constexpr std::size_t SHEET_HEIGHT = GLYPH_COUNT / GLYPHS_ACROSS * GLYPH_HEIGHT;
static_assert(GLYPH_COUNT * GLYPH_HEIGHT == fontgrab::GLYPH_TABLE_BYTES);

// Where bit (0x80 >> bit) of row row of glyph n stands on the sheet.
constexpr std::size_t sheet_x(std::size_t n, std::size_t bit) { return n % GLYPHS_ACROSS * GLYPH_WIDTH + bit; }
constexpr std::size_t sheet_y(std::size_t n, std::size_t row) { return n / GLYPHS_ACROSS * GLYPH_HEIGHT + row; }

}  // namespace pbm
