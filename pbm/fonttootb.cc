// fonttootb: a glyph table as an OpenType bitmap font (OTB): an sfnt that
// holds only the 8 x 16 bitmap strike at 16 pixels per em, with no outlines,
// which FreeType reads and fontconfig lists, so that GTK (Pango) and Qt
// applications can use the font. Each glyph stands under the Unicode
// character of its code page, or with -c none under U+F000 + its position,
// the private range of symbol fonts.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pbm/code_pages.h"
#include "pbm/font_name.h"
#include "pbm/glyph_sheet.h"
#include "pbm/pbm_tool.h"

namespace {

constexpr int ASCENT = 12;
constexpr int DESCENT = pbm::GLYPH_HEIGHT - ASCENT;
// Font units per pixel at the strike's size: 1024 units to the em of 16
// pixels, so that an advance of 8 pixels is exactly 512 units and a reader
// that scales the metrics to 16 pixels finds whole pixels.
constexpr int UNITS_PER_EM = 1024;
constexpr int UNITS_PER_PIXEL = UNITS_PER_EM / pbm::GLYPH_HEIGHT;
constexpr int ADVANCE = pbm::GLYPH_WIDTH * UNITS_PER_PIXEL;
constexpr int GLYPHS = pbm::GLYPH_COUNT + 1;  // glyph 0 is .notdef, glyph n + 1 position n
constexpr char32_t SYMBOL_BASE = 0xF000;

// Big-endian pieces of an sfnt table.
struct Table {
  std::string bytes;
  Table& u8(unsigned v) {
    bytes += static_cast<char>(v & 0xFF);
    return *this;
  }
  Table& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Table& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
  Table& i16(int v) { return u16(static_cast<unsigned>(v) & 0xFFFF); }
  Table& tag(const char* t) {
    bytes.append(t, 4);
    return *this;
  }
  Table& zeros(std::size_t n) {
    bytes.append(n, '\0');
    return *this;
  }
};

std::uint32_t checksum(const std::string& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < bytes.size() ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// The character of each position, and the mapping sorted by character.
std::array<char32_t, pbm::GLYPH_COUNT> characters_of(const pbm::Input& input) {
  std::array<char32_t, pbm::GLYPH_COUNT> characters{};
  for (std::size_t n = 0; n < pbm::GLYPH_COUNT; ++n) {
    characters[n] = input.code_page != nullptr ? (*input.code_page->characters)[n] : SYMBOL_BASE + n;
  }
  return characters;
}

// cmap format 4, one segment per character (they are not in runs), and the
// closing segment at 0xFFFF.
Table cmap(const std::array<char32_t, pbm::GLYPH_COUNT>& characters, bool symbol) {
  std::vector<std::pair<unsigned, unsigned>> map;  // character, glyph
  for (std::size_t n = 0; n < characters.size(); ++n) {
    if (characters[n] != pbm::NO_CHARACTER) map.emplace_back(characters[n], n + 1);
  }
  std::sort(map.begin(), map.end());
  const unsigned segments = static_cast<unsigned>(map.size()) + 1;
  unsigned search = 1, selector = 0;
  while (search * 2 <= segments) {
    search *= 2;
    ++selector;
  }
  Table sub;
  sub.u16(4).u16(16 + segments * 8).u16(0);
  sub.u16(segments * 2).u16(search * 2).u16(selector).u16((segments - search) * 2);
  for (const auto& [character, glyph] : map) sub.u16(character);
  sub.u16(0xFFFF).u16(0);
  for (const auto& [character, glyph] : map) sub.u16(character);
  sub.u16(0xFFFF);
  for (const auto& [character, glyph] : map) sub.u16((glyph - character) & 0xFFFF);
  sub.u16(1);
  for (std::size_t i = 0; i < segments; ++i) sub.u16(0);
  Table table;
  // Windows' Unicode BMP encoding, or its symbol encoding for -c none.
  table.u16(0).u16(1).u16(3).u16(symbol ? 0 : 1).u32(12);
  table.bytes += sub.bytes;
  return table;
}

Table name_table(const std::string& family) {
  const std::string records[] = {"", family, "Regular", family + " Regular", family + " Regular", "Version 1.0",
                                 family + "-Regular"};
  Table strings;
  Table table;
  table.u16(0).u16(6).u16(6 + 6 * 12);
  for (unsigned id = 1; id <= 6; ++id) {
    std::string utf16;
    for (const char c : records[id]) {
      utf16 += '\0';
      utf16 += c;
    }
    table.u16(3).u16(1).u16(0x409).u16(id).u16(static_cast<unsigned>(utf16.size())).u16(
        static_cast<unsigned>(strings.bytes.size()));
    strings.bytes += utf16;
  }
  table.bytes += strings.bytes;
  return table;
}

pbm::Output describe(const pbm::Input& input) {
  std::string error;
  const std::string family = pbm::font_name(input, error);
  if (!error.empty()) return {.error = error};
  const auto characters = characters_of(input);
  const bool symbol = input.code_page == nullptr;
  unsigned first = 0xFFFF, last = 0;
  for (const char32_t c : characters) {
    if (c == pbm::NO_CHARACTER) continue;
    first = std::min<unsigned>(first, c);
    last = std::max<unsigned>(last, c);
  }

  // The strike: every glyph 8 x 16 with the same metrics (index format 2),
  // its rows bit-aligned (image format 5), which for 8 pixels is one byte a
  // row from the top, the leftmost pixel the most significant bit: the
  // glyph table's own bytes.
  Table ebdt;
  ebdt.u16(2).u16(0);
  ebdt.bytes.append(input.bytes.begin(), input.bytes.end());
  Table eblc;
  eblc.u16(2).u16(0).u32(1);
  const std::uint32_t array_offset = 8 + 48;
  const std::uint32_t index_size = 8 + 20;
  eblc.u32(array_offset).u32(index_size).u32(1).u32(0);
  for (int direction = 0; direction < 2; ++direction) {
    // ascender, descender, widthMax, caret slope and offset, the bearings,
    // maxBeforeBL, minAfterBL, padding
    eblc.u8(ASCENT).u8(static_cast<unsigned>(-DESCENT)).u8(pbm::GLYPH_WIDTH).u8(direction == 0 ? 1 : 0).u8(
        direction == 0 ? 0 : 1);
    eblc.u8(0).u8(0).u8(0).u8(ASCENT).u8(static_cast<unsigned>(-DESCENT)).u8(0).u8(0);
  }
  eblc.u16(1).u16(GLYPHS - 1).u8(pbm::GLYPH_HEIGHT).u8(pbm::GLYPH_HEIGHT).u8(1).u8(1);
  eblc.u16(1).u16(GLYPHS - 1).u32(8);
  eblc.u16(2).u16(5).u32(4).u32(pbm::GLYPH_HEIGHT);
  // big glyph metrics: height, width, horizontal bearings and advance,
  // vertical bearings and advance
  eblc.u8(pbm::GLYPH_HEIGHT).u8(pbm::GLYPH_WIDTH).u8(0).u8(ASCENT).u8(pbm::GLYPH_WIDTH);
  eblc.u8(0).u8(0).u8(pbm::GLYPH_HEIGHT);

  Table head;
  head.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5);
  // flags: baseline and left sidebearing at 0, sizes in whole pixels
  head.u16(0x000B).u16(UNITS_PER_EM).zeros(16);
  head.i16(0).i16(-DESCENT * UNITS_PER_PIXEL).i16(ADVANCE).i16(ASCENT * UNITS_PER_PIXEL);
  head.u16(0).u16(pbm::GLYPH_HEIGHT).i16(2).i16(0).i16(0);

  Table hhea;
  hhea.u32(0x00010000).i16(ASCENT * UNITS_PER_PIXEL).i16(-DESCENT * UNITS_PER_PIXEL).i16(0);
  hhea.u16(ADVANCE).i16(0).i16(0).i16(ADVANCE).i16(1).i16(0).i16(0).zeros(8).i16(0).u16(1);

  // One advance for every glyph, and each left side bearing 0.
  Table hmtx;
  hmtx.u16(ADVANCE).i16(0).zeros(2 * (GLYPHS - 1));

  Table maxp;
  maxp.u32(0x00005000).u16(GLYPHS);

  Table os2;
  os2.u16(4).i16(ADVANCE).u16(400).u16(5).u16(0);
  // subscript, superscript and strikeout sizes and places
  os2.i16(ADVANCE).i16(UNITS_PER_EM / 2).i16(0).i16(UNITS_PER_PIXEL * 2);
  os2.i16(ADVANCE).i16(UNITS_PER_EM / 2).i16(0).i16(UNITS_PER_PIXEL * 6);
  os2.i16(UNITS_PER_PIXEL).i16(UNITS_PER_PIXEL * 5).i16(0);
  // PANOSE: text and display, monospaced
  os2.u8(2).u8(0).u8(0).u8(0).u8(9).u8(0).u8(0).u8(0).u8(0).u8(0);
  os2.zeros(16).tag("misc").u16(0x0040).u16(std::min(first, 0xFFFFu)).u16(std::min(last, 0xFFFFu));
  os2.i16(ASCENT * UNITS_PER_PIXEL).i16(-DESCENT * UNITS_PER_PIXEL).i16(0);
  os2.u16(ASCENT * UNITS_PER_PIXEL).u16(DESCENT * UNITS_PER_PIXEL);
  os2.u32(symbol ? 0x80000000u : 1u).u32(0);
  os2.i16(UNITS_PER_PIXEL * 7).i16(UNITS_PER_PIXEL * 10).u16(0).u16(32).u16(1);

  Table post;
  post.u32(0x00030000).u32(0).i16(-DESCENT * UNITS_PER_PIXEL).i16(UNITS_PER_PIXEL).u32(1).zeros(16);

  const std::vector<std::pair<const char*, std::string>> tables = {
      {"EBDT", ebdt.bytes},
      {"EBLC", eblc.bytes},
      {"OS/2", os2.bytes},
      {"cmap", cmap(characters, symbol).bytes},
      {"head", head.bytes},
      {"hhea", hhea.bytes},
      {"hmtx", hmtx.bytes},
      {"maxp", maxp.bytes},
      {"name", name_table(family).bytes},
      {"post", post.bytes},
  };
  Table font;
  const unsigned count = static_cast<unsigned>(tables.size());
  unsigned search = 1, selector = 0;
  while (search * 2 <= count) {
    search *= 2;
    ++selector;
  }
  font.u32(0x00010000).u16(count).u16(search * 16).u16(selector).u16(count * 16 - search * 16);
  std::uint32_t offset = 12 + 16 * count;
  std::string data;
  std::size_t head_at = 0;
  for (const auto& [tag, bytes] : tables) {
    if (std::string_view(tag) == "head") head_at = offset + 8;
    font.tag(tag).u32(checksum(bytes)).u32(offset).u32(static_cast<std::uint32_t>(bytes.size()));
    std::string padded = bytes;
    padded.append((4 - padded.size() % 4) % 4, '\0');
    data += padded;
    offset += static_cast<std::uint32_t>(padded.size());
  }
  font.bytes += data;
  // The whole font sums to the fixed value through head's adjustment.
  const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(font.bytes);
  for (int i = 0; i < 4; ++i) font.bytes[head_at + static_cast<std::size_t>(i)] = static_cast<char>(adjustment >> (24 - 8 * i));
  return {.bytes = std::move(font.bytes)};
}

constexpr pbm::PictureTool FONTTOOTB{
    .name = "fonttootb",
    .usage = "Usage: fonttootb [-c CP | --codepage=CP] [-n NAME | --name=NAME] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as an\n"
             "OpenType bitmap font (OTB) on standard output: the 256 glyphs of 8x16 as\n"
             "one strike of 16 pixels, for fontconfig and the GTK and Qt applications\n"
             "that find fonts through it. Each glyph stands under the Unicode character\n"
             "of DOS code page CP: 437 (the default), 850, 852, 860, 863, 865 or 866,\n"
             "or none to put them at U+F000 to U+F0FF for a font that is not text. The\n"
             "font's family is NAME (1 to 200 characters of printable ASCII, no\n"
             "blanks), or else FILE without its extension. With no FILE, or when FILE\n"
             "is -, read standard input (the font is then named font).\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .takes_name = true,
    .takes_code_page = true};

}  // namespace

int main(int argc, char** argv) { return pbm::run(FONTTOOTB, argc, argv, describe); }
