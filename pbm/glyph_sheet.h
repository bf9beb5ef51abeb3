// How fonttopbm draws a glyph table and pbmtofont reads it back: its 256
// glyphs of 8 x 16 pixels (fontgrab/glyph_table.h) in 16 rows of 16 glyphs,
// glyph n at column n % 16 and row n / 16.
#pragma once

#include <cstddef>

#include "fontgrab/glyph_table.h"

namespace pbm {

using fontgrab::GLYPH_COUNT;
using fontgrab::GLYPH_HEIGHT;
using fontgrab::GLYPH_WIDTH;
inline constexpr std::size_t GLYPHS_ACROSS = 16;
inline constexpr std::size_t SHEET_WIDTH = GLYPHS_ACROSS * GLYPH_WIDTH;
inline constexpr std::size_t SHEET_HEIGHT = GLYPH_COUNT / GLYPHS_ACROSS * GLYPH_HEIGHT;

// Where bit (0x80 >> bit) of row row of glyph n stands on the sheet.
constexpr std::size_t sheet_x(std::size_t n, std::size_t bit) { return n % GLYPHS_ACROSS * GLYPH_WIDTH + bit; }
constexpr std::size_t sheet_y(std::size_t n, std::size_t row) { return n / GLYPHS_ACROSS * GLYPH_HEIGHT + row; }

}  // namespace pbm
