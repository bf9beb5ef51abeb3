// fonttopsf: a glyph table as a PSF console font, version 1: 256 glyphs of
// 8 x 16 with no Unicode table, which Linux's setfont loads.
#include <string>

#include "pbm/glyph_sheet.h"
#include "pbm/pbm_tool.h"

namespace {

// Magic 0x36 0x04, mode 0 (256 glyphs, no Unicode table), bytes per glyph.
constexpr char PSF1_HEADER[] = {0x36, 0x04, 0x00, static_cast<char>(pbm::GLYPH_HEIGHT)};

pbm::Output wrap(const pbm::Input& input) {
  std::string font(PSF1_HEADER, sizeof PSF1_HEADER);
  // A glyph row is one byte, the leftmost pixel in the most significant bit,
  // in both formats.
  font.append(input.bytes.begin(), input.bytes.end());
  return {.bytes = std::move(font)};
}

constexpr pbm::PictureTool FONTTOPSF{
    .name = "fonttopsf",
    .usage = "Usage: fonttopsf [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "PSF console font (version 1, 256 glyphs of 8x16) on standard output, for\n"
             "setfont. With no FILE, or when FILE is -, read standard input.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES};

}  // namespace

int main(int argc, char** argv) { return pbm::run(FONTTOPSF, argc, argv, wrap); }
