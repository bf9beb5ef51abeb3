// The picture filters end to end: the SRF window and the glyph sheet drawn as
// PBM pictures, and back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/filter_support.h"
#include "tests/subprocess.h"

namespace {

using test::Launch;
using test::on_path;
using test::plain_window;
using test::random_bytes;
using test::run;
using test::TempDir;

// The expected picture is computed from the raw image alone, so a mistake that bitcrop and
// srftopbm share, such as a flipped axis, cannot cancel out as it could in a round trip.
TEST(Pictures, ImageThroughBitcropAndSrftopbmIsTheThresholdedWindowInterior) {
  TempDir dir;
  std::string image(64000, '\0');
  unsigned seed = 12345;
  for (char& pixel : image) {
    seed = seed * 1103515245u + 12345u;
    // About a third of the pixels take a colour from the generator's top byte, which can itself be
    // 0. The unsigned arithmetic wraps by definition, so each run builds the same image.
    pixel = (seed >> 16) % 3 == 0 ? static_cast<char>(seed >> 24) : '\0';
  }
  test::write_file(dir / "pic.raw", image);
  ASSERT_EQ(run(BITCROP_PATH, dir, {"pic"}).status, 0);

  // A raw PBM packs each row into whole bytes, leftmost pixel in the top bit, 1 for black. 160
  // pixels fill 20 bytes exactly, so no row needs padding.
  std::string expected = "P4\n160 85\n";
  for (std::size_t y = 0; y < 85; ++y) {
    for (std::size_t byte = 0; byte < 20; ++byte) {
      unsigned bits = 0;
      for (std::size_t bit = 0; bit < 8; ++bit) {
        const std::size_t x = byte * 8 + bit;
        // The outermost rows and columns of the window must come out clear whatever the image
        // holds there.
        const bool interior = x > 0 && x < 159 && y > 0 && y < 84;
        // The window's corner is column 73, row 41 of a screen 320 wide. Pixel x = 1, y = 1 is
        // image byte 42 * 320 + 74 = 13514 and sets 0x40 in the first byte of the picture's second
        // row. Any colour but 0 counts as set.
        if (interior && image[(41 + y) * 320 + 73 + x] != 0) bits |= 0x80u >> bit;
      }
      expected += static_cast<char>(bits);
    }
  }
  const test::Outcome from_file = run(SRFTOPBM_PATH, dir, {"pic.srf"});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_file.output, expected);
  EXPECT_EQ(from_file.errors, "");
  // Three ways to ask for standard input. The first element spells out its type because the loop
  // deduces the list's type from it; bare braces have none to offer.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-"}, {"--", "-"}}) {
    const test::Outcome from_input = run(SRFTOPBM_PATH, dir, arguments, test::read_file(dir / "pic.srf"));
    EXPECT_EQ(from_input.output, expected) << arguments.size();
  }
  const test::Outcome after_dashes = run(SRFTOPBM_PATH, dir, {"--", "pic.srf"});
  EXPECT_EQ(after_dashes.output, expected);
}

TEST(Pictures, GlyphLandsAtItsPlaceOnTheSheet) {
  TempDir dir;
  // Glyph 0x41 alone, 16 rows, the most significant bit left: a letter F,
  // which a mirrored bit order would turn around, and a diagonal.
  const unsigned char letter[16] = {0, 0xFE, 0xC0, 0xC0, 0xF8, 0xC0, 0xC0, 0xC0, 0,
                                    0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x01};
  std::string font(18 + 4096, '\0');
  // The table starts 18 bytes into the file, 16 bytes a glyph, so row 0 of glyph 0x41 goes to 18 +
  // 65 * 16 = 1058. The cast is needed because values such as 0xFE do not fit a signed char.
  for (int row = 0; row < 16; ++row) font[18 + 0x41 * 16 + row] = static_cast<char>(letter[row]);
  test::write_file(dir / "f.fnt", font);
  // This run leaves FONT.BIN in the test's folder, and the runs below read it, so the test stops
  // here if it fails.
  ASSERT_EQ(run(FONTGRAB_PATH, dir, {"f.fnt"}).status, 0);

  const test::Outcome sheet = run(FONTTOPBM_PATH, dir, {"FONT.BIN"});
  ASSERT_EQ(sheet.status, 0);
  EXPECT_EQ(run(FONTTOPBM_PATH, dir, {"-"}, test::read_file(dir / "FONT.BIN")).output, sheet.output);
  const std::string header = "P4\n128 256\n";
  // The header must match before it is cut off: substr throws when the output is shorter than its
  // start position. The size check after it likewise keeps the loop's indexing in range.
  ASSERT_EQ(sheet.output.substr(0, header.size()), header);
  const std::string pixels = sheet.output.substr(header.size());
  ASSERT_EQ(pixels.size(), 16u * 256u);
  for (std::size_t y = 0; y < 256; ++y) {
    for (std::size_t byte = 0; byte < 16; ++byte) {
      // Glyph 0x41 is at sheet column 1, sheet row 4.
      const bool in_glyph = byte == 1 && y / 16 == 4;
      // The glyph fills byte 1 of pixel rows 64 to 79: row 65, at index 65 * 16 + 1 = 1041, must
      // hold letter[1], 0xFE. Every other byte must be 0, so a stray second copy fails too.
      const unsigned char expected = in_glyph ? letter[y % 16] : 0;
      EXPECT_EQ(static_cast<unsigned char>(pixels[y * 16 + byte]), expected) << "row " << y << " byte " << byte;
    }
  }
}

TEST(Pictures, WrongInputIsRefusedWithAMessageAndNothingOnStandardOutput) {
  TempDir dir;
  // The wrong sizes here lie one byte off the right one, 1700 or 4096, so a check that is off by
  // one shows up.
  test::write_file(dir / "short.srf", std::string(1699, 'x'));
  test::write_file(dir / "long.srf", std::string(1701, 'x'));
  test::write_file(dir / "font.bin", std::string(4097, 'x'));
  // No file a or b exists in the folder, so the rows naming them also show that arguments are
  // counted before any file is opened. An input that is too long is reported by its limit, not its
  // size.
  struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {SRFTOPBM_PATH, {"short.srf"}, "srftopbm: short.srf: not an SRF bitmap: 1699 bytes, where exactly 1700 are expected\n"},
      {SRFTOPBM_PATH, {"long.srf"}, "srftopbm: long.srf: not an SRF bitmap: more than 1700 bytes, where exactly 1700 are expected\n"},
      {SRFTOPBM_PATH, {"missing.srf"}, "srftopbm: missing.srf: No such file or directory\n"},
      {SRFTOPBM_PATH, {"a", "b"}, "srftopbm: too many arguments (see --help)\n"},
      {SRFTOPBM_PATH, {"a", "--", "b"}, "srftopbm: too many arguments (see --help)\n"},
      {SRFTOPBM_PATH, {"--", "a", "b"}, "srftopbm: too many arguments (see --help)\n"},
      {FONTTOPBM_PATH, {"a", "--", "b"}, "fonttopbm: too many arguments (see --help)\n"},
      {SRFTOPBM_PATH, {"-x"}, "srftopbm: unknown option -x (see --help)\n"},
      {FONTTOPBM_PATH, {"font.bin"}, "fonttopbm: font.bin: not a glyph table: more than 4096 bytes, where exactly 4096 are expected\n"},
      {FONTTOPBM_PATH, {}, "fonttopbm: standard input: not a glyph table: 0 bytes, where exactly 4096 are expected\n"},
  };
  for (const auto& c : cases) {
    // No input is handed over, so the row without arguments meets an empty standard input and
    // reports 0 bytes.
    const test::Outcome outcome = run(c.program, dir, c.arguments);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.output, "") << c.message;
    EXPECT_EQ(outcome.errors, c.message);
  }
}

// A random SRF with the border clear, as bitcrop makes them: drawn from a
// random image by bitcrop itself.
std::string random_srf(const TempDir& dir, unsigned seed) {
  // Each call overwrites r.raw and r.srf, so one folder serves many seeds, but only the latest
  // pair remains in it.
  test::write_file(dir / "r.raw", random_bytes(64000, seed));
  // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in a void
  // function.
  EXPECT_EQ(run(BITCROP_PATH, dir, {"r"}).status, 0);
  return test::read_file(dir / "r.srf");
}

TEST(RoundTrips, SrfThroughAPictureComesBackByteForByte) {
  TempDir dir;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const std::string srf = random_srf(dir, seed);
    const test::Outcome picture = run(SRFTOPBM_PATH, dir, {}, srf);
    ASSERT_EQ(picture.status, 0);
    // A border pixel would be cleared on the way back and draw a warning, so this comparison
    // relies on bitcrop having left the border clear.
    const test::Outcome back = run(PBMTOSRF_PATH, dir, {}, picture.output);
    EXPECT_EQ(back.status, 0) << seed;
    EXPECT_EQ(back.output, srf) << seed;
    EXPECT_EQ(back.errors, "") << seed;
  }
}

TEST(RoundTrips, GlyphTableThroughASheetComesBackByteForByte) {
  TempDir dir;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    // A glyph table has no border that must stay clear, so random bytes serve directly as input
    // and every bit has to survive.
    const std::string glyphs = random_bytes(4096, seed);
    const test::Outcome sheet = run(FONTTOPBM_PATH, dir, {}, glyphs);
    ASSERT_EQ(sheet.status, 0);
    const test::Outcome back = run(PBMTOFONT_PATH, dir, {}, sheet.output);
    EXPECT_EQ(back.status, 0) << seed;
    EXPECT_EQ(back.output, glyphs) << seed;
  }
}

TEST(Pbmtosrf, SetsTheBitOfEachBlackPixelAndClearsTheBorderWithOneWarning) {
  TempDir dir;
  // Column 1, row 83 of the window is bit 86: byte 10, bit 6 (0x40).
  const test::Outcome inside = run(PBMTOSRF_PATH, dir, {}, plain_window({{1, 83}}));
  EXPECT_EQ(inside.status, 0);
  std::string expected(1700, '\0');
  // 86 is 10 * 8 + 6, and bit 6 counts from the least significant end: 1 << 6 is 0x40. That is the
  // reverse of a PBM byte, whose top bit comes first.
  expected[10] = 0x40;
  EXPECT_EQ(inside.output, expected);
  EXPECT_EQ(inside.errors, "");

  // Three pixels lie on the border, and the corner counts once though it is on both a row and a
  // column. The fourth, in the last interior row, must survive, so the output equals the one
  // above.
  const test::Outcome border = run(PBMTOSRF_PATH, dir, {}, plain_window({{0, 0}, {159, 40}, {70, 84}, {1, 83}}));
  EXPECT_EQ(border.status, 0);
  EXPECT_EQ(border.output, expected);
  EXPECT_EQ(border.errors,
            "pbmtosrf: cleared 3 set pixels on the window's outermost rows and columns, which an SRF never holds\n");
}

}  // namespace

namespace {

// The colour of the pixel at x, y of a P6 picture of 320 x 200.
std::array<int, 3> colour_at(const std::string& ppm, std::size_t x, std::size_t y) {
  // The header is 15 bytes and each pixel takes three, so pixel 1 of row 0 starts at 15 + 3 = 18.
  const std::size_t at = std::string("P6\n320 200\n255\n").size() + (y * 320 + x) * 3;
  // A picture too short for the pixel gives -1s, which no real colour equals, so a comparison with
  // a known colour fails instead of reading past the end.
  if (ppm.size() < at + 3) return {-1, -1, -1};
  return {static_cast<unsigned char>(ppm[at]), static_cast<unsigned char>(ppm[at + 1]),
          static_cast<unsigned char>(ppm[at + 2])};
}

}  // namespace

// The whole screen in its colours: each byte the VGA's default colour (a few
// well-known ones here; the DOS stage holds all 256 to a BIOS's), 6-bit
// values widened by repeating their top bits; the rest of a longer file left
// alone, as bitcrop leaves it.
TEST(ScreenColours, EachByteIsItsVgaColour) {
  TempDir dir;
  std::string screen(64000, '\0');
  // Byte value n sits at column n of the top row, so a colour can be looked up below by its byte
  // value as x.
  for (std::size_t n = 0; n < 256; ++n) screen[n] = static_cast<char>(n);
  test::write_file(dir / "s.raw", screen + "anything after the screen");
  const test::Outcome picture = test::run(SCREENTOPPM_PATH, dir, {"s.raw"});
  ASSERT_EQ(picture.status, 0) << picture.errors;
  EXPECT_EQ(picture.output.size(), 15u + 192000u);
  EXPECT_EQ(picture.output.substr(0, 15), "P6\n320 200\n255\n");
  // A 6-bit value v widens to v * 4 + v / 16: 42 gives 168 + 2 = 170, 5 gives 20 and 63 gives 255.
  const struct {
    std::size_t byte;
    std::array<int, 3> rgb;
  } known[] = {
      {0, {0, 0, 0}},        {1, {0, 0, 170}},      {6, {170, 85, 0}},   {7, {170, 170, 170}}, {8, {85, 85, 85}},
      {15, {255, 255, 255}}, {17, {20, 20, 20}},    {31, {255, 255, 255}}, {32, {0, 0, 255}},  {36, {255, 0, 255}},
      {40, {255, 0, 0}},     {44, {255, 255, 0}},   {48, {0, 255, 0}},   {52, {0, 255, 255}},  {56, {125, 125, 255}},
      {104, {0, 0, 113}},    {176, {0, 0, 65}},     {247, {44, 48, 65}}, {248, {0, 0, 0}},     {255, {0, 0, 0}},
  };
  for (const auto& k : known) EXPECT_EQ(colour_at(picture.output, k.byte, 0), k.rgb) << "byte " << k.byte;
  // This input lacks the trailing text, so equality also shows that the extra bytes had no effect.
  // EXPECT_EQ would print both pictures on a failure.
  EXPECT_TRUE(picture.output == test::run(SCREENTOPPM_PATH, dir, {}, screen).output);
}

// A palette of the user's: 6-bit values widened as the default's, 8-bit ones
// with --eight as they stand; one of the wrong size, a 6-bit value past 63,
// --eight without a palette and a short screen are refused, with nothing
// written.
TEST(ScreenColours, APaletteOfTheUsersAndWhatIsRefused) {
  TempDir dir;
  // Pixel 1 has colour 1 and all the others colour 2, so the first two pixels cover both palette
  // entries set below.
  std::string screen(64000, '\x02');
  screen[1] = '\x01';
  test::write_file(dir / "s.raw", screen);
  std::string six(768, '\0'), eight(768, '\0');
  // Colour n starts at byte 3 * n. Widened, 63, 32, 1 become 255, 128 + 2 = 130 and 4; colour 2
  // becomes 48, 192 + 3 = 195 and 204 + 3 = 207.
  six[3] = 63, six[4] = 32, six[5] = 1;     // colour 1
  six[6] = 12, six[7] = 48, six[8] = 51;    // colour 2
  // 254 is past the 6-bit range, so it can only come through unchanged if --eight takes effect;
  // the third value stays 0.
  eight[3] = '\xfe', eight[4] = 7;          // colour 1
  test::write_file(dir / "six.pal", six);
  test::write_file(dir / "eight.pal", eight);
  const test::Outcome from_six = test::run(SCREENTOPPM_PATH, dir, {"-p", "six.pal", "s.raw"});
  ASSERT_EQ(from_six.status, 0) << from_six.errors;
  EXPECT_EQ(colour_at(from_six.output, 1, 0), (std::array<int, 3>{255, 130, 4}));
  EXPECT_EQ(colour_at(from_six.output, 0, 0), (std::array<int, 3>{48, 195, 207}));
  const test::Outcome from_eight = test::run(SCREENTOPPM_PATH, dir, {"--palette=eight.pal", "--eight", "s.raw"});
  EXPECT_EQ(colour_at(from_eight.output, 1, 0), (std::array<int, 3>{254, 7, 0}));

  std::string high = six;
  // Byte 700 is 233 * 3 + 1, the green of colour 233, and 64 is the first value past the range.
  // The screen uses only colours 1 and 2, so the whole palette has to be checked, not just the
  // entries in use.
  high[700] = 64;
  test::write_file(dir / "high.pal", high);
  test::write_file(dir / "short.pal", six.substr(0, 767));
  // Adding the character '\0' makes 769 bytes; the string literal "\0" would add none.
  test::write_file(dir / "long.pal", six + '\0');
  // One byte below the minimum. A screen has no upper limit, unlike a palette, whose size must
  // match exactly.
  test::write_file(dir / "short.raw", screen.substr(0, 63999));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refused[] = {
      {{"-p", "short.pal", "s.raw"}, "screentoppm: short.pal: not a palette: 767 bytes, where exactly 768 are expected\n"},
      {{"-p", "long.pal", "s.raw"},
       "screentoppm: long.pal: not a palette: more than 768 bytes, where exactly 768 are expected\n"},
      {{"-p", "high.pal", "s.raw"},
       "screentoppm: high.pal: colour 233 has the value 64, past the 63 of a 6-bit palette (for one of 8 bits, give "
       "--eight)\n"},
      {{"-p", "none.pal", "s.raw"}, "screentoppm: none.pal: No such file or directory\n"},
      {{"--eight", "s.raw"}, "screentoppm: --eight says how the palette given with -p holds its colours (see --help)\n"},
      {{"short.raw"}, "screentoppm: short.raw: not a screen image: 63999 bytes, where at least 64000 are expected\n"},
      {{"-p"}, "screentoppm: -p needs a palette file (see --help)\n"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    const test::Outcome outcome = test::run(SCREENTOPPM_PATH, dir, r.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, r.message);
  }
}

// The palette is kept apart from the output as the screen is: standard
// output on it, under its name or a link's, is refused before anything is
// written, and the palette keeps every byte.
TEST(ScreenColours, APaletteIsNeverWrittenOver) {
  TempDir dir;
  test::write_file(dir / "s.raw", std::string(64000, '\x01'));
  const std::string palette(768, '\x07');
  test::write_file(dir / "p.pal", palette);
  // The link's target is relative, so it resolves within the link's own folder.
  ASSERT_EQ(::symlink("p.pal", (dir / "link.pal").c_str()), 0);
  // Neither >> nor 1<> empties the file on opening, so the palette is still whole when the tool
  // starts and any loss would be the tool's doing. A plain > would empty it first.
  for (const bool append : {true, false}) {
    for (const char* name : {"p.pal", "link.pal"}) {
      SCOPED_TRACE(std::string(name) + (append ? " >>" : " 1<>"));
      Launch launch;
      launch.arguments = {"-p", name, "s.raw"};
      launch.output_kind = test::Output::INTO;
      launch.output_into = "p.pal";
      launch.output_into_append = append;
      launch.output_into_read_write = !append;
      const test::Outcome outcome = test::run_tool(SCREENTOPPM_PATH, dir.path(), launch);
      EXPECT_EQ(outcome.status, 1);
      // The message gives the name as it was typed, so the link's row expects link.pal although
      // the output was opened as p.pal.
      EXPECT_EQ(outcome.errors, "screentoppm: " + std::string(name) + ": standard output is this input file; write elsewhere\n");
      EXPECT_TRUE(test::read_file(dir / "p.pal") == palette);
    }
  }
}

// --window outlines the window that bitcrop cuts on its own outermost
// pixels, each in the opposite of its colour, and changes nothing else.
TEST(ScreenColours, TheWindowIsOutlinedOnItsOutermostPixels) {
  TempDir dir;
  const std::string screen = test::random_bytes(64000, 23);
  test::write_file(dir / "s.raw", screen);
  const std::string plain = test::run(SCREENTOPPM_PATH, dir, {"s.raw"}).output;
  const std::string outlined = test::run(SCREENTOPPM_PATH, dir, {"--window", "s.raw"}).output;
  ASSERT_EQ(outlined.size(), plain.size());
  // Mismatches are counted, so a broken picture gives one failure rather than up to 64000.
  int wrong = 0;
  for (std::size_t y = 0; y < 200; ++y) {
    for (std::size_t x = 0; x < 320; ++x) {
      // The window spans columns 73 to 73 + 159 = 232 and rows 41 to 41 + 84 = 125. Its outline is
      // 2 * 160 + 2 * 83 = 486 pixels.
      const bool edge = x >= 73 && x <= 232 && y >= 41 && y <= 125 && (x == 73 || x == 232 || y == 41 || y == 125);
      std::array<int, 3> expected = colour_at(plain, x, y);
      if (edge) {
        // The opposite is taken channel by channel: 170, 85, 0 becomes 85, 170, 255. If both
        // pictures were empty, the -1s would become 256 here and still count as wrong.
        for (int& c : expected) c = 255 - c;
      }
      wrong += colour_at(outlined, x, y) != expected;
    }
  }
  EXPECT_EQ(wrong, 0);
}
