// The glyphs as the font writers take them: 256 cells of width x 16 pixels.
// A glyph table's cells are its 8-pixel glyphs; with --nine they are 9
// pixels wide, as a VGA drew them in its text modes: a blank ninth column,
// but for the line-drawing characters 0xC0 to 0xDF, whose eighth column is
// repeated there so that their lines join.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "filter/filter_tool.h"

namespace fonts {

struct GlyphCells {
  int width = 8;
  std::vector<std::uint8_t> rows;  // 256 x 16 rows of row_bytes() bytes, the leftmost pixel the top bit

  std::size_t row_bytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  const std::uint8_t* row(std::size_t glyph, std::size_t line) const { return &rows[(glyph * 16 + line) * row_bytes()]; }
  bool set(std::size_t glyph, std::size_t line, std::size_t x) const {
    return (row(glyph, line)[x / 8] & (0x80u >> (x % 8))) != 0;
  }
};

// The cells of input's glyph table: 8 wide, or 9 with --nine.
GlyphCells cells_of(const filter::Input& input);

}  // namespace fonts
