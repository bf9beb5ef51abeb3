// psftofont: a PSF console font of 8 x 16 glyphs (version 1 or 2, plain or
// gzip-compressed as Debian ships them) as the 4096-byte glyph table of a DOS
// code page, each position the glyph that the font's Unicode table gives its
// character.
#include "filter/filter_tool.h"
#include "fonts/font_options.h"
#include "fonts/font_reading.h"
#include "fonts/psf_reader.h"

namespace {

filter::Output gather(const filter::Input& input) { return fonts::glyph_table_from(input, fonts::read_psf); }

constexpr filter::FilterTool PSFTOFONT{
    .name = "psftofont",
    .usage = "Usage: psftofont [-c CP | --codepage=CP] [FILE]\n"
             "Write the PSF console font FILE (version 1 or 2, glyphs of 8x16, plain or\n"
             "compressed with gzip as in /usr/share/consolefonts) as a 4096-byte glyph\n"
             "table on standard output, as fontgrab writes FONT.BIN: each position of\n"
             "DOS code page CP, 437 (the default), 850, 852, 860, 863, 865 or 866, gets\n"
             "the glyph that the font's Unicode table gives its character. With -c none,\n"
             "or for a font without a Unicode table, the first 256 glyphs as they stand.\n"
             "A character the font lacks leaves its glyph blank, and standard error names\n"
             "it (U+2302).\n"
             "With no FILE, or when FILE is -, read standard input.\n",
    .read = fonts::read_font_file,
    .options = fonts::FONT_READER_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(PSFTOFONT, argc, argv, gather); }
