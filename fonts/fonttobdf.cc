// fonttobdf: a glyph table as a BDF font of 256 glyphs of 8 x 16 under an
// XLFD name, each glyph under the Unicode character of its code page (by its
// position with -c none), for X's bdftopcf, fontconfig, bdf2psf and font
// editors. Rows 0 to 11 of a glyph stand above the baseline (the ascent, 12)
// and rows 12 to 15 below it (the descent, 4), as on the 16-row text screens
// these fonts come from. The sizes are in pixels at 72 dots per inch, where
// a 16-pixel font is 16 points and every size agrees.
#include <cstdio>
#include <string>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_metrics.h"
#include "fonts/font_options.h"
#include "fonts/glyph_cells.h"

namespace {

constexpr int ASCENT = fonts::FONT_ASCENT;
constexpr int DESCENT = fonts::FONT_DESCENT;
constexpr int RESOLUTION = 72;
constexpr int PIXEL_SIZE = fontgrab::GLYPH_HEIGHT;
constexpr int POINT_SIZE = PIXEL_SIZE * 720 / RESOLUTION;  // in tenths of a point
// The advance in thousandths of the point size: 500 for 8 of 16 pixels.
constexpr int swidth(int width) { return width * 1000 * 720 / (POINT_SIZE * RESOLUTION); }
static_assert(POINT_SIZE == 160 && swidth(8) == 500);
// What a field of an XLFD name may not hold besides: its separator, the
// wildcards of a pattern, and what a BDF property's string or a font path
// would read as their own.
bool breaks_a_field(char c) { return c == '-' || c == '*' || c == '?' || c == ',' || c == '"'; }

// The name made a field: what would break one becomes '_'.
std::string as_field(std::string name) {
  for (char& c : name) {
    if (breaks_a_field(c)) c = '_';
  }
  return name;
}

std::string line(const char* format, int a = 0, int b = 0, int c = 0, int d = 0, int e = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  return text;
}

filter::Output describe(const filter::Input& input) {
  const std::string name = as_field(fonts::font_name(input));
  const fonts::CodePage* page = fonts::code_page_of(input);
  const fonts::GlyphCells cells = fonts::cells_of(input);
  const int width = cells.width;
  const int average_width = width * 10;  // in tenths of a pixel
  const bool unicode = page != nullptr;
  const std::string registry = unicode ? "ISO10646" : "misc";
  const std::string encoding = unicode ? "1" : "fontspecific";
  std::string bdf = "STARTFONT 2.1\n";
  bdf += "FONT -misc-" + name + "-medium-r-normal--" + line("%d-%d-%d-%d-c-%d-", PIXEL_SIZE, POINT_SIZE, RESOLUTION,
                                                            RESOLUTION, average_width) +
         (unicode ? std::string("iso10646") : registry) + "-" + encoding + "\n";
  bdf += line("SIZE %d %d %d\n", PIXEL_SIZE, RESOLUTION, RESOLUTION);
  bdf += line("FONTBOUNDINGBOX %d %d 0 %d\n", width, fontgrab::GLYPH_HEIGHT, -DESCENT);
  const std::string* copyright = fonts::copyright_of(input);
  bdf += copyright != nullptr ? "STARTPROPERTIES 18\n" : "STARTPROPERTIES 17\n";
  bdf += "FOUNDRY \"misc\"\nFAMILY_NAME \"" + name + "\"\n";
  bdf += "WEIGHT_NAME \"medium\"\nSLANT \"r\"\nSETWIDTH_NAME \"normal\"\nADD_STYLE_NAME \"\"\n";
  bdf += line("PIXEL_SIZE %d\nPOINT_SIZE %d\n", PIXEL_SIZE, POINT_SIZE);
  bdf += line("RESOLUTION_X %d\nRESOLUTION_Y %d\n", RESOLUTION, RESOLUTION);
  bdf += line("SPACING \"C\"\nAVERAGE_WIDTH %d\n", average_width);
  bdf += "CHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\n";
  bdf += line("FONT_ASCENT %d\nFONT_DESCENT %d\n", ASCENT, DESCENT);
  if (copyright != nullptr) {
    // A quote in a BDF string is written twice.
    std::string quoted;
    for (const char c : *copyright) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    bdf += "COPYRIGHT \"" + quoted + "\"\n";
  }
  bdf += line("DEFAULT_CHAR %d\nENDPROPERTIES\n", unicode ? static_cast<int>((*page->characters)[0]) : 0);
  bdf += line("CHARS %d\n", fontgrab::GLYPH_COUNT);
  for (int n = 0; n < static_cast<int>(fontgrab::GLYPH_COUNT); ++n) {
    if (unicode) {
      const int character = static_cast<int>((*page->characters)[static_cast<std::size_t>(n)]);
      if (character == static_cast<int>(fonts::NO_CHARACTER)) {
        // Kept, but under no character: its position as the glyph's own code.
        bdf += line("STARTCHAR glyph%d\nENCODING -1 %d\n", n, n);
      } else {
        bdf += line("STARTCHAR uni%04X\nENCODING %d\n", character, character);
      }
    } else {
      bdf += line("STARTCHAR char%d\nENCODING %d\n", n, n);
    }
    bdf += line("SWIDTH %d 0\nDWIDTH %d 0\n", swidth(width), width);
    bdf += line("BBX %d %d 0 %d\nBITMAP\n", width, fontgrab::GLYPH_HEIGHT, -DESCENT);
    for (std::size_t row = 0; row < fontgrab::GLYPH_HEIGHT; ++row) {
      for (std::size_t k = 0; k < cells.row_bytes(); ++k) bdf += line("%02X", cells.row(static_cast<std::size_t>(n), row)[k]);
      bdf += "\n";
    }
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return {.bytes = std::move(bdf)};
}

constexpr filter::FilterTool FONTTOBDF{
    .name = "fonttobdf",
    .usage = "Usage: fonttobdf [-c CP | --codepage=CP] [-n NAME | --name=NAME] [--copyright=TEXT]\n"
             "                 [--nine] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "BDF font of 256 glyphs of 8x16, ascent 12 and descent 4, on standard\n"
             "output, each glyph under the Unicode character of DOS code page CP: 437\n"
             "(the default), 850, 852, 860, 863, 865 or 866, or none to keep the\n"
             "positions 0 to 255 for a font that is not text. The font is named NAME\n"
             "(1 to 200 characters of printable ASCII, no blanks; - * ? , and \" become\n"
             "_ in its XLFD name), or else after FILE without its extension.\n"
             "With --copyright, the font's COPYRIGHT property is TEXT (printable ASCII).\n"
             "With --nine, cells of 9x16 as a VGA drew them.\n"
             "With no FILE, or when FILE is -, read standard input (the font is then\n"
             "named font).\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .text_output = true,
    .options = fonts::NAMED_FONT_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOBDF, argc, argv, describe); }
