// The PSF and BDF readers on fonts made here, and the glyph table that a code
// page makes of what they read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fonts/bdf_reader.h"
#include "fonts/font_reading.h"
#include "fonts/psf_reader.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The least significant byte comes first: 0x12345678 becomes 78 56 34 12. Bytes are added one at a
// time, so zeros are kept, as they would not be from a C string.
std::string le32(std::uint32_t value) {
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift & 0xFF);
  return bytes;
}

// Glyph n of a made-up font: every row n, so that a glyph shows where it came from.
std::string glyph(std::size_t n) { return std::string(16, static_cast<char>(n)); }

// Gives count * 16 bytes. The row value is a single byte, so glyph 256 would look like glyph 0
// again.
std::string glyphs(std::size_t count) {
  std::string all;
  for (std::size_t n = 0; n < count; ++n) all += glyph(n);
  return all;
}

// Builds a PSF2 font whose header may lie. The arguments after the table change header fields
// only: the body is count glyphs of 16 bytes whatever glyph_bytes, height and width say, and the
// table is appended even when flags is 0. Flag 1 says that a Unicode table follows the glyphs.
std::string psf2(std::uint32_t count, const std::string& table, std::uint32_t flags = 1, std::uint32_t header = 32,
                 std::uint32_t glyph_bytes = 16, std::uint32_t height = 16, std::uint32_t width = 8) {
  // After the 4 bytes of the signature come seven 32-bit fields, which make the 32 bytes of the
  // header. The count starts at byte 16, where a test below overwrites it.
  std::string font = "\x72\xB5\x4A\x86" + le32(0) + le32(header) + le32(flags) + le32(count) + le32(glyph_bytes) +
                     le32(height) + le32(width);
  // A header size above 32 is padded with zeros to be true. One below 32 adds nothing, so it is
  // wrong in the field alone.
  return font + std::string(header > 32 ? header - 32 : 0, '\0') + glyphs(count) + table;
}

// A PSF2 table that gives glyph n the character of each entry, the rest
// nothing.
std::string utf8_table(std::uint32_t count, const std::vector<std::string>& entries) {
  std::string table;
  // FF ends the entry of a glyph, and a glyph without characters still needs one: a count of 3
  // with {"", "Aa"} gives FF, 41 61 FF, FF.
  for (std::uint32_t n = 0; n < count; ++n) table += (n < entries.size() ? entries[n] : "") + "\xFF";
  return table;
}

// Copies by iterator, so zero bytes within the string are kept.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// What a reader returned, together with what it filled in. The flag has no initial value; psf and
// bdf set it from the reader's result before they hand the struct out.
struct Read {
  bool ok;
  fonts::ReadFont font;
  std::string error;
};

Read psf(const std::string& bytes) {
  Read read;
  read.ok = fonts::read_psf(bytes_of(bytes), read.font, read.error);
  return read;
}

Read bdf(const std::string& text) {
  Read read;
  read.ok = fonts::read_bdf(text, read.font, read.error);
  return read;
}

TEST(PsfReader, RefusesMalformedFontsSayingWhatIsWrong) {
  // Version 1: two bytes of signature, the mode, and a height of 16. Mode 02 promises a Unicode
  // table, and 01 stands for 512 glyphs in place of 256. The length is given because a string made
  // from a literal alone would end at a zero byte, which other headers below contain.
  const std::string psf1_header("\x36\x04\x02\x10", 4);
  // Offsets in the messages count from the start of the file: 4100 is 4 of header and 4096 of
  // glyphs, 48 is 32 of header and one glyph of 16. The product 4294967295 * 16 = 68719476720 does
  // not fit in 32 bits, so the reader has to multiply in 64. A row is rounded up to whole bytes,
  // 536870912 for the widest. The last three cases are an overlong form, a surrogate written in
  // UTF-8, and a sequence broken off by the FF that ends the entry.
  struct {
    std::string bytes;
    const char* error;
  } cases[] = {
      {"", "not a PSF console font (it starts with neither 36 04 nor 72 B5 4A 86)"},
      {"\x36\x05\x00\x10" + glyphs(256), "not a PSF console font (it starts with neither 36 04 nor 72 B5 4A 86)"},
      {std::string("\x36\x04\x00", 3), "the PSF header is cut short: 3 bytes of 4"},
      {std::string("\x36\x04\x00\x0E", 4) + std::string(256 * 14, '\0'), "glyphs of 8x14, where 8x16 are expected"},
      {std::string("\x36\x04\x01\x10", 4) + glyphs(256), "the glyphs are cut short: 4096 bytes of 8192 for 512 glyphs"},
      {psf1_header + glyphs(256), "the Unicode table ends within the entry of glyph 0"},
      {psf1_header + glyphs(256) + std::string(255 * 2, '\xFF') + "A", "the Unicode table ends within the entry of glyph 255"},
      {psf1_header + glyphs(256) + std::string("\x00\xD8\xFF\xFF", 4),
       "the Unicode table gives glyph 0 a surrogate, which is no character, at byte 4100"},
      {psf2(256, "").substr(0, 31), "the PSF header is cut short: 31 bytes of 32"},
      {psf2(256, "", 0, 28), "the header says it is 28 bytes, which is less than 32"},
      {psf2(0, "", 0, 33).substr(0, 32) + le32(0).substr(0, 0), "the header says it is 33 bytes, which is past the end of the file"},
      {psf2(256, "", 0, 32, 17), "the header says a glyph is 17 bytes, where 8x16 pixels take 16"},
      {psf2(256, "", 0, 32, 14, 14), "glyphs of 8x14, where 8x16 are expected"},
      {psf2(256, "", 0, 32, 64, 32, 16), "glyphs of 16x32, where 8x16 are expected"},
      // A count that lies: its product with the glyph size is far past the file, and past 32 bits.
      {psf2(0, "", 0).replace(16, 4, le32(0xFFFFFFFF)), "the glyphs are cut short: 0 bytes of 68719476720 for 4294967295 glyphs"},
      {psf2(0, "", 0, 32, 0xFFFFFFFF, 0xFFFFFFFF), "glyphs of 8x4294967295, where 8x16 are expected"},
      {psf2(0, "", 0, 32, 16, 0xFFFFFFFF, 0xFFFFFFFF),
       "the header says a glyph is 16 bytes, where 4294967295x4294967295 pixels take 2305843008676823040"},
      {psf2(2, "A\xFF"), "the Unicode table ends within the entry of glyph 1"},
      {psf2(1, "\xC0\x80\xFF"), "the Unicode table holds bytes that are not UTF-8 at byte 48, in the entry of glyph 0"},
      {psf2(1, "\xED\xA0\x80\xFF"), "the Unicode table holds bytes that are not UTF-8 at byte 48, in the entry of glyph 0"},
      {psf2(1, "\xE2\x8C\xFF"), "the Unicode table holds bytes that are not UTF-8 at byte 48, in the entry of glyph 0"},
  };
  for (const auto& c : cases) {
    const Read read = psf(c.bytes);
    EXPECT_FALSE(read.ok) << c.error;
    // The exact text is compared, so a font that is wrong in more than one way also fixes which
    // check comes first.
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(PsfReader, ReadsTheGlyphsAndTheCharactersOfEitherVersion) {
  // Glyph 1 is A and a; glyph 2 is the house, then a sequence that names A
  // with a combining ring, which is no character of its own.
  std::string psf1_table = std::string("\xFF\xFF", 2) + std::string("A\0a\0\xFF\xFF", 6) +
                           std::string("\x02\x23\xFE\xFF" "A\0\x0A\x03\xFF\xFF", 10);
  // Version 1 has 256 glyphs here, and a table that stops before the last entry is refused, so the
  // remaining ones get an empty entry each.
  for (std::size_t n = 3; n < 256; ++n) psf1_table += "\xFF\xFF";
  // Mode 06 is a Unicode table with sequences. The table is of 16-bit units, low byte first: FF FF
  // ends an entry and FE FF opens a sequence.
  const Read one = psf(std::string("\x36\x04\x06\x10", 4) + glyphs(256) + psf1_table);
  // The same three entries in the form of version 2: UTF-8, with FE to open a sequence. E2 8C 82
  // is U+2302 and CC 8A is U+030A. The literal is split before the A because a hex escape would
  // take it as one more digit.
  const Read two = psf(psf2(3, utf8_table(3, {"", "Aa", "\xE2\x8C\x82\xFE" "A\xCC\x8A"})));
  for (const Read* read : {&one, &two}) {
    ASSERT_TRUE(read->ok) << read->error;
    EXPECT_EQ(read->font.by_character.at(U'A'), 1u);
    EXPECT_EQ(read->font.by_character.at(U'a'), 1u);
    EXPECT_EQ(read->font.by_character.at(0x2302), 2u);
    EXPECT_EQ(read->font.by_character.count(0x030A), 0u) << "a combining mark read out of its sequence";
    // Each row of glyph 2 holds the value 2, so the first row tells which glyph was read.
    EXPECT_EQ(read->font.glyphs.at(2).cell[0], 2);
    // Positions are filled in even when the font has a Unicode table; the glyph table needs them
    // for positions without a character.
    EXPECT_EQ(read->font.by_position.at(2), 2u);
    EXPECT_EQ(read->font.no_characters, "");
  }
  // A font without a table is still read; the reason is recorded for the warning that
  // glyph_table_of writes.
  EXPECT_EQ(psf(psf2(3, "", 0)).font.no_characters, "the font has no Unicode table");
  // A character listed for two glyphs leads to the first.
  EXPECT_EQ(psf(psf2(3, utf8_table(3, {"B", "A", "A"}))).font.by_character.at(U'A'), 1u);
}

// A BDF font of the glyphs given, each "ENCODING ...", "BBX ...", and its rows.
struct BdfGlyph {
  // Kept as text so that a test can give what is no number, such as U+41, or the two numbers of
  // "-1 7".
  std::string encoding;
  // Width, height, left edge and bottom edge. This box fills the cell: 16 rows from 4 below the
  // baseline, which fits the default ascent of 12 and descent of 4.
  std::string box = "8 16 0 -4";
  // There must be as many rows as the box is high, and 2 hex digits for each 8 pixels or part of
  // them, unless a test wants the mismatch.
  std::vector<std::string> rows = std::vector<std::string>(16, "00");
  std::string name = "g";
};

// The registry goes into the FONT name, and the properties are inserted as they stand, each with
// its own line end. STARTPROPERTIES says 2 however many are given; a font with three is read
// without complaint below.
std::string bdf_font(const std::vector<BdfGlyph>& glyphs, const std::string& properties = "FONT_ASCENT 12\nFONT_DESCENT 4\n",
                     const std::string& registry = "ISO10646") {
  std::string font = "STARTFONT 2.1\nCOMMENT made by hand\nFONT -misc-t-medium-r-normal--16-160-72-72-c-80-" + registry +
                     "-1\nSIZE 16 72 72\nFONTBOUNDINGBOX 8 16 0 -4\nSTARTPROPERTIES 2\n" + properties +
                     "ENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
  for (const BdfGlyph& g : glyphs) {
    font += "STARTCHAR " + g.name + "\nENCODING " + g.encoding + "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX " + g.box + "\nBITMAP\n";
    for (const std::string& row : g.rows) font += row + "\n";
    font += "ENDCHAR\n";
  }
  return font + "ENDFONT\n";
}

TEST(BdfReader, RefusesMalformedFontsSayingWhatIsWrongAndWhere) {
  const BdfGlyph a{"65"};
  std::string no_end = bdf_font({a});
  // Cuts off the 8 bytes of "ENDFONT\n".
  no_end.resize(no_end.size() - 8);
  struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"", "not a BDF font (it does not start with STARTFONT 2.1)"},
      {"P1\n160 85\n", "not a BDF font (it does not start with STARTFONT 2.1)"},
      {bdf_font({a}, "FONT_DESCENT 4\n"), "the font has no FONT_ASCENT property, by which its glyphs are placed in the cell"},
      {bdf_font({a}, "FONT_ASCENT twelve\nFONT_DESCENT 4\n"),
       "line 7: FONT_ASCENT needs 1 number from -65536 to 65536, not \"twelve\""},
      {bdf_font({a}, "FONT_ASCENT 14\nFONT_DESCENT 4\n"),
       "FONT_ASCENT 14 and FONT_DESCENT 4 make cells 18 pixels high, where 16 are expected"},
      {bdf_font({{"65", "8 16 0"}}), "line 15: BBX needs 4 numbers from -65536 to 65536, not \"8 16 0\""},
      {bdf_font({{"U+41"}}), "line 12: ENCODING needs 1 number from -1 to 2147483648, not \"U+41\""},
      {bdf_font({{"65", "8 16 0 -4", std::vector<std::string>(15, "00")}}),
       "line 32: glyph g ends after 15 rows, where its BBX has 16"},
      {bdf_font({{"65", "8 16 0 -4", std::vector<std::string>(17, "00")}}),
       "line 33: glyph g does not end with ENDCHAR after the 16 rows of its BBX"},
      {bdf_font({{"65", "8 2 0 0", {"00", "0G"}}}),
       "line 18: row 2 of glyph g is \"0G\", where 2 hex digits are expected for its BBX width of 8"},
      {bdf_font({{"65", "9 2 0 0", {"0000", "00"}}}),
       "line 18: row 2 of glyph g is \"00\", where 4 hex digits are expected for its BBX width of 9"},
      {bdf_font({a}).replace(bdf_font({a}).find("CHARS 1"), 7, "CHARS 2"), "CHARS says 2 glyphs, but the font holds 1"},
      {bdf_font({a}).replace(bdf_font({a}).find("CHARS 1"), 7, "CHARS"),
       "line 10: CHARS needs 1 number from 0 to 16777216, not \"\""},
      {no_end, "the font ends without ENDFONT"},
      {bdf_font({a}).replace(bdf_font({a}).find("ENCODING 65\n"), 12, ""), "line 15: glyph g has no ENCODING before its BITMAP"},
      {bdf_font({a}).replace(bdf_font({a}).find("BITMAP\n"), 7, ""), "line 32: glyph g has no BITMAP"},
  };
  for (const auto& c : cases) {
    const Read read = bdf(c.text);
    EXPECT_FALSE(read.ok) << c.error;
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(BdfReader, PlacesEachGlyphInTheCellByTheAscentAndItsBox) {
  const std::string properties = "FONT_ASCENT 14\nFONT_DESCENT 2\n";
  // A 3 x 2 glyph of rows 101 and 011 whose bottom is 1 above the baseline
  // and left edge 2 from the cell's: rows 11 and 12 of the cell; and one
  // wider than the cell, which is refused only when it is taken.
  const Read read = bdf(bdf_font({{"65", "3 2 2 1", {"A0", "60"}}, {"-1 7", "0 0 0 0", {}}, {"66", "9 16 0 -2", std::vector<std::string>(16, "0000"), "wide"}},
                                 properties, "ISO8859"));
  // The glyph that is too wide does not fail the read; it is only marked, and glyph_table_of
  // refuses it if a position takes it.
  ASSERT_TRUE(read.ok) << read.error;
  fonts::GlyphCell cell{};
  // The top row is the ascent less the bottom edge and the height: 14 - 1 - 2 = 11. The left edge
  // of 2 moves the bits right by 2, so A0 becomes 28 and 60 becomes 18.
  cell[11] = 0xA0 >> 2;
  cell[12] = 0x60 >> 2;
  EXPECT_EQ(read.font.glyphs.at(0).cell, cell);
  EXPECT_EQ(read.font.by_character.at(U'A'), 0u);
  EXPECT_EQ(read.font.by_position.at(7), 1u) << "ENCODING -1 7";
  EXPECT_EQ(read.font.glyphs.at(2).misfit, "9x16 pixels at 0,-2 (its BBX)");
  // An ISO8859-1 font counts as one with characters, its codes being Unicode's.
  EXPECT_EQ(read.font.no_characters, "");
  // The FONT name still says ISO10646 here, so it is the CHARSET_REGISTRY property that decides.
  // The message gives its value in capitals.
  const Read other = bdf(bdf_font({{"65"}}, "FONT_ASCENT 12\nFONT_DESCENT 4\nCHARSET_REGISTRY \"misc\"\n"));
  ASSERT_TRUE(other.ok) << other.error;
  EXPECT_EQ(other.font.no_characters, "the font's CHARSET_REGISTRY is \"MISC\", not ISO10646 (Unicode)");
  // The code still serves as a position when it cannot serve as a character.
  EXPECT_EQ(other.font.by_position.at(65), 0u);
}

// Glyph n names the character characters[n].
fonts::ReadFont font_of(const std::vector<char32_t>& characters) {
  fonts::ReadFont font;
  for (std::size_t n = 0; n < characters.size(); ++n) {
    font.glyphs.push_back({.name = "glyph " + std::to_string(n)});
    // The rows hold n + 1 so that glyph 0 differs from a blank cell. Glyph 255 wraps round to 0.
    font.glyphs.back().cell.fill(static_cast<std::uint8_t>(n + 1));
    // A character given twice keeps its first glyph.
    font.by_character.emplace(characters[n], n);
    font.by_position.emplace(n, n);
  }
  return font;
}

// The first row is enough, as font_of fills all 16 alike. A table too short for the position, such
// as an empty one, makes at throw.
std::uint8_t at(const filter::Output& table, std::size_t position) {
  return static_cast<std::uint8_t>(table.bytes.at(position * 16));
}

TEST(GlyphTableOf, TakesEachCharacterOrItsOtherFormAndNamesWhatIsMissing) {
  const fonts::CodePage& cp437 = *fonts::find_code_page("437");
  // Greek beta for 0xE1 (sharp s, which the font lacks), the dot operator
  // for 0xF9 (the bullet operator), A for 0x41.
  const filter::Output table = fonts::glyph_table_of(font_of({0x03B2, 0x22C5, U'A'}), &cp437, "f.psf");
  // The values expected below are the places in the list plus one: beta 1, the dot operator 2, A
  // 3.
  ASSERT_EQ(table.error, "");
  ASSERT_EQ(table.bytes.size(), 4096u);
  EXPECT_EQ(at(table, 0xE1), 1);
  EXPECT_EQ(at(table, 0xF9), 2);
  EXPECT_EQ(at(table, 0x41), 3);
  EXPECT_EQ(at(table, 0x42), 0) << "a character the font lacks is blank";
  // Three positions of the 256 find a glyph, which leaves 253. A search with rfind from position 0
  // matches at the start only, so the rest of the long list is left open.
  EXPECT_EQ(table.warning.rfind("f.psf: 253 characters of code page 437 not in the font, left blank: U+0000 U+263A ", 0), 0u)
      << table.warning;
  EXPECT_EQ(table.warning.find("U+0041"), std::string::npos);
  // 850 gives 0x14 and 0x15 no character: the font's glyphs of those positions.
  std::vector<char32_t> characters(256, 0xE000);
  // The font is in the order of the code page, so each position should get the glyph of its own
  // index. The two characters set afterwards are from the private use area; they keep glyphs 0x14
  // and 0x15 from being reached by a character of the page.
  for (std::size_t n = 0; n < 256; ++n) characters[n] = (*fonts::find_code_page("850")->characters)[n];
  characters[0x14] = 0xE014;
  characters[0x15] = 0xE015;
  const filter::Output whole = fonts::glyph_table_of(font_of(characters), fonts::find_code_page("850"), "f.psf");
  EXPECT_EQ(whole.warning, "");
  for (std::size_t n = 0; n < 256; ++n) EXPECT_EQ(at(whole, n), static_cast<std::uint8_t>(n + 1)) << n;
}

TEST(GlyphTableOf, TakesGlyphsByPositionWithoutCharactersAndRefusesAGlyphThatDoesNotFit) {
  fonts::ReadFont font = font_of({U'A', U'B'});
  // The font does have characters, but this text, when not empty, makes glyph_table_of go by
  // position: glyph 0 lands at position 0 and not at 0x41.
  font.no_characters = "the font has no Unicode table";
  const filter::Output table = fonts::glyph_table_of(font, fonts::find_code_page("437"), "f.psf");
  EXPECT_EQ(at(table, 0), 1);
  EXPECT_EQ(at(table, 1), 2);
  // Two glyphs fill positions 0 and 1, so 254 are left and the list starts at 0x02.
  EXPECT_EQ(table.warning.rfind("f.psf: the font has no Unicode table, so its glyphs are taken by position; "
                                "254 positions without a glyph in the font, left blank: 0x02 0x03 ", 0), 0u)
      << table.warning;
  EXPECT_EQ(fonts::glyph_table_of(font, nullptr, "f.psf").warning.find("Unicode"), std::string::npos) << "-c none says nothing of it";
  font.glyphs[1].misfit = "9x16 pixels at 0,-4 (its BBX)";
  font.glyphs[1].name = "uni0042";
  // Without a code page glyph 1 is taken at position 1, and one glyph that does not fit turns the
  // whole table into an error naming the glyph.
  const filter::Output refused = fonts::glyph_table_of(font, nullptr, "f.bdf");
  EXPECT_EQ(refused.error, "f.bdf: glyph uni0042 is 9x16 pixels at 0,-4 (its BBX), which does not fit the 8x16 cell");
  EXPECT_EQ(fonts::glyph_table_of(font_of({U'A'}), nullptr, "f").error, "") << "a glyph not taken is not looked at";
}

}  // namespace
