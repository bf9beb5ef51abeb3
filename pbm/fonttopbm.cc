// fonttopbm: the 256 glyphs of a FONT.BIN glyph table as one PBM sheet of
// 16 x 16 glyphs.
#include "filter/filter_tool.h"
#include "pbm/bitmap.h"
#include "pbm/glyph_sheet.h"

namespace {

// Walks the table glyph by glyph and sets one pixel for each set bit; clear bits are skipped, so
// the background stays as the new sheet has it. The table bytes are indexed without a bounds
// check, so the input must hold the whole table.
filter::Output draw(const filter::Input& input) {
  pbm::Bitmap sheet(pbm::SHEET_WIDTH, pbm::SHEET_HEIGHT);
  for (std::size_t n = 0; n < pbm::GLYPH_COUNT; ++n) {
    for (std::size_t row = 0; row < pbm::GLYPH_HEIGHT; ++row) {
      const std::uint8_t bits = input.bytes[fontgrab::glyph_row_index(n, row)];
      for (std::size_t bit = 0; bit < pbm::GLYPH_WIDTH; ++bit) {
        // Glyph 65, row 3, bit 2 tests mask 0x20 and lands at x = 1 * 8 + 2 = 10, y = 4 * 16 + 3 =
        // 67.
        if (bits & (0x80u >> bit)) sheet.set(pbm::sheet_x(n, bit), pbm::sheet_y(n, row));
      }
    }
  }
  return {.bytes = pbm::encode_pbm(sheet)};
}

constexpr filter::FilterTool FONTTOPBM{
    .name = "fonttopbm",
    .usage = "Usage: fonttopbm [FILE]\n"
             "Write the 256 glyphs of the glyph table FILE (4096 bytes, as fontgrab\n"
             "writes FONT.BIN) as a 128x256 PBM sheet of 16 x 16 glyphs on standard\n"
             "output. With no FILE, or when FILE is -, read standard input.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOPBM, argc, argv, draw); }
