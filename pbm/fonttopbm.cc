// fonttopbm: the 256 glyphs of a FONT.BIN glyph table as one PBM sheet of
// 16 x 16 glyphs, glyph n at column n % 16 and row n / 16.
#include "pbm/pbm_tool.h"

namespace {

constexpr std::size_t GLYPHS_ACROSS = 16;
constexpr std::size_t GLYPH_WIDTH = 8;
constexpr std::size_t GLYPH_HEIGHT = 16;
constexpr std::size_t GLYPH_COUNT = 256;

pbm::Bitmap draw(const std::vector<std::uint8_t>& glyphs) {
  pbm::Bitmap sheet(GLYPHS_ACROSS * GLYPH_WIDTH, GLYPH_COUNT / GLYPHS_ACROSS * GLYPH_HEIGHT);
  for (std::size_t n = 0; n < GLYPH_COUNT; ++n) {
    for (std::size_t row = 0; row < GLYPH_HEIGHT; ++row) {
      const std::uint8_t bits = glyphs[n * GLYPH_HEIGHT + row];
      for (std::size_t bit = 0; bit < GLYPH_WIDTH; ++bit) {
        if (bits & (0x80u >> bit)) sheet.set(n % GLYPHS_ACROSS * GLYPH_WIDTH + bit, n / GLYPHS_ACROSS * GLYPH_HEIGHT + row);
      }
    }
  }
  return sheet;
}

constexpr pbm::PictureTool FONTTOPBM{
    "fonttopbm", "a glyph table", GLYPH_COUNT * GLYPH_HEIGHT,
    "Usage: fonttopbm [FILE]\n"
    "Write the 256 glyphs of the glyph table FILE (4096 bytes, as fontgrab\n"
    "writes FONT.BIN) as a 128x256 PBM sheet of 16 x 16 glyphs on standard\n"
    "output. With no FILE, or when FILE is -, read standard input.\n"};

}  // namespace

int main(int argc, char** argv) { return pbm::run(FONTTOPBM, argc, argv, draw); }
