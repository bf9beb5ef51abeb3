// fonttopsf: a glyph table as a PSF console font: 256 glyphs of 8 x 16
// (version 1) or with --nine 9 x 16 (version 2), with the Unicode table of
// their code page (none with -c none), which Linux's setfont loads.
#include <cstdint>
#include <string>
#include <vector>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"
#include "fonts/glyph_cells.h"

namespace {

// Version 1 for 8-pixel glyphs: magic 0x36 0x04, the mode (256 glyphs; bit
// 1: a Unicode table follows), bytes per glyph; each character of the table
// in 16 bits, each glyph's entry ended by 0xFFFF.
constexpr char PSF1_MAGIC[] = {0x36, 0x04};
constexpr char PSF1_HAS_TABLE = 0x02;
constexpr char32_t PSF1_SEPARATOR = 0xFFFF;
// Version 2 for glyphs of any width (9 with --nine): a header of 32 bytes,
// rows of whole bytes, the table in UTF-8, each glyph's entry ended by 0xFF.
constexpr unsigned char PSF2_MAGIC[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t PSF2_HAS_TABLE = 0x01;
constexpr char PSF2_SEPARATOR = '\xFF';

void put_16(std::string& out, char32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void put_32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift & 0xFF);
}

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The characters of glyph n: its code page's, and the other forms of it that
// the code page does not hold itself, so that text that uses them still
// finds the glyph; all in the 16 bits that PSF version 1 holds.
std::vector<char32_t> characters_of(const fonts::CodePage& page, std::size_t n) {
  const char32_t character = (*page.characters)[n];
  std::vector<char32_t> listed;
  if (character != fonts::NO_CHARACTER) listed.push_back(character);
  for (const fonts::Equivalent& equivalent : fonts::EQUIVALENTS) {
    if (equivalent.held == character && !fonts::holds(page, equivalent.other)) listed.push_back(equivalent.other);
  }
  return listed;
}

filter::Output wrap(const filter::Input& input) {
  const fonts::CodePage* page = fonts::code_page_of(input);
  const fonts::GlyphCells cells = fonts::cells_of(input);
  std::string font;
  if (cells.width == 8) {
    font.append(PSF1_MAGIC, sizeof PSF1_MAGIC);
    font += page != nullptr ? PSF1_HAS_TABLE : '\0';
    font += static_cast<char>(fontgrab::GLYPH_HEIGHT);
  } else {
    font.append(reinterpret_cast<const char*>(PSF2_MAGIC), sizeof PSF2_MAGIC);
    put_32(font, 0);   // version
    put_32(font, 32);  // header size
    put_32(font, page != nullptr ? PSF2_HAS_TABLE : 0);
    put_32(font, fontgrab::GLYPH_COUNT);
    put_32(font, static_cast<std::uint32_t>(fontgrab::GLYPH_HEIGHT * cells.row_bytes()));
    put_32(font, fontgrab::GLYPH_HEIGHT);
    put_32(font, static_cast<std::uint32_t>(cells.width));
  }
  // Rows from the top, the leftmost pixel in the most significant bit, in
  // both versions: for 8 pixels the glyph table's own bytes.
  font.append(cells.rows.begin(), cells.rows.end());
  if (page != nullptr) {
    for (std::size_t n = 0; n < fontgrab::GLYPH_COUNT; ++n) {
      for (const char32_t c : characters_of(*page, n)) {
        if (cells.width == 8) {
          put_16(font, c);
        } else {
          put_utf8(font, c);
        }
      }
      if (cells.width == 8) {
        put_16(font, PSF1_SEPARATOR);
      } else {
        font += PSF2_SEPARATOR;
      }
    }
  }
  return {.bytes = std::move(font)};
}

constexpr filter::FilterTool FONTTOPSF{
    .name = "fonttopsf",
    .usage = "Usage: fonttopsf [-c CP | --codepage=CP] [--nine] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "PSF console font (version 1, 256 glyphs of 8x16) on standard output, for\n"
             "setfont, with the Unicode table of DOS code page CP: 437 (the default),\n"
             "850, 852, 860, 863, 865 or 866, or none for a font that is not text.\n"
             "With --nine, glyphs of 9x16 (version 2), as a VGA drew them.\n"
             "With no FILE, or when FILE is -, read standard input.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .options = fonts::CONSOLE_FONT_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOPSF, argc, argv, wrap); }
