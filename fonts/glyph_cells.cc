/*
 * Turns the input's glyph table into the cell rows the font writers read: copied as they are, or
 * widened to two bytes a row.
 */
#include "fonts/glyph_cells.h"

#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"

namespace fonts {

GlyphCells cells_of(const filter::Input& input) {
  GlyphCells cells;
  if (input.value(NINE_OPTION.key) == nullptr) {
    cells.rows = input.bytes;
    return cells;
  }
  cells.width = 9;
  cells.rows.assign(fontgrab::GLYPH_COUNT * fontgrab::GLYPH_HEIGHT * 2, 0);
  for (std::size_t n = 0; n < fontgrab::GLYPH_COUNT; ++n) {
    const bool joins = n >= 0xC0 && n <= 0xDF;
    for (std::size_t line = 0; line < fontgrab::GLYPH_HEIGHT; ++line) {
      const std::uint8_t eight = input.bytes[fontgrab::glyph_row_index(n, line)];
      const std::size_t at = (n * fontgrab::GLYPH_HEIGHT + line) * 2;
      cells.rows[at] = eight;
      // Bit 0 is the eighth pixel, 0x80 the ninth: row 0xFF of glyph 0xC4 becomes FF 80.
      cells.rows[at + 1] = joins && (eight & 1u) != 0 ? 0x80 : 0x00;
    }
  }
  return cells;
}

}  // namespace fonts
