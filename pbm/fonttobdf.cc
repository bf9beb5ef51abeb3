// fonttobdf: a glyph table as a BDF font of 256 glyphs of 8 x 16, encodings
// 0 to 255, for X's bdftopcf and for font editors. Rows 0 to 11 of a glyph
// stand above the baseline (the ascent, 12) and rows 12 to 15 below it (the
// descent, 4), as on the 16-row text screens these fonts come from.
#include <cstdio>
#include <string>

#include "pbm/glyph_sheet.h"
#include "pbm/pbm_tool.h"

namespace {

constexpr int ASCENT = 12;
// X allows 255 characters for a whole font name; the name given here is one
// field of it, beside about 50 characters of the others.
constexpr std::size_t NAME_MAX = 200;
constexpr int DESCENT = pbm::GLYPH_HEIGHT - ASCENT;

bool printable(char c) { return c > ' ' && c < 0x7F; }

// The name a font gets from its file: the last part of the file name without
// its extension, with anything that could break a BDF line made a '_'.
std::string name_from_file(const std::string& file_name) {
  if (file_name.empty()) return "font";
  std::string name = file_name.substr(file_name.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) {
    if (!printable(c)) c = '_';
  }
  return name.empty() ? "font" : name;
}

std::string line(const char* format, int a = 0, int b = 0, int c = 0, int d = 0) {
  char text[64];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

pbm::Output describe(const pbm::Input& input) {
  std::string name = input.name;
  if (input.name_given && (name.empty() || name.size() > NAME_MAX)) {
    return {.error = "a font name is 1 to " + std::to_string(NAME_MAX) + " characters (see --help)"};
  }
  if (!input.name_given) {
    name = name_from_file(input.file_name);
  } else {
    for (char c : name) {
      if (!printable(c)) return {.error = "a font name is printable ASCII without blanks (see --help)"};
    }
  }
  std::string bdf = "STARTFONT 2.1\nFONT " + name + "\n";
  bdf += line("SIZE %d 75 75\n", pbm::GLYPH_HEIGHT);
  bdf += line("FONTBOUNDINGBOX %d %d 0 %d\n", pbm::GLYPH_WIDTH, pbm::GLYPH_HEIGHT, -DESCENT);
  bdf += "STARTPROPERTIES 5\n";
  bdf += line("FONT_ASCENT %d\nFONT_DESCENT %d\n", ASCENT, DESCENT);
  bdf += line("PIXEL_SIZE %d\n", pbm::GLYPH_HEIGHT);
  bdf += "SPACING \"C\"\nDEFAULT_CHAR 0\nENDPROPERTIES\n";
  bdf += line("CHARS %d\n", pbm::GLYPH_COUNT);
  for (int n = 0; n < static_cast<int>(pbm::GLYPH_COUNT); ++n) {
    bdf += line("STARTCHAR char%d\nENCODING %d\n", n, n);
    bdf += line("SWIDTH %d 0\nDWIDTH %d 0\n", 1000 * pbm::GLYPH_WIDTH / pbm::GLYPH_HEIGHT, pbm::GLYPH_WIDTH);
    bdf += line("BBX %d %d 0 %d\nBITMAP\n", pbm::GLYPH_WIDTH, pbm::GLYPH_HEIGHT, -DESCENT);
    for (std::size_t row = 0; row < pbm::GLYPH_HEIGHT; ++row) {
      bdf += line("%02X\n", input.bytes[fontgrab::glyph_row_index(static_cast<std::size_t>(n), row)]);
    }
    bdf += "ENDCHAR\n";
  }
  bdf += "ENDFONT\n";
  return {.bytes = std::move(bdf)};
}

constexpr pbm::PictureTool FONTTOBDF{
    .name = "fonttobdf",
    .usage = "Usage: fonttobdf [-n NAME | --name=NAME] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "BDF font of 256 glyphs of 8x16, encodings 0 to 255, ascent 12 and descent\n"
             "4, on standard output. The font is named NAME (1 to 200 characters of\n"
             "printable ASCII, no blanks), or else after FILE without its extension.\n"
             "With no FILE, or when FILE is -, read standard input (the font is then\n"
             "named font).\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .takes_name = true};

}  // namespace

int main(int argc, char** argv) { return pbm::run(FONTTOBDF, argc, argv, describe); }
