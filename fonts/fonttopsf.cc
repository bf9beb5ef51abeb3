// fonttopsf: a glyph table as a PSF console font, version 1: 256 glyphs of
// 8 x 16 with the Unicode table of their code page (none with -c none),
// which Linux's setfont loads.
#include <algorithm>
#include <string>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"

namespace {

// Magic 0x36 0x04, the mode (256 glyphs; bit 1: a Unicode table follows),
// bytes per glyph.
constexpr char PSF1_MAGIC[] = {0x36, 0x04};
constexpr char PSF1_HAS_TABLE = 0x02;
// The end of a glyph's entry in the table, in 16 bits as each character.
constexpr char32_t PSF1_SEPARATOR = 0xFFFF;

void put_16(std::string& out, char32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

filter::Output wrap(const filter::Input& input) {
  const fonts::CodePage* page = fonts::code_page_of(input);
  std::string font(PSF1_MAGIC, sizeof PSF1_MAGIC);
  font += page != nullptr ? PSF1_HAS_TABLE : '\0';
  font += static_cast<char>(fontgrab::GLYPH_HEIGHT);
  // A glyph row is one byte, the leftmost pixel in the most significant bit,
  // in both formats.
  font.append(input.bytes.begin(), input.bytes.end());
  // Each glyph's character, and the other forms of it that the code page
  // does not hold itself, so that text that uses them still finds the
  // glyph; all are in the 16 bits that PSF version 1 holds.
  if (page != nullptr) {
    const auto held = [&](char32_t c) {
      return std::find(page->characters->begin(), page->characters->end(), c) != page->characters->end();
    };
    for (const char32_t character : *page->characters) {
      if (character != fonts::NO_CHARACTER) put_16(font, character);
      for (const fonts::Equivalent& equivalent : fonts::EQUIVALENTS) {
        if (equivalent.held == character && !held(equivalent.other)) put_16(font, equivalent.other);
      }
      put_16(font, PSF1_SEPARATOR);
    }
  }
  return {.bytes = std::move(font)};
}

constexpr filter::FilterTool FONTTOPSF{
    .name = "fonttopsf",
    .usage = "Usage: fonttopsf [-c CP | --codepage=CP] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "PSF console font (version 1, 256 glyphs of 8x16) on standard output, for\n"
             "setfont, with the Unicode table of DOS code page CP: 437 (the default),\n"
             "850, 852, 860, 863, 865 or 866, or none for a font that is not text.\n"
             "With no FILE, or when FILE is -, read standard input.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .options = fonts::CONSOLE_FONT_OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOPSF, argc, argv, wrap); }
