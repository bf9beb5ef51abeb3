// psftofont and bdftofont end to end: every glyph table made a font by the
// font tools comes back byte for byte, and real fonts of Debian's give each
// position the glyph that an independent reading of the font names for its
// character.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/filter_support.h"
#include "tests/subprocess.h"

namespace {

using test::on_path;
using test::random_bytes;
using test::run;
using test::TempDir;

// Each value is handed to -c for both the writer and the reader of a round trip, so the two sides
// have to agree on "none" as well as on the numbered pages.
constexpr const char* CODE_PAGES[] = {"437", "850", "852", "860", "863", "865", "866", "none"};

// Glyph n takes bytes n * 16 to n * 16 + 15, one byte a row, so glyph 65 starts at byte 1040. The
// table must reach that far: substr throws once the start is past the end, and gives fewer than 16
// bytes for a glyph that is cut short.
std::string glyph_of(const std::string& table, std::size_t n) { return table.substr(n * 16, 16); }

// Writer and reader are given the same code page, so the order of the positions has to survive the
// trip through characters and back. The comparison is with the input table itself; no font bytes
// are written down here.
TEST(FontReaders, EveryTableMadeAFontComesBackInEveryCodePage) {
  TempDir dir;
  // Random glyphs, and the sample's: a glyph repeated must come back at
  // every position all the same.
  const std::string tables[] = {random_bytes(4096, 21), std::string(4096, '\x18')};
  // Without gzip the compressed leg is left out and the rest of the test still counts, where other
  // tests here skip altogether.
  const bool gzip = on_path("gzip");
  for (const std::string& table : tables) {
    test::write_file(dir / "T.bin", table);
    for (const char* page : CODE_PAGES) {
      SCOPED_TRACE(page);
      const test::Outcome psf = run(FONTTOPSF_PATH, dir, {"-c", page, "T.bin"});
      ASSERT_EQ(psf.status, 0);
      const test::Outcome bdf = run(FONTTOBDF_PATH, dir, {"-c", page, "T.bin"});
      ASSERT_EQ(bdf.status, 0);
      // The first pair spells out its type, from which the type of the list is deduced; the second
      // is converted to it. The font goes to the reader on standard input, with no file argument.
      for (const auto& [reader, font] : {std::pair{PSFTOFONT_PATH, psf.output}, {BDFTOFONT_PATH, bdf.output}}) {
        const test::Outcome back = run(reader, dir, {"-c", page}, font);
        EXPECT_EQ(back.status, 0) << reader;
        // The tables are compared inside EXPECT_TRUE, so that a mismatch does not print two binary
        // strings of 4096 bytes.
        EXPECT_TRUE(back.output == table) << reader;
        // Every position has its glyph: nothing to say.
        EXPECT_EQ(back.errors, "") << reader;
      }
      if (gzip) {
        test::write_file(dir / "T.psf", psf.output);
        // gzip replaces T.psf by T.psf.gz. The f is needed from the second code page on, when a
        // T.psf.gz of the round before is still in the directory. The / binds tighter than the +,
        // so the path is joined before it is added to the command.
        ASSERT_EQ(std::system(("gzip -9nf " + dir / "T.psf").c_str()), 0);
        // This run also covers the long spelling of the option and a font named as a file, where
        // the runs above use -c and standard input.
        const test::Outcome back = run(PSFTOFONT_PATH, dir, {"--codepage=" + std::string(page), "T.psf.gz"});
        EXPECT_EQ(back.status, 0);
        EXPECT_TRUE(back.output == table) << "from gzip";
      }
    }
  }
}

// What psfgettable (kbd, not ours) lists for each glyph of a PSF font: the
// glyph of each character, the first that names it.
std::map<unsigned, std::size_t> kbd_table(const std::string& psf_path) {
  // The key is the character and the value the glyph's index. emplace leaves an existing key
  // alone, which is what makes the first glyph that names a character win.
  std::map<unsigned, std::size_t> glyphs;
  // If the pipe cannot be opened the map comes back empty, which the caller has to check before it
  // trusts a lookup.
  FILE* listing = popen(("psfgettable " + psf_path).c_str(), "r");
  if (listing == nullptr) return glyphs;
  std::string text;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, listing)) > 0;) text.append(block, got);
  pclose(listing);
  std::istringstream lines(text);
  // A line is a glyph index in hex and then its characters: "0x041 U+0041" puts 65 under the key
  // 0x41. Blank lines and those starting with # are passed over, and so are words without U+ in
  // front. An index that is no number makes stoul throw.
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string index, character;
    words >> index;
    const std::size_t n = std::stoul(index, nullptr, 16);
    while (words >> character) {
      if (character.rfind("U+", 0) == 0) glyphs.emplace(std::stoul(character.substr(2), nullptr, 16), n);
    }
  }
  return glyphs;
}

// The glyphs of an 8 x 16 PSF font, 16 bytes each, after its header.
std::string psf_glyphs(const std::string& psf) {
  // Version 2 keeps its header size as a little-endian number at byte 8, of which the low byte is
  // read, enough for a header under 256 bytes; version 1 has 4 bytes of header. What follows the
  // glyphs, such as a Unicode table, stays in the result, so an index must be below the font's
  // glyph count.
  const bool version_2 = psf.rfind("\x72\xB5\x4A\x86", 0) == 0;
  const std::size_t header = version_2 ? static_cast<unsigned char>(psf[8]) : 4;
  return psf.substr(header);
}

// The characters that fonttopsf lists for each position of a code page:
// its own first, then the other forms it may be written in.
std::vector<std::vector<char32_t>> characters_of(const TempDir& dir, const char* page) {
  // The characters depend on the code page alone, so a blank table serves as input.
  return test::psf_table(run(FONTTOPSF_PATH, dir, {"-c", page}, std::string(4096, '\0')).output);
}

// The expected table is put together from two outside views, psfgettable's list of characters and
// the raw glyph bytes of the font, and then compared with psftofont's output position by position.
TEST(FontReaders, ARealConsoleFontGivesEachPositionTheGlyphItsTableNamesForTheCharacter) {
  if (!on_path("psfgettable") || !on_path("gzip")) GTEST_SKIP() << "psfgettable (kbd) or gzip is not installed";
  const std::pair<const char*, const char*> fonts[] = {
      {"/usr/share/consolefonts/Lat15-VGA16.psf.gz", "850"},
      {"/usr/share/consolefonts/Lat2-Terminus16.psf.gz", "852"},
      {"/usr/share/consolefonts/CyrKoi-VGA16.psf.gz", "866"},
      {"/usr/share/consolefonts/Uni2-VGA16.psf.gz", "437"},
      {"/usr/share/consolefonts/Unifont-APL8x16.psf.gz", "437"},
  };
  TempDir dir;
  std::size_t tried = 0;
  for (const auto& [path, page] : fonts) {
    // A font that is not installed is passed over without a failure; the count of those tried
    // decides at the end whether the test has shown enough.
    if (!std::filesystem::exists(path)) continue;
    SCOPED_TRACE(std::string(path) + " in " + page);
    ++tried;
    // The expanded copy is for psfgettable and psf_glyphs. psftofont is given the compressed file
    // itself further down, so its own expansion is tested too.
    ASSERT_EQ(std::system(("gzip -dc " + std::string(path) + " > " + dir / "f.psf").c_str()), 0);
    const std::map<unsigned, std::size_t> glyph_for = kbd_table(dir / "f.psf");
    // With an empty map each position that has characters would be expected blank, and the
    // comparison would mean nothing.
    ASSERT_FALSE(glyph_for.empty());
    const std::string glyphs = psf_glyphs(test::read_file(dir / "f.psf"));
    const std::vector<std::vector<char32_t>> characters = characters_of(dir, page);
    ASSERT_EQ(characters.size(), 256u);
    const test::Outcome table = run(PSFTOFONT_PATH, dir, {"-c", page, path});
    ASSERT_EQ(table.status, 0) << table.errors;
    ASSERT_EQ(table.output.size(), 4096u);
    std::size_t lacked = 0;
    for (std::size_t n = 0; n < 256; ++n) {
      std::string expected(16, '\0');
      if (characters[n].empty()) {
        expected = glyph_of(glyphs, n);  // no character: the glyph of the same index
      } else {
        bool found = false;
        // The list is in order of preference, so the first character that the font has decides and
        // later forms are ignored.
        for (const char32_t c : characters[n]) {
          if (found || glyph_for.count(c) == 0) continue;
          expected = glyph_of(glyphs, glyph_for.at(c));
          found = true;
        }
        // A position counts as lacked when the font has none of its forms; a position without
        // characters does not count.
        lacked += !found;
      }
      EXPECT_EQ(glyph_of(table.output, n), expected) << "position " << n;
    }
    if (lacked == 0) {
      EXPECT_EQ(table.errors, "");
    } else {
      // The colon and space in front keep a count of 3 from matching within 13, and the word stops
      // before its plural, so that 1 character and 3 characters both match.
      EXPECT_NE(table.errors.find(": " + std::to_string(lacked) + " character"), std::string::npos) << table.errors;
    }
  }
  // The fonts that were found have been compared by now, and a failure among them still fails the
  // test.
  if (tried < 3) GTEST_SKIP() << "fewer than 3 of the console fonts are installed (console-setup-linux, psf-unifont)";
}

TEST(FontReaders, ARealXFontGivesEachPositionTheGlyphOfItsCharacter) {
  if (!on_path("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed";
  const char* font = "/usr/share/fonts/X11/misc/8x16.pcf.gz";
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed (xfonts-base)";
  TempDir dir;
  // The Sony 8x16, a font of ISO8859-1, whose codes are Unicode's, 14 rows
  // above the baseline.
  ASSERT_EQ(std::system(("pcf2bdf -o " + dir / "sony.bdf" + " " + font).c_str()), 0);
  const std::string bdf = test::read_file(dir / "sony.bdf");
  // The 14 is passed to bdf_cells below to place the glyphs; with another ascent the expected
  // cells would be shifted.
  ASSERT_NE(bdf.find("FONT_ASCENT 14"), std::string::npos);
  const std::map<int, std::string> cells = test::bdf_cells(bdf, 14);
  for (const char* page : {"437", "850"}) {
    SCOPED_TRACE(page);
    const std::vector<std::vector<char32_t>> characters = characters_of(dir, page);
    const test::Outcome table = run(BDFTOFONT_PATH, dir, {"-c", page, "sony.bdf"});
    ASSERT_EQ(table.status, 0) << table.errors;
    // Counts the positions from 0x80 up that were found by character; the comparison adds 1 or 0.
    std::size_t latin = 0;
    for (std::size_t n = 0; n < 256; ++n) {
      // A position without a character takes the glyph of the same code.
      std::string expected = characters[n].empty() && cells.count(static_cast<int>(n)) != 0
                                 ? cells.at(static_cast<int>(n))
                                 : std::string(16, '\0');
      for (const char32_t c : characters[n]) {
        if (cells.count(static_cast<int>(c)) != 0) {
          expected = cells.at(static_cast<int>(c));
          latin += n >= 0x80;
          // The first form found wins, as in the console font test; without the break a later one
          // would replace it and be counted again.
          break;
        }
      }
      EXPECT_EQ(glyph_of(table.output, n), expected) << "position " << n;
    }
    // If no character were found, blank cells would be expected nearly everywhere and a blank
    // table would pass there. The minimum shows that real glyphs were compared.
    EXPECT_GT(latin, 40u) << "the accented letters of the upper half found";
  }
}

TEST(FontReaders, AFontSavedByFontForgeComesBack) {
  if (!on_path("fontforge")) GTEST_SKIP() << "fontforge is not installed (fontforge-nox)";
  TempDir dir;
  const std::string table = random_bytes(4096, 23);
  test::write_file(dir / "T.bin", table);
  test::write_file(dir / "ff.bdf", run(FONTTOBDF_PATH, dir, {"-c", "850", "T.bin"}).output);
  // The shell leaves $1 and $2 alone within the single quotes, so FontForge's own script gets
  // them: ff.bdf and saved. as its arguments. The pixel size goes into the name of the file
  // written, hence saved-16.bdf below.
  ASSERT_EQ(std::system(("cd " + dir.path() + " && fontforge -quiet -lang=ff -c 'Open($1); Generate($2, \"bdf\")' ff.bdf saved. " +
                         ">/dev/null 2>&1").c_str()),
            0);
  const test::Outcome back = run(BDFTOFONT_PATH, dir, {"-c", "850", "saved-16.bdf"});
  EXPECT_EQ(back.status, 0) << back.errors;
  EXPECT_TRUE(back.output == table);
}

// The fonts are made by the font tools and then cut, or handed to a reader that they do not suit.
// The cut font keeps 3000 bytes, of which 4 are the header, which leaves the 2996 in the message.
TEST(FontReaders, MalformedOrUnfitFontsEndWithStatus1AndNothingOnStandardOutput) {
  TempDir dir;
  const std::string table = random_bytes(4096, 25);
  test::write_file(dir / "T.bin", table);
  const std::string psf = run(FONTTOPSF_PATH, dir, {"T.bin"}).output;
  const std::string nine_psf = run(FONTTOPSF_PATH, dir, {"--nine", "T.bin"}).output;
  const std::string nine_bdf = run(FONTTOBDF_PATH, dir, {"--nine", "T.bin"}).output;
  struct {
    const char* program;
    std::string input;
    std::string message;
  } cases[] = {
      {PSFTOFONT_PATH, nine_psf, "psftofont: standard input: glyphs of 9x16, where 8x16 are expected\n"},
      {PSFTOFONT_PATH, psf.substr(0, 3000), "psftofont: standard input: the glyphs are cut short: 2996 bytes of 4096 for 256 glyphs\n"},
      {PSFTOFONT_PATH, nine_bdf, "psftofont: standard input: not a PSF console font (it starts with neither 36 04 nor 72 B5 4A 86)\n"},
      {BDFTOFONT_PATH, nine_bdf,
       "bdftofont: standard input: glyph uni0000 is 9x16 pixels at 0,-4 (its BBX), which does not fit the 8x16 cell\n"},
      {BDFTOFONT_PATH, psf, "bdftofont: standard input: not a BDF font (it does not start with STARTFONT 2.1)\n"},
  };
  for (const auto& c : cases) {
    const test::Outcome outcome = run(c.program, dir, {}, c.input);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.output, "");
    // The whole message is compared, with the program's name and "standard input" in place of a
    // file name, so a change of wording in a reader has to be made here too.
    EXPECT_EQ(outcome.errors, c.message);
  }
}

TEST(FontReaders, AGzipStreamThatIsCutDamagedOrTooLargeIsRefused) {
  if (!on_path("gzip") || !on_path("head")) GTEST_SKIP() << "gzip is not installed";
  TempDir dir;
  test::write_file(dir / "T.bin", random_bytes(4096, 27));
  test::write_file(dir / "f.psf", run(FONTTOPSF_PATH, dir, {"T.bin"}).output);
  // Random glyphs hardly compress, so 2000 bytes end well inside the stream. The 70000000 zeros
  // are just over 64 MiB, which is 67108864 bytes, while the file itself stays small.
  ASSERT_EQ(std::system(("cd " + dir.path() + " && gzip -9nc f.psf > f.psf.gz && head -c 2000 f.psf.gz > cut.gz" +
                         " && cat f.psf.gz f.psf.gz > twice.gz && cat f.psf.gz T.bin > trailing.gz" +
                         " && head -c 70000000 /dev/zero | gzip -1 > huge.gz").c_str()),
            0);
  std::string damaged = test::read_file(dir / "f.psf.gz");
  // An exclusive or with a value other than 0 changes the byte whatever it was, and the middle of
  // the file is far from both the gzip header and the trailer.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  test::write_file(dir / "damaged.gz", damaged);
  struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"cut.gz", "psftofont: cut.gz: its gzip stream ends early (the file is cut short)\n"},
      {"damaged.gz", "psftofont: damaged.gz: its gzip stream is damaged\n"},
      {"trailing.gz", "psftofont: trailing.gz: bytes that are not gzip follow its gzip stream\n"},
      {"huge.gz", "psftofont: huge.gz: its gzip stream expands to more than 64 MiB, which no font is\n"},
  };
  for (const auto& c : cases) {
    // The file is named relative to the directory of the run, so the expected messages hold no
    // temporary path.
    const test::Outcome outcome = run(PSFTOFONT_PATH, dir, {c.file});
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, c.message);
  }
  // Two members, as gzip may write them: the font twice over, the second
  // copy after the first one's table, where the reader looks no further.
  const test::Outcome twice = run(PSFTOFONT_PATH, dir, {"twice.gz"});
  EXPECT_EQ(twice.status, 0) << twice.errors;
  EXPECT_TRUE(twice.output == test::read_file(dir / "T.bin"));
}

}  // namespace
