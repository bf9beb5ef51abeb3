// Every sfnt font that the font tools write, read back from its own bytes by
// fontTools, a reader that is not ours (tests/font_read_back.py), and held
// to the glyph table it was made of: each glyph's contours fill exactly its
// pixels under the non-zero rule and run with the filled side on their
// right; the glyph boxes, bearings and advances, maxp, head, hhea and OS/2
// are what the glyphs give; the strikes' images are the pixels, scaled; the
// cmap is under the encoding of the code page, or the symbol one; the
// directory is sorted by tag with every checksum right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filter_support.h"
#include "tests/temp_dir.h"

namespace {

using test::TempDir;

// A glyph of 16 rows drawn as text, '#' for a set pixel, in the table at n.
void draw(std::string& table, int n, const std::vector<std::string>& rows) {
  for (std::size_t row = 0; row < 16; ++row) {
    unsigned char byte = 0;
    for (std::size_t column = 0; column < 8 && row < rows.size(); ++column) {
      if (column < rows[row].size() && rows[row][column] == '#') byte = static_cast<unsigned char>(byte | 0x80 >> column);
    }
    table[static_cast<std::size_t>(n) * 16 + row] = static_cast<char>(byte);
  }
}

// Random glyphs, and among them the shapes that an outline writer gets
// wrong: margins on every side, a ring, a hole inside a hole, pixels that
// touch only at a corner, single pixels at each corner, a full cell, a blank
// glyph; some in the line-drawing range, whose ninth column repeats the
// eighth.
std::string shapes_table() {
  std::string table = test::random_bytes(4096, 29);
  draw(table, 'A', {"", "", "", "  ##", "  ###", "  ####", "   ###", "   ##", "", "", "", "", "", "", "", ""});
  draw(table, 'O', {"", "", " ######", " ######", " ##  ##", " ##  ##", " ##  ##", " ######", " ######"});
  draw(table, '@', {"########", "#      #", "# #### #", "# #  # #", "# #  # #", "# #### #", "#      #", "########"});
  draw(table, 'X', {"#       ", " #     #", "  #   # ", "   # #  ", "    #   ", "   # #  ", "  #   # ", " #     #"});
  draw(table, '.', {"#      #", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "#      #"});
  draw(table, ' ', {});
  const std::vector<std::string> full(16, "########");
  draw(table, 0xDB, full);
  draw(table, 0xC5, {"   #", "   #", "   #", "   #", "   #", "   #", "   #", "########", "   #", "   #", "   #",
                     "   #", "   #", "   #", "   #", "   #"});
  draw(table, 0xC0, {"       #", "      ##", "     # #", "    #  #", "   #   #", "  #    #", " #     #", "########"});
  draw(table, 0x01, {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""});
  return table;
}

// Glyphs that keep 2 blank columns on either side, so that the extremes
// over the glyphs are not those of the cell.
std::string margins_table() {
  std::string table = test::random_bytes(4096, 11);
  for (char& row : table) row = static_cast<char>(row & 0x3C);
  return table;
}

struct Variant {
  const char* why;
  const char* tool;
  std::vector<std::string> options;
  std::vector<std::string> expect;  // what the font must be, for the reader
};

TEST(FontReadBack, EveryGlyphOfEverySfntFontIsItsPixels) {
  if (!test::on_path("/usr/bin/python3") ||
      std::system("/usr/bin/python3 -c 'import fontTools, brotli' 2>/dev/null") != 0) {
    FAIL() << "fontTools and brotli (python3-fonttools, python3-brotli) are not installed; scripts/deps.sh installs them";
  }
  const std::vector<std::string> square = {"--width", "8", "--pixel", "64", "64", "--encoding", "1"};
  const auto with = [](std::vector<std::string> a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
  };
  const std::vector<Variant> variants = {
      {"TrueType", FONTTOTTF_PATH, {}, with(square, {"--outlines", "--strikes", "16"})},
      {"TrueType --nine", FONTTOTTF_PATH, {"--nine"},
       {"--width", "9", "--pixel", "64", "64", "--encoding", "1", "--outlines", "--strikes", "16"}},
      {"TrueType --aspect", FONTTOTTF_PATH, {"--aspect"},
       {"--width", "8", "--pixel", "50", "60", "--encoding", "1", "--outlines"}},
      {"TrueType --nine --aspect", FONTTOTTF_PATH, {"--nine", "--aspect"},
       {"--width", "9", "--pixel", "40", "54", "--encoding", "1", "--outlines"}},
      {"TrueType -c none", FONTTOTTF_PATH, {"-c", "none"},
       {"--width", "8", "--pixel", "64", "64", "--encoding", "0", "--outlines", "--strikes", "16"}},
      {"TrueType -c 866", FONTTOTTF_PATH, {"-c", "866"}, with(square, {"--outlines", "--strikes", "16"})},
      {"WOFF2", FONTTOTTF_PATH, {"--woff2"}, with(square, {"--outlines", "--strikes", "16"})},
      {"WOFF2 --nine --aspect", FONTTOTTF_PATH, {"--woff2", "--nine", "--aspect"},
       {"--width", "9", "--pixel", "40", "54", "--encoding", "1", "--outlines"}},
      {"bitmap", FONTTOOTB_PATH, {}, with(square, {"--strikes", "16,32,48"})},
      {"bitmap --nine", FONTTOOTB_PATH, {"--nine"},
       {"--width", "9", "--pixel", "64", "64", "--encoding", "1", "--strikes", "16,32,48"}},
      {"bitmap -c none", FONTTOOTB_PATH, {"-c", "none"},
       {"--width", "8", "--pixel", "64", "64", "--encoding", "0", "--strikes", "16,32,48"}},
  };
  const struct {
    const char* why;
    std::string table;
  } tables[] = {
      {"shapes", shapes_table()},
      {"a random table", test::random_bytes(4096, 7)},
      {"a random table with a margin of 2 pixels on either side", margins_table()},
      {"a blank table", std::string(4096, '\0')},
  };
  TempDir dir;
  for (const auto& t : tables) {
    test::write_file(dir / "g.bin", t.table);
    for (const Variant& v : variants) {
      SCOPED_TRACE(std::string(v.why) + ", " + t.why);
      std::vector<std::string> arguments = v.options;
      arguments.push_back("g.bin");
      const test::Outcome font = test::run(v.tool, dir, arguments);
      ASSERT_EQ(font.status, 0) << font.errors;
      test::write_file(dir / "f.font", font.output);
      test::Launch launch;
      launch.arguments = {SOURCE_DIR "/tests/font_read_back.py", dir / "f.font", dir / "g.bin"};
      launch.arguments.insert(launch.arguments.end(), v.expect.begin(), v.expect.end());
      const test::Outcome read = test::run_tool("/usr/bin/python3", dir.path(), launch);
      EXPECT_EQ(read.status, 0) << read.output << read.errors;
      EXPECT_EQ(read.output, "");
    }
  }
}

}  // namespace
