// bdftofont: a BDF font of glyphs that fit 8 x 16 (as fonttobdf writes,
// FontForge saves and pcf2bdf makes of X's fonts) as the 4096-byte glyph
// table of a DOS code page, each position the glyph of its character.
#include <string_view>

#include "filter/filter_tool.h"
#include "fonts/bdf_reader.h"
#include "fonts/font_options.h"
#include "fonts/font_reading.h"

namespace {

// The font is text; its reader takes it as such.
bool read_bdf(std::span<const std::uint8_t> bytes, fonts::ReadFont& font, std::string& error) {
  return fonts::read_bdf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), font, error);
}

filter::Output gather(const filter::Input& input) { return fonts::glyph_table_from(input, read_bdf); }

constexpr filter::FilterTool BDFTOFONT{
    .name = "bdftofont",
    .usage = "Usage: bdftofont [-c CP | --codepage=CP] [FILE]\n"
             "Write the BDF font FILE (plain or compressed with gzip) as a 4096-byte\n"
             "glyph table on standard output, as fontgrab writes FONT.BIN, each glyph\n"
             "placed in the 8x16 cell by the font's FONT_ASCENT and FONT_DESCENT (which\n"
             "add up to 16) and its own BBX. Each position of DOS code page CP, 437 (the\n"
             "default), 850, 852, 860, 863, 865 or 866, gets the glyph of its character\n"
             "in a Unicode (ISO10646) or ISO8859-1 font; with -c none, or for a font of\n"
             "another CHARSET_REGISTRY, the glyphs of ENCODING 0 to 255 (or -1 and the\n"
             "position). A character the font lacks leaves its glyph blank, and standard\n"
             "error names it (U+2302).\n"
             "With no FILE, or when FILE is -, read standard input.\n",
    .read = fonts::read_font_file,
    .options = fonts::FONT_READER_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(BDFTOFONT, argc, argv, gather); }
