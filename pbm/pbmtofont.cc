// pbmtofont: a 128 x 256 sheet of 16 x 16 glyphs, as fonttopbm draws it, back
// into a 4096-byte glyph table.
#include <string>

#include "filter/filter_tool.h"
#include "pbm/glyph_sheet.h"
#include "pbm/picture_input.h"

namespace {

// Takes each glyph row from the sheet through the same sheet_x, sheet_y and glyph_row_index that
// fonttopbm draws with, so the two undo each other; a change to the layout must reach both.
filter::Output gather(const filter::Input& input) {
  const pbm::Bitmap picture = pbm::picture_of(input, pbm::SHEET_WIDTH, pbm::SHEET_HEIGHT);
  std::string glyphs(fontgrab::GLYPH_TABLE_BYTES, '\0');
  for (std::size_t n = 0; n < pbm::GLYPH_COUNT; ++n) {
    for (std::size_t row = 0; row < pbm::GLYPH_HEIGHT; ++row) {
      unsigned bits = 0;
      for (std::size_t bit = 0; bit < pbm::GLYPH_WIDTH; ++bit) {
        // The leftmost pixel goes to the most significant bit: a row with only its first and last
        // pixels set gives 0x80 | 0x01 = 0x81.
        if (picture.get(pbm::sheet_x(n, bit), pbm::sheet_y(n, row))) bits |= 0x80u >> bit;
      }
      // Eight pixels never exceed 0xFF, so the cast to char keeps every bit.
      glyphs[fontgrab::glyph_row_index(n, row)] = static_cast<char>(bits);
    }
  }
  return {.bytes = std::move(glyphs)};
}

constexpr filter::FilterTool PBMTOFONT{
    .name = "pbmtofont",
    .usage = "Usage: pbmtofont [FILE]\n"
             "Write the 128x256 PBM sheet FILE of 16 x 16 glyphs (as fonttopbm draws it)\n"
             "as a 4096-byte glyph table on standard output, as fontgrab writes FONT.BIN.\n"
             "With no FILE, or when FILE is -, read standard input.\n",
    .read = pbm::read_picture<pbm::SHEET_WIDTH, pbm::SHEET_HEIGHT>};

}  // namespace

int main(int argc, char** argv) { return filter::run(PBMTOFONT, argc, argv, gather); }
