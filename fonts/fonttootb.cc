// fonttootb: a glyph table as an OpenType bitmap font (OTB): an sfnt that
// holds only bitmap strikes of its 8 x 16 glyphs (9 x 16 with --nine) at 16,
// 32 and 48 pixels per em, with no outlines,
// which FreeType reads and fontconfig lists, so that GTK (Pango) and Qt
// applications can use the font. Each glyph stands under the Unicode
// character of its code page, or with -c none under U+F000 + its position,
// the private range of symbol fonts.
#include <string>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"
#include "fonts/glyph_table_sfnt.h"

namespace {

filter::Output describe(const filter::Input& input) {
  const std::string family = fonts::font_name(input);
  // Sharp where a desktop asks for 16, 32 or 48 pixels (12, 24 and 36 points
  // at 96 dots per inch): a strike for each, rather than one scaled.
  return fonts::glyph_table_sfnt(input, family, {.strikes = fonts::BITMAP_FONT_STRIKES});
}

constexpr filter::FilterTool FONTTOOTB{
    .name = "fonttootb",
    .usage = "Usage: fonttootb [-c CP | --codepage=CP] [-n NAME | --name=NAME] [--copyright=TEXT]\n"
             "                 [--nine] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as an\n"
             "OpenType bitmap font (OTB) on standard output: the 256 glyphs of 8x16 as\n"
             "strikes of 16, 32 and 48 pixels, for fontconfig and the GTK and Qt\n"
             "applications that find fonts through it. Each glyph stands under the\n"
             "Unicode character of DOS code page CP: 437 (the default), 850, 852, 860,\n"
             "863, 865 or 866, or none to put them at U+F000 to U+F0FF for a font that\n"
             "is not text. The font's family is NAME (1 to 200 characters of printable\n"
             "ASCII, no blanks), or else FILE without its extension. With no FILE, or\n"
             "when FILE is -, read standard input (the font is then named font). With\n"
             "--copyright, the font's copyright notice is TEXT (printable ASCII). With\n"
             "--nine, cells of 9x16 as a VGA drew them.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .options = fonts::NAMED_FONT_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOOTB, argc, argv, describe); }
