// fonttottf: a glyph table as a TrueType font whose outlines are its pixels,
// with the 16-pixel bitmap strike inside for the renderers that prefer it:
// a scalable font, which stock desktops (fontconfig refuses fonts of bitmaps
// only), Windows, browsers and office suites all take, and which draws each
// glyph as the pixels it is made of at any size.
#include <string>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"
#include "fonts/glyph_table_sfnt.h"

namespace {

filter::Output describe(const filter::Input& input) {
  std::string error;
  const std::string family = fonts::font_name(input, error);
  if (!error.empty()) return {.error = error};
  return {.bytes = fonts::glyph_table_sfnt(input, family, true)};
}

constexpr filter::FilterTool FONTTOTTF{
    .name = "fonttottf",
    .usage = "Usage: fonttottf [-c CP | --codepage=CP] [-n NAME | --name=NAME] [--copyright=TEXT] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "TrueType font on standard output: each of the 256 glyphs of 8x16 as outlines\n"
             "that are its pixels (an em of 16 pixels, every advance 8), with the strike\n"
             "of 16 pixels inside, for desktops, Windows and any program that takes\n"
             "TrueType fonts. Each glyph stands under the Unicode character of DOS code\n"
             "page CP: 437 (the default), 850, 852, 860, 863, 865 or 866, or none to put\n"
             "them at U+F000 to U+F0FF for a font that is not text. The font's family is\n"
             "NAME (1 to 200 characters of printable ASCII, no blanks), or else FILE\n"
             "without its extension. With no FILE, or when FILE is -, read standard input\n"
             "(the font is then named font). With --copyright, the font's copyright notice is\n"
             "TEXT (printable ASCII).\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .options = fonts::NAMED_FONT_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOTTF, argc, argv, describe); }
