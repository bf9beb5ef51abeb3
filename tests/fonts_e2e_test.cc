// The font tools end to end, held against the real readers of each format:
// the console's, X's, fontconfig's, Pango's, FontForge's, fontTools' and the
// sanitizer browsers run.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/filter_support.h"
#include "tests/subprocess.h"

namespace {

using test::Launch;
using test::on_path;
using test::bdf_cells;
using test::plain_window;
using test::psf_table;
using test::random_bytes;
using test::run;
using test::TempDir;

// Chromium's flags for a browser of a test's own, as the picture tests'
// module has them.
std::string chromium_flags() {
  std::string flags;
  FILE* said = popen(("python3 " + std::string(SOURCE_DIR) + "/tests/pictures.py chromium-flags").c_str(), "r");
  if (said == nullptr) return flags;
  for (int c; (c = std::fgetc(said)) != EOF && c != '\n';) flags += static_cast<char>(c);
  pclose(said);
  return flags;
}

TEST(FontFormats, APsfFontReadsBackThroughTheKbdToolsWithTheSameGlyphs) {
  if (!on_path("psfxtable")) GTEST_SKIP() << "psfxtable (Debian's kbd) is not installed";
  TempDir dir;
  const std::string glyphs = random_bytes(4096, 11);
  // Without a code page, the font as it always was: no Unicode table.
  const test::Outcome plain = run(FONTTOPSF_PATH, dir, {"-c", "none"}, glyphs);
  ASSERT_EQ(plain.status, 0);
  EXPECT_TRUE(plain.output == std::string("\x36\x04\x00\x10", 4) + glyphs);
  const test::Outcome psf = run(FONTTOPSF_PATH, dir, {}, glyphs);
  ASSERT_EQ(psf.status, 0);
  EXPECT_EQ(psf.output.substr(0, 4), std::string("\x36\x04\x02\x10", 4));
  EXPECT_EQ(psf_table(psf.output).size(), 256u) << "a table that ends where the file ends";
  test::write_file(dir / "f.psf", psf.output);
  // The table maps every position to its character, as kbd reads it.
  for (const auto& [page, at_0x80] : {std::pair<const char*, const char*>{"437", "U+00c7"}, {"866", "U+0410"}}) {
    SCOPED_TRACE(page);
    test::write_file(dir / "p.psf", run(FONTTOPSF_PATH, dir, {"--codepage", page}, glyphs).output);
    ASSERT_EQ(std::system(("psfxtable -i " + dir / "p.psf" + " -ot " + dir / "table.txt").c_str()), 0);
    const std::string table = test::read_file(dir / "table.txt");
    std::size_t positions = 0;
    for (std::size_t at = table.find("\n0x"); at != std::string::npos; at = table.find("\n0x", at + 1)) ++positions;
    EXPECT_EQ(positions, 256u);
    EXPECT_NE(table.find("0x001\tU+263a\n"), std::string::npos) << "the smiling face DOS showed at 1";
    EXPECT_NE(table.find("0x07f\tU+2302\n"), std::string::npos) << "the house DOS showed at 127";
    EXPECT_NE(table.find(std::string("0x080\t") + at_0x80 + "\n"), std::string::npos);
  }
  // psfxtable parses the font and writes it again, adding a Unicode table.
  ASSERT_EQ(std::system(("psfxtable -i " + dir / "f.psf" + " -o " + dir / "back.psf").c_str()), 0);
  const std::string back = test::read_file(dir / "back.psf");
  ASSERT_GE(back.size(), 4u + 4096u);
  EXPECT_EQ(back.substr(0, 2), "\x36\x04");
  EXPECT_EQ(back.substr(4, 4096), glyphs);
}

TEST(FontFormats, ABdfFontReadsBackThroughBdftopcfWithTheSameGlyphs) {
  if (!on_path("bdftopcf") || !on_path("pcf2bdf")) GTEST_SKIP() << "bdftopcf or pcf2bdf is not installed";
  TempDir dir;
  const std::string glyphs = random_bytes(4096, 13);
  test::write_file(dir / "thin.bin", glyphs);
  // Kept at their positions, as the glyph table holds them.
  const test::Outcome bdf = run(FONTTOBDF_PATH, dir, {"-c", "none", "thin.bin"});
  ASSERT_EQ(bdf.status, 0);
  EXPECT_NE(bdf.output.find("\nFONT -misc-thin-medium-r-normal--16-160-72-72-c-80-misc-fontspecific\n"),
            std::string::npos);
  test::write_file(dir / "thin.bdf", bdf.output);
  ASSERT_EQ(std::system(("bdftopcf -o " + dir / "thin.pcf" + " " + dir / "thin.bdf").c_str()), 0);
  ASSERT_EQ(std::system(("pcf2bdf -o " + dir / "back.bdf" + " " + dir / "thin.pcf").c_str()), 0);
  const std::string back = test::read_file(dir / "back.bdf");
  EXPECT_NE(back.find("FONT_ASCENT 12"), std::string::npos);
  EXPECT_NE(back.find("FONT_DESCENT 4"), std::string::npos);
  const std::map<int, std::string> cells = bdf_cells(back);
  ASSERT_EQ(cells.size(), 256u);
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(cells.at(n), glyphs.substr(static_cast<std::size_t>(n) * 16, 16)) << "glyph " << n;
  }
  // Under the code page, each glyph stands at its character.
  const std::map<int, std::string> characters = bdf_cells(run(FONTTOBDF_PATH, dir, {"thin.bin"}).output);
  ASSERT_EQ(characters.size(), 256u);
  EXPECT_EQ(characters.at(0x263A), glyphs.substr(1 * 16, 16));
  EXPECT_EQ(characters.at(0x2591), glyphs.substr(0xB0 * 16, 16));
  EXPECT_EQ(characters.at('A'), glyphs.substr('A' * 16, 16));
}

TEST(FontFormats, ABdfFontIsNamedByTheOptionOrElseByTheFileAndNeverBreaksALine) {
  TempDir dir;
  const std::string glyphs = random_bytes(4096, 17);
  test::write_file(dir / "my font.v2.bin", glyphs);
  ::mkdir((dir / "sub.d").c_str(), 0777);
  test::write_file(dir / "sub.d/my font.v2.bin", glyphs);
  struct {
    std::vector<std::string> arguments;
    std::string input;
    const char* font_line;
  } cases[] = {
      // A dash would end the XLFD name's field.
      {{"-n", "Thin-8x16", "my font.v2.bin"}, "", "\nFONT -misc-Thin_8x16-medium-"},
      {{"--name=Thin", "my font.v2.bin"}, "", "\nFONT -misc-Thin-medium-"},
      {{"my font.v2.bin"}, "", "\nFONT -misc-my_font.v2-medium-"},
      {{}, glyphs, "\nFONT -misc-font-medium-"},
      // Only the last part of a name with folders.
      {{"sub.d/my font.v2.bin"}, "", "\nFONT -misc-my_font.v2-medium-"},
  };
  for (const auto& c : cases) {
    const test::Outcome outcome = run(FONTTOBDF_PATH, dir, c.arguments, c.input);
    EXPECT_EQ(outcome.status, 0) << c.font_line;
    EXPECT_NE(outcome.output.find(c.font_line), std::string::npos) << c.font_line;
  }
  const test::Outcome broken = run(FONTTOBDF_PATH, dir, {"--name=a\nENDFONT", "my font.v2.bin"});
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.output, "");
  EXPECT_EQ(broken.errors, "fonttobdf: a font name is printable ASCII without blanks (see --help)\n");
  // Given, a name must be one: an empty one or one longer than X allows for
  // a field of a font name is refused, not dropped or passed on.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-n", ""}, {"--name="}, {"-n", std::string(201, 'n')}}) {
    std::vector<std::string> with_file = arguments;
    with_file.push_back("my font.v2.bin");
    const test::Outcome refused = run(FONTTOBDF_PATH, dir, with_file);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(refused.errors, "fonttobdf: a font name is 1 to 200 characters (see --help)\n");
  }
  EXPECT_EQ(run(FONTTOBDF_PATH, dir, {"-n", std::string(200, 'n'), "my font.v2.bin"}).status, 0);
}

// The header as written, line by line: readers that recompute the bounding
// box from the glyphs would hide a wrong one, such as an offset of +4.
TEST(FontFormats, ABdfFontsHeaderAndFirstGlyphAreAsWritten) {
  TempDir dir;
  std::string glyphs(4096, '\0');
  for (std::size_t row = 0; row < 16; ++row) glyphs[row] = static_cast<char>(row * 17);
  test::write_file(dir / "thin.bin", glyphs);
  const test::Outcome outcome = run(FONTTOBDF_PATH, dir, {"thin.bin"});
  ASSERT_EQ(outcome.status, 0);
  // SIZE, SWIDTH and PIXEL_SIZE agree at 72 dots per inch: 16 pixels are 16
  // points, and 8 of them 500 thousandths of it.
  const std::string head =
      "STARTFONT 2.1\nFONT -misc-thin-medium-r-normal--16-160-72-72-c-80-iso10646-1\nSIZE 16 72 72\n"
      "FONTBOUNDINGBOX 8 16 0 -4\nSTARTPROPERTIES 17\nFOUNDRY \"misc\"\nFAMILY_NAME \"thin\"\n"
      "WEIGHT_NAME \"medium\"\nSLANT \"r\"\nSETWIDTH_NAME \"normal\"\nADD_STYLE_NAME \"\"\nPIXEL_SIZE 16\n"
      "POINT_SIZE 160\nRESOLUTION_X 72\nRESOLUTION_Y 72\nSPACING \"C\"\nAVERAGE_WIDTH 80\n"
      "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nFONT_ASCENT 12\nFONT_DESCENT 4\nDEFAULT_CHAR 0\n"
      "ENDPROPERTIES\nCHARS 256\n"
      "STARTCHAR uni0000\nENCODING 0\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n"
      "00\n11\n22\n33\n44\n55\n66\n77\n88\n99\nAA\nBB\nCC\nDD\nEE\nFF\nENDCHAR\nSTARTCHAR uni263A\nENCODING 9786\n";
  EXPECT_EQ(outcome.output.substr(0, head.size()), head);
}

// The tables of the code pages against another source, glibc's iconv, for
// every position that is a character of the code page itself (0x20 to 0xFE
// but 0x7F): the tables are read back through the PSF that carries them.
TEST(CodePages, EveryPositionHoldsTheCharacterThatIconvGivesIt) {
  if (!on_path("iconv") || !on_path("psfxtable")) GTEST_SKIP() << "iconv or psfxtable (Debian's kbd) is not installed";
  TempDir dir;
  std::string bytes;
  for (int c = 0x20; c <= 0xFE; ++c) {
    if (c != 0x7F) bytes += static_cast<char>(c);
  }
  test::write_file(dir / "bytes", bytes);
  test::write_file(dir / "g.bin", random_bytes(4096, 23));
  for (const auto& [page, iconv_name] : {std::pair<std::string, std::string>{"437", "IBM437"}, {"850", "IBM850"},
                                         {"852", "IBM852"}, {"860", "IBM860"}, {"863", "IBM863"},
                                         {"865", "IBM865"}, {"866", "CP866"}}) {
    SCOPED_TRACE(page);
    ASSERT_EQ(std::system(("iconv -f " + iconv_name + " -t UTF-32LE " + dir / "bytes" + " > " + dir / "utf32").c_str()), 0);
    const std::string utf32 = test::read_file(dir / "utf32");
    ASSERT_EQ(utf32.size(), bytes.size() * 4);
    test::write_file(dir / "f.psf", run(FONTTOPSF_PATH, dir, {"-c", page, "g.bin"}).output);
    ASSERT_EQ(std::system(("psfxtable -i " + dir / "f.psf" + " -ot " + dir / "table.txt").c_str()), 0);
    const std::string table = test::read_file(dir / "table.txt");
    // Every character once: a font maps each to one glyph. Where a picture
    // is also one of the code page's characters (¶ and § in 850, 852, 863),
    // the code page's position keeps it.
    std::set<std::string> characters;
    std::size_t entries = 0;
    for (std::size_t at = table.find("\tU+"); at != std::string::npos; at = table.find("\tU+", at + 1), ++entries) {
      characters.insert(table.substr(at + 1, table.find('\n', at) - at - 1));
    }
    EXPECT_EQ(characters.size(), entries);
    EXPECT_GE(entries, 254u);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      unsigned character = 0;
      for (int b = 3; b >= 0; --b) character = character << 8 | static_cast<unsigned char>(utf32[k * 4 + b]);
      // The code page's character first, any other form of it after.
      char entry[32];
      std::snprintf(entry, sizeof entry, "\n0x%03x\tU+%04x", static_cast<unsigned char>(bytes[k]), character);
      const std::size_t at = table.find(entry);
      EXPECT_TRUE(at != std::string::npos && std::string_view("\n ").find(table[at + std::strlen(entry)]) !=
                                                  std::string_view::npos)
          << "position " << std::hex << (bytes[k] & 0xFF);
    }
  }
}

// Text that writes a character in another form still finds its glyph on the
// console: the Unicode table lists the usual other forms after the code
// page's character, unless the code page holds that form itself, and no
// character leads to two glyphs.
TEST(FontFormats, APsfFontsTableListsTheOtherFormsOfItsCharacters) {
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 67));
  const struct {
    const char* page;
    unsigned position;
    std::vector<char32_t> listed;
  } cases[] = {
      {"437", 0xE1, {0x00DF, 0x03B2}},  // ß, also β
      {"437", 0xE6, {0x00B5, 0x03BC}},  // µ, also μ
      {"437", 0xEA, {0x03A9, 0x2126}},  // Ω, also the Ohm sign
      {"437", 0x8F, {0x00C5, 0x212B}},  // Å, also the Angstrom sign
      {"437", 0xE4, {0x03A3, 0x2211}},  // Σ, also the summation sign
      {"437", 0x10, {0x25BA, 0x25B6}},  // ►, also ▶
      {"437", 0x11, {0x25C4, 0x25C0}},  // ◄, also ◀
      {"437", 0x41, {0x0041}},
      {"850", 0xE1, {0x00DF, 0x03B2}},
      {"852", 0xE1, {0x00DF, 0x03B2}},
      {"866", 0xF9, {0x2219, 0x22C5}},  // ∙, also the dot operator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " position " + std::to_string(c.position));
    const auto table = psf_table(run(FONTTOPSF_PATH, dir, {"-c", c.page, "g.bin"}).output);
    ASSERT_EQ(table.size(), 256u);
    EXPECT_EQ(table[c.position], c.listed);
  }
  for (const char* page : {"437", "850", "852", "860", "863", "865", "866"}) {
    SCOPED_TRACE(page);
    std::set<char32_t> seen;
    for (const auto& listed : psf_table(run(FONTTOPSF_PATH, dir, {"-c", page, "g.bin"}).output)) {
      for (const char32_t c : listed) EXPECT_TRUE(seen.insert(c).second) << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_GE(seen.size(), 254u);
  }
}

// fontconfig (what GTK and Qt applications find fonts through) takes the
// BDF and its PCF, and lists the code page's characters; Debian's bdf2psf
// makes a console font of it.
TEST(FontFormats, FontconfigAndBdf2psfTakeTheBdf) {
  TempDir dir;
  test::write_file(dir / "thin.bin", random_bytes(4096, 29));
  test::write_file(dir / "thin.bdf", run(FONTTOBDF_PATH, dir, {"thin.bin"}).output);
  if (on_path("fc-query") && on_path("bdftopcf")) {
    ASSERT_EQ(std::system(("bdftopcf -o " + dir / "thin.pcf" + " " + dir / "thin.bdf").c_str()), 0);
    for (const char* font : {"thin.bdf", "thin.pcf"}) {
      SCOPED_TRACE(font);
      ASSERT_EQ(std::system(("fc-query --format='%{family}|%{foundry}|%{charset}\n' " + dir / font + " > " +
                             dir / "q.txt")
                                .c_str()),
                0);
      const std::string query = test::read_file(dir / "q.txt");
      // The family is the font's name; some fontconfig and FreeType versions
      // put the foundry before it for a PCF. The foundry is the BDF's.
      EXPECT_TRUE(query.rfind("thin|misc|", 0) == 0 || query.rfind("misc thin|misc|", 0) == 0) << query;
      // ASCII, the smiling face, the shades and the house, among the rest.
      for (const char* range : {" 20-7e ", " 263a-263c ", " 2590-2593 ", " 2302 "}) {
        EXPECT_NE(query.find(range), std::string::npos) << range << " in " << query;
      }
    }
  } else {
    ADD_FAILURE() << "fc-query (fontconfig) or bdftopcf is not installed; scripts/deps.sh installs them";
  }
  if (on_path("bdf2psf")) {
    const std::string sets = "/usr/share/bdf2psf/ascii.set+/usr/share/bdf2psf/linux.set";
    ASSERT_EQ(std::system(("bdf2psf --fb " + dir / "thin.bdf" + " /usr/share/bdf2psf/standard.equivalents " + sets +
                           " 256 " + dir / "thin.psf")
                              .c_str()),
              0);
    EXPECT_GT(test::read_file(dir / "thin.psf").size(), 4096u);
  } else {
    ADD_FAILURE() << "bdf2psf is not installed; scripts/deps.sh installs it";
  }
}

// A converted font says whose it is, in every format that carries a notice:
// the BDF's COPYRIGHT property (a quote in it doubled), the OpenType fonts'
// name record 0; the console font carries none, and refuses the option.
TEST(FontFormats, TheCopyrightNoticeGoesIntoEveryFormatThatCarriesOne) {
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 61));
  const std::string notice = "(c) 1993 \"VKO\"";
  const std::string bdf = run(FONTTOBDF_PATH, dir, {"--copyright=" + notice, "g.bin"}).output;
  EXPECT_NE(bdf.find("\nSTARTPROPERTIES 18\n"), std::string::npos);
  EXPECT_NE(bdf.find("\nCOPYRIGHT \"(c) 1993 \"\"VKO\"\"\"\n"), std::string::npos) << bdf.substr(0, 600);
  EXPECT_EQ(run(FONTTOBDF_PATH, dir, {"g.bin"}).output.find("COPYRIGHT"), std::string::npos);
  if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0) {
    for (const char* tool : {FONTTOOTB_PATH, FONTTOTTF_PATH}) {
      SCOPED_TRACE(tool);
      test::write_file(dir / "f.font", run(tool, dir, {"--copyright", notice, "g.bin"}).output);
      ASSERT_EQ(std::system(("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; "
                             "print(TTFont('" + dir / "f.font" + "')['name'].getDebugName(0))\" > " + dir / "said.txt")
                                .c_str()),
                0);
      EXPECT_EQ(test::read_file(dir / "said.txt"), notice + "\n");
    }
  } else {
    ADD_FAILURE() << "fontTools (python3-fonttools) is not installed; scripts/deps.sh installs it";
  }
  const test::Outcome bad = run(FONTTOTTF_PATH, dir, {"--copyright=\xc2\xa9 1993\n", "g.bin"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.output, "");
  EXPECT_EQ(bad.errors, "fonttottf: a copyright notice is 1 to 1000 characters of printable ASCII, such as "
                        "(c) 1993 Name (see --help)\n");
  EXPECT_EQ(run(FONTTOPSF_PATH, dir, {"--copyright=x", "g.bin"}).status, 1);
}

// The font options in every spelling that getopt_long takes: the same font
// each time, and not the one without them.
TEST(FontFormats, TheFontOptionsTakeEverySpellingOfTheirValue) {
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 59));
  const std::string wanted = run(FONTTOBDF_PATH, dir, {"-c", "850", "-n", "Thin", "g.bin"}).output;
  ASSERT_NE(wanted.find("\nFONT -misc-Thin-"), std::string::npos);
  EXPECT_NE(run(FONTTOBDF_PATH, dir, {"g.bin"}).output, wanted);
  const std::vector<std::vector<std::string>> spellings = {
      {"-c850", "-nThin", "g.bin"},
      {"--codepage=850", "--name=Thin", "g.bin"},
      {"--codepage", "850", "--name", "Thin", "g.bin"},
      {"g.bin", "-c", "850", "--name", "Thin"},
      {"-c", "437", "-c", "850", "-n", "Thin", "g.bin"},
  };
  for (const auto& arguments : spellings) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    const test::Outcome outcome = run(FONTTOBDF_PATH, dir, arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(outcome.output == wanted);
  }
  EXPECT_TRUE(run(FONTTOPSF_PATH, dir, {"--codepage", "850", "g.bin"}).output ==
              run(FONTTOPSF_PATH, dir, {"-c850", "g.bin"}).output);
  const test::Outcome short_of_it = run(FONTTOPSF_PATH, dir, {"--codepag", "850", "g.bin"});
  EXPECT_EQ(short_of_it.status, 0) << "an unambiguous abbreviation, as getopt_long takes it";
  EXPECT_EQ(run(FONTTOPSF_PATH, dir, {"-n", "Thin", "g.bin"}).errors, "fonttopsf: unknown option -n (see --help)\n");
}

TEST(FontFormats, AnUnknownCodePageIsRefused) {
  TempDir dir;
  for (const char* program : {FONTTOPSF_PATH, FONTTOBDF_PATH, FONTTOOTB_PATH}) {
    const test::Outcome outcome = run(program, dir, {"-c", "1252"}, random_bytes(4096, 31));
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, name + ": unknown code page 1252: one of 437, 850, 852, 860, 863, 865, 866, or none (see --help)\n");
  }
}

// The code page 437's characters in position order as UTF-8, 16 to a line,
// taken from the Unicode table that fonttopsf writes; U+0000 becomes U+263A.
std::string read_file_of_psf_table(const TempDir& dir) {
  return test::psf_table_text(run(FONTTOPSF_PATH, dir, {"g.bin"}).output);
}

// The glyph table as Pango draws the code page 437's characters in the font
// family found in fonts, 16 to a line, read back from the picture with
// pbmtofont: the picture is the glyph sheet itself when every glyph is drawn
// as it is, 8 pixels apart on rows of 16. Empty when it is not such a sheet.
std::string drawn_by_pango(const TempDir& dir, const std::string& family, const std::string& fonts) {
  test::write_file(dir / "text.txt", read_file_of_psf_table(dir));
  test::write_file(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts + "</dir><cachedir>" +
                                           dir / "cache" + "</cachedir></fontconfig>\n");
  const std::string draw = "FONTCONFIG_FILE=" + dir / "fonts.conf" + " pango-view --font='" + family +
                           " 16px' --antialias=none --hinting=full --margin=0 --dpi=72 "
                           "--background=white --foreground=black -q -o " +
                           dir / "out.png" + " " + dir / "text.txt";
  EXPECT_EQ(std::system(draw.c_str()), 0);
  EXPECT_EQ(std::system(("pngtopnm " + dir / "out.png" + " | ppmtopgm | pamthreshold -simple -threshold=0.5 2>/dev/null"
                         " | pamtopnm > " + dir / "out.pbm")
                            .c_str()),
            0);
  const test::Outcome back = run(PBMTOFONT_PATH, dir, {"out.pbm"});
  EXPECT_EQ(back.status, 0) << back.errors;
  return back.output;
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

std::uint32_t sfnt_sum(const std::string& bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::string word = bytes.substr(i, 4);
    word.resize(4, '\0');
    sum += big_endian(word, 0, 4);
  }
  return sum;
}

// The container as readers check it: the directory's binary-search fields
// for its count, the tables sorted by tag, 4-byte aligned, inside the file
// and apart, each table's checksum (head's taken with its adjustment at 0),
// and the whole font summing to 0xB1B0AFBA through that adjustment.
TEST(FontFormats, AnOpenTypeFontsDirectoryAndChecksumsAreRight) {
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 41));
  for (const char* page : {"437", "866", "none"}) {
    SCOPED_TRACE(page);
    const std::string font = run(FONTTOOTB_PATH, dir, {"-c", page, "g.bin"}).output;
    ASSERT_GE(font.size(), 12u);
    const std::uint32_t count = big_endian(font, 4, 2);
    std::uint32_t power = 1, log = 0;
    while (power * 2 <= count) power *= 2, ++log;
    EXPECT_EQ(big_endian(font, 6, 2), power * 16);
    EXPECT_EQ(big_endian(font, 8, 2), log);
    EXPECT_EQ(big_endian(font, 10, 2), count * 16 - power * 16);
    std::string previous;
    std::uint32_t end_of_last = 12 + 16 * count;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t record = 12 + 16 * i;
      const std::string tag = font.substr(record, 4);
      SCOPED_TRACE(tag);
      EXPECT_LT(previous, tag);
      previous = tag;
      const std::uint32_t offset = big_endian(font, record + 8, 4), length = big_endian(font, record + 12, 4);
      EXPECT_EQ(offset % 4, 0u);
      EXPECT_GE(offset, end_of_last);
      ASSERT_LE(offset + length, font.size());
      end_of_last = offset + length;
      std::string table = font.substr(offset, length);
      if (tag == "head") table.replace(8, 4, 4, '\0');
      EXPECT_EQ(big_endian(font, record + 4, 4), sfnt_sum(table));
    }
    EXPECT_EQ(sfnt_sum(font), 0xB1B0AFBAu);
  }
}

// What the font says of itself, as fontTools reads it: every table reads; a
// monospaced PANOSE; the code page used in ulCodePageRange; ulUnicodeRange
// as fontTools computes it from the character map; the dates from
// SOURCE_DATE_EPOCH; a PostScript name of printable ASCII without the
// characters PostScript reserves.
TEST(FontFormats, AnOpenTypeFontSaysWhatItHoldsAsFontToolsReadsIt) {
  if (!on_path("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) {
    ADD_FAILURE() << "fontTools (python3-fonttools) is not installed; scripts/deps.sh installs it";
    return;
  }
  TempDir dir;
  test::write_file(dir / "dos (1).bin", random_bytes(4096, 43));
  test::write_file(dir / "check.py", R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
for tag in font.keys():
    font[tag]
os2 = font['OS/2']
ranges = (os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3, os2.ulUnicodeRange4)
os2.recalcUnicodeRanges(font)
computed = (os2.ulUnicodeRange1, os2.ulUnicodeRange2, os2.ulUnicodeRange3, os2.ulUnicodeRange4)
pages = [bit for bit in range(64) if ((os2.ulCodePageRange2 << 32 | os2.ulCodePageRange1) >> bit) & 1]
print(os2.panose.bProportion, font['post'].isFixedPitch, pages, ranges == computed and ranges != (0, 0, 0, 0),
      font['head'].created, font['head'].modified, font['name'].getDebugName(6))
)");
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"dos (1).bin"}, "9 1 [63] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "850", "dos (1).bin"}, "9 1 [62] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "852", "dos (1).bin"}, "9 1 [58] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "860", "dos (1).bin"}, "9 1 [55] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "863", "dos (1).bin"}, "9 1 [52] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "865", "dos (1).bin"}, "9 1 [50] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "866", "dos (1).bin"}, "9 1 [49] True 2082844801 2082844801 dos_1-Regular"},
      {{"-c", "none", "dos (1).bin"}, "9 1 [31] True 2082844801 2082844801 dos_1-Regular"},
      {{"-n", "dos/100%[x]", "dos (1).bin"}, "9 1 [63] True 2082844801 2082844801 dos100x-Regular"},
      {{"-n", std::string(80, 'L'), "dos (1).bin"},
       "9 1 [63] True 2082844801 2082844801 " + std::string(55, 'L') + "-Regular"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    Launch launch;
    launch.arguments = {"SOURCE_DATE_EPOCH=1", FONTTOOTB_PATH};
    launch.arguments.insert(launch.arguments.end(), c.arguments.begin(), c.arguments.end());
    test::write_file(dir / "f.otb", test::run_tool("/usr/bin/env", dir.path(), launch).output);
    ASSERT_EQ(std::system(("/usr/bin/python3 " + dir / "check.py" + " " + dir / "f.otb" + " > " + dir / "said.txt")
                              .c_str()),
              0);
    EXPECT_EQ(test::read_file(dir / "said.txt"), c.said + "\n");
  }
}

// The OpenType bitmap font as desktop applications meet it: fontconfig lists
// it as a 16-pixel monospaced bitmap font with the code page's characters,
// and Pango (what GTK applications draw text with) draws every character of
// the code page as its glyph, pixel for pixel, 8 pixels apart on rows of 16:
// drawn 16 to a line, the picture is the glyph sheet itself, so pbmtofont
// reads the glyph table back from it.
TEST(FontFormats, AnOpenTypeBitmapFontIsListedAndDrawnPixelForPixel) {
  for (const char* reader : {"fc-query", "pango-view", "pngtopnm", "ppmtopgm", "pamthreshold", "pamtopnm"}) {
    if (!on_path(reader)) GTEST_SKIP() << reader << " is not installed (fontconfig, pango1.0-tools, netpbm)";
  }
  TempDir dir;
  // Glyph 0 stands at U+0000, which no text can hold: it is drawn as glyph 1.
  std::string glyphs = random_bytes(4096, 37);
  glyphs.replace(0, 16, glyphs.substr(16, 16));
  test::write_file(dir / "g.bin", glyphs);
  ::mkdir((dir / "fonts").c_str(), 0755);
  test::write_file(dir / "fonts/dosfont.otb", run(FONTTOOTB_PATH, dir, {"-n", "dosfont", "g.bin"}).output);
  ASSERT_EQ(std::system(("fc-query --format='%{family}|%{pixelsize}|%{outline}|%{spacing}|%{charset}\\n' " +
                         dir / "fonts/dosfont.otb" + " > " + dir / "q.txt")
                            .c_str()),
            0);
  const std::string query = test::read_file(dir / "q.txt");
  EXPECT_EQ(query.rfind("dosfont|16,32,48|False|100|", 0), 0u) << query;
  const std::string charset = " " + query.substr(query.rfind('|') + 1, query.find('\n') - query.rfind('|') - 1) + " ";
  for (const char* range : {" 20-7e ", " 263a-263c ", " 2590-2593 ", " 2302 "}) {
    EXPECT_NE(charset.find(range), std::string::npos) << range << " in " << query;
  }

  const std::string back = drawn_by_pango(dir, "dosfont", dir / "fonts");
  ASSERT_EQ(back.size(), 4096u);
  for (std::size_t n = 0; n < 256; ++n) {
    EXPECT_EQ(back.substr(n * 16, 16), glyphs.substr(n * 16, 16)) << "position " << n;
  }

  // Where a desktop asks for 12, 24 and 36 points at 96 dots per inch, with
  // antialiasing, the font has a strike of its own: every screen pixel is
  // its font pixel's, none grey.
  for (const int points : {12, 24, 36}) {
    SCOPED_TRACE(std::to_string(points) + " points");
    const int scale = points / 12;
    const std::string draw = "FONTCONFIG_FILE=" + dir / "fonts.conf" + " pango-view --font='dosfont " +
                             std::to_string(points) + "' --antialias=gray --margin=0 --dpi=96 " +
                             "--background=white --foreground=black -q -o " + dir / "out.png" + " " + dir / "text.txt";
    ASSERT_EQ(std::system(draw.c_str()), 0);
    ASSERT_EQ(std::system(("pngtopnm " + dir / "out.png" + " | ppmtopgm > " + dir / "out.pgm").c_str()), 0);
    EXPECT_TRUE(test::drawing_holds(test::read_file(dir / "out.pgm"), glyphs, scale));
  }
}

// The TrueType font as a stock desktop meets it, with no configuration of
// the test's own: installed in a user's font folder, fontconfig lists it as
// a scalable monospaced font, and Pango draws it with antialiasing on at 16
// and at 32 pixels with no grey pixel and every glyph as its pixels.
TEST(FontFormats, ATrueTypeFontIsListedByTheStockFontconfigAndDrawnSharpAt16And32Pixels) {
  for (const char* reader : {"fc-list", "pango-view", "pngtopnm", "ppmtopgm"}) {
    if (!on_path(reader)) GTEST_SKIP() << reader << " is not installed (fontconfig, pango1.0-tools, netpbm)";
  }
  TempDir dir;
  std::string glyphs = random_bytes(4096, 47);
  glyphs.replace(0, 16, glyphs.substr(16, 16));  // U+0000 is drawn as glyph 1
  test::write_file(dir / "g.bin", glyphs);
  const std::string fonts = dir / "home/.local/share/fonts";
  ASSERT_EQ(std::system(("mkdir -p " + fonts).c_str()), 0);
  test::write_file(fonts + "/dosfont.ttf", run(FONTTOTTF_PATH, dir, {"-n", "dosfont", "g.bin"}).output);
  const std::string user = "env -u FONTCONFIG_FILE -u FONTCONFIG_PATH -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" +
                           dir / "home" + " XDG_CACHE_HOME=" + dir / "home/.cache ";
  ASSERT_EQ(std::system((user + "fc-list --format='%{family}|%{outline}|%{scalable}|%{spacing}\\n' > " +
                         dir / "listed.txt")
                            .c_str()),
            0);
  EXPECT_NE(("\n" + test::read_file(dir / "listed.txt")).find("\ndosfont|True|True|100\n"), std::string::npos)
      << test::read_file(dir / "listed.txt");

  test::write_file(dir / "text.txt", read_file_of_psf_table(dir));
  for (const int size : {16, 32}) {
    SCOPED_TRACE(std::to_string(size) + " pixels");
    const int scale = size / 16;
    const std::string draw = user + "pango-view --font='dosfont " + std::to_string(size) +
                             "px' --antialias=gray --margin=0 --dpi=72 --background=white --foreground=black -q -o " +
                             dir / "out.png" + " " + dir / "text.txt";
    ASSERT_EQ(std::system(draw.c_str()), 0);
    ASSERT_EQ(std::system(("pngtopnm " + dir / "out.png" + " | ppmtopgm > " + dir / "out.pgm").c_str()), 0);
    EXPECT_TRUE(test::drawing_holds(test::read_file(dir / "out.pgm"), glyphs, scale));
  }
}

// A stock Debian desktop leaves out fonts of bitmaps only; the rule that the
// manual page gives to copy lets the OpenType bitmap font through.
TEST(FontFormats, TheAcceptRuleLetsTheBitmapFontThroughTheStockFontconfig) {
  if (!on_path("fc-list")) GTEST_SKIP() << "fc-list (fontconfig) is not installed";
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 71));
  ASSERT_EQ(std::system(("mkdir -p " + dir / "home/.local/share/fonts " + dir / "home/.config/fontconfig/conf.d").c_str()),
            0);
  test::write_file(dir / "home/.local/share/fonts/dosfont.otb", run(FONTTOOTB_PATH, dir, {"-n", "dosfont", "g.bin"}).output);
  const std::string list = "env -u FONTCONFIG_FILE -u FONTCONFIG_PATH -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" +
                           dir / "home" + " XDG_CACHE_HOME=" + dir / "home/.cache fc-list : family > " +
                           dir / "listed.txt";
  ASSERT_EQ(std::system(list.c_str()), 0);
  const bool refused = test::read_file(dir / "listed.txt").find("dosfont") == std::string::npos;
  // Debian 12 calls its rule 70-no-bitmaps.conf, Debian 13
  // 70-no-bitmaps-except-emoji.conf.
  bool stock_refuses = false;
  std::error_code unreadable;
  for (const auto& entry : std::filesystem::directory_iterator("/etc/fonts/conf.d", unreadable)) {
    stock_refuses = stock_refuses || entry.path().filename().string().rfind("70-no-bitmaps", 0) == 0;
  }
  EXPECT_EQ(refused, stock_refuses);
  test::write_file(dir / "home/.config/fontconfig/conf.d/50-accept-dosfont.conf",
                   test::read_file(SOURCE_DIR "/packaging/50-accept-dosfont.conf"));
  ASSERT_EQ(std::system(list.c_str()), 0);
  EXPECT_NE(test::read_file(dir / "listed.txt").find("dosfont"), std::string::npos);
}

// A web page's font as a browser meets it: headless Chromium draws the WOFF2
// on a local page at 16 pixels with no grey pixel and every glyph as its
// pixels, 16 to a line: the screenshot is the glyph sheet itself.
TEST(FontFormats, ChromiumDrawsTheWoff2OnAPagePixelForPixel) {
  if (!on_path("chromium")) {
    ADD_FAILURE() << "chromium is not installed; scripts/deps.sh installs it";
    return;
  }
  TempDir dir;
  std::string glyphs = random_bytes(4096, 73);
  glyphs.replace(0, 16, glyphs.substr(16, 16));  // U+0000 is drawn as glyph 1
  test::write_file(dir / "g.bin", glyphs);
  const test::Outcome woff2 = run(FONTTOTTF_PATH, dir, {"--woff2", "-n", "dosfont", "g.bin"});
  ASSERT_EQ(woff2.status, 0) << woff2.errors;
  test::write_file(dir / "dosfont.woff2", woff2.output);
  std::string text;
  for (const char c : read_file_of_psf_table(dir)) {
    text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  }
  test::write_file(dir / "page.html",
                   "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>\n"
                   "@font-face { font-family: dosfont; src: url(dosfont.woff2) format(\"woff2\"); }\n"
                   "html, body { margin: 0; padding: 0; background: white; }\n"
                   "pre { margin: 0; font: 16px/16px dosfont; color: black; }\n"
                   "</style></head><body><pre>" + text + "</pre></body></html>\n");
  // A browser of its own, with a new profile.
  const std::string browse = "timeout 120 chromium " + chromium_flags() + " --window-size=128,256 --user-data-dir=" + dir / "profile" + " --screenshot=" + dir / "shot.png" +
                             " file://" + dir / "page.html" + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(browse.c_str()), 0);
  ASSERT_EQ(std::system(("pngtopnm " + dir / "shot.png" + " | ppmtopgm > " + dir / "shot.pgm").c_str()), 0);
  EXPECT_TRUE(test::drawing_holds(test::read_file(dir / "shot.pgm"), glyphs, 1));
}

// Chromium loads the WOFF2 of a blank table, as it loads any other: the
// page's FontFace says so.
TEST(FontFormats, ChromiumLoadsTheWoff2OfABlankTable) {
  if (!on_path("chromium")) {
    ADD_FAILURE() << "chromium is not installed; scripts/deps.sh installs it";
    return;
  }
  TempDir dir;
  test::write_file(dir / "g.bin", std::string(4096, '\0'));
  const test::Outcome woff2 = run(FONTTOTTF_PATH, dir, {"--woff2", "g.bin"});
  ASSERT_EQ(woff2.status, 0) << woff2.errors;
  test::write_file(dir / "blank.woff2", woff2.output);
  test::write_file(dir / "page.html",
                   "<!DOCTYPE html><html><body><p id=said>waiting</p><script>\n"
                   "new FontFace('blank', 'url(blank.woff2)').load().then(\n"
                   "  () => { document.getElementById('said').textContent = 'font loaded'; },\n"
                   "  (e) => { document.getElementById('said').textContent = 'font refused: ' + e; });\n"
                   "</script></body></html>\n");
  const std::string browse = "timeout 120 chromium " + chromium_flags() + " --virtual-time-budget=5000 --user-data-dir=" + dir / "profile" + " --dump-dom file://" + dir / "page.html" +
                             " > " + dir / "dom.html 2>/dev/null";
  ASSERT_EQ(std::system(browse.c_str()), 0);
  EXPECT_NE(test::read_file(dir / "dom.html").find(">font loaded<"), std::string::npos) << test::read_file(dir / "dom.html");
}

// Fonts in a VGA's 9-pixel cells (--nine), in every format the readers take:
// the console font as PSF version 2, the BDF through bdftopcf, the TrueType
// font drawn by Pango at 16 pixels, each glyph with its ninth column blank
// but for the line-drawing characters 0xC0 to 0xDF, which repeat their
// eighth; and with --aspect, outlines whose pixels have the monitor's ratio.
TEST(FontFormats, NineDotCellsAndTheMonitorsAspectReachEveryReader) {
  for (const char* reader : {"psfxtable", "bdftopcf", "pcf2bdf", "fc-list", "pango-view", "pngtopnm", "ots-sanitize"}) {
    if (!on_path(reader)) {
      ADD_FAILURE() << reader << " is not installed; scripts/deps.sh installs it";
      return;
    }
  }
  TempDir dir;
  std::string glyphs = random_bytes(4096, 83);
  glyphs.replace(0, 16, glyphs.substr(16, 16));  // U+0000 is drawn as glyph 1
  test::write_file(dir / "g.bin", glyphs);
  const auto cell = [&](std::size_t n, std::size_t row, std::size_t x) {
    const auto eight = static_cast<unsigned char>(glyphs[n * 16 + row]);
    return x < 8 ? (eight & (0x80u >> x)) != 0 : n >= 0xC0 && n <= 0xDF && (eight & 1u) != 0;
  };

  const std::string psf = run(FONTTOPSF_PATH, dir, {"--nine", "g.bin"}).output;
  ASSERT_GE(psf.size(), 32u + 256u * 32u);
  EXPECT_EQ(psf.substr(0, 4), "\x72\xb5\x4a\x86");
  EXPECT_EQ(psf.substr(28, 4), std::string("\x09\x00\x00\x00", 4)) << "width 9";
  test::write_file(dir / "n.psf", psf);
  ASSERT_EQ(std::system(("psfxtable -i " + dir / "n.psf" + " -ot " + dir / "table.txt").c_str()), 0);
  EXPECT_NE(test::read_file(dir / "table.txt").find("\n0x0e1\tU+00df U+03b2\n"), std::string::npos);
  for (std::size_t n : {0x41u, 0xC4u}) {
    for (std::size_t row = 0; row < 16; ++row) {
      const std::size_t at = 32 + n * 32 + row * 2;
      EXPECT_EQ((static_cast<unsigned char>(psf[at + 1]) & 0x80u) != 0, cell(n, row, 8)) << n << " " << row;
    }
  }

  test::write_file(dir / "n.bdf", run(FONTTOBDF_PATH, dir, {"--nine", "g.bin"}).output);
  ASSERT_EQ(std::system(("bdftopcf -o " + dir / "n.pcf" + " " + dir / "n.bdf" + " && pcf2bdf -o " + dir / "back.bdf" +
                         " " + dir / "n.pcf")
                            .c_str()),
            0);
  EXPECT_NE(test::read_file(dir / "back.bdf").find("\nBBX 9 16 0 -4\n"), std::string::npos);

  const std::string fonts = dir / "home/.local/share/fonts";
  ASSERT_EQ(std::system(("mkdir -p " + fonts).c_str()), 0);
  test::write_file(fonts + "/ninefont.ttf", run(FONTTOTTF_PATH, dir, {"--nine", "-n", "ninefont", "g.bin"}).output);
  test::write_file(dir / "text.txt", read_file_of_psf_table(dir));
  const std::string user = "env -u FONTCONFIG_FILE -u FONTCONFIG_PATH -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME=" +
                           dir / "home" + " XDG_CACHE_HOME=" + dir / "home/.cache ";
  ASSERT_EQ(std::system((user + "pango-view --font='ninefont 16px' --antialias=gray --margin=0 --dpi=72 "
                                "--background=white --foreground=black -q -o " + dir / "out.png " + dir / "text.txt" +
                         " && pngtopnm " + dir / "out.png" + " | ppmtopgm > " + dir / "out.pgm")
                            .c_str()),
            0);
  int width = 0, height = 0;
  std::size_t grey = 0, wrong = 0;
  const std::string pixels = test::pgm_pixels(test::read_file(dir / "out.pgm"), width, height, grey);
  ASSERT_GE(width, 144);
  ASSERT_GE(height, 256);
  for (std::size_t n = 0; n < 256; ++n) {
    for (std::size_t row = 0; row < 16; ++row) {
      for (std::size_t x = 0; x < 9; ++x) {
        const std::size_t at = (n / 16 * 16 + row) * static_cast<std::size_t>(width) + n % 16 * 9 + x;
        wrong += (pixels[at] == '\0') != cell(n, row, x);
      }
    }
  }
  EXPECT_EQ(grey, 0u);
  EXPECT_EQ(wrong, 0u) << "pixels drawn otherwise than the cells";

  for (const auto& [arguments, em] : {std::pair<std::vector<std::string>, std::string>{{"--aspect", "g.bin"}, "960"},
                                      {{"--aspect", "--nine", "g.bin"}, "864"}}) {
    SCOPED_TRACE(em);
    test::write_file(dir / "a.ttf", run(FONTTOTTF_PATH, dir, arguments).output);
    EXPECT_EQ(std::system(("ots-sanitize " + dir / "a.ttf" + " " + dir / "clean.ttf > /dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" + dir / "a.ttf" +
                           "'); assert f['head'].unitsPerEm == " + em + "; assert 'EBLC' not in f\"")
                              .c_str()),
              0);
  }
}

// Readers that check a font before they take it: fontTools reads every
// table, and the OpenType Sanitizer that browsers run on web fonts passes it
// and its WOFF2.
TEST(FontFormats, ATrueTypeFontPassesTheSanitizerAndFontTools) {
  if (!on_path("ots-sanitize")) {
    ADD_FAILURE() << "ots-sanitize (opentype-sanitizer) is not installed; scripts/deps.sh installs it";
    return;
  }
  TempDir dir;
  // A blank table too (a template, a sheet not yet drawn): its .notdef box
  // keeps glyf from being empty, which the sanitizer refuses.
  for (const auto& [page, table] : {std::pair<const char*, std::string>{"437", random_bytes(4096, 53)},
                                    {"none", random_bytes(4096, 53)}, {"437", std::string(4096, '\0')}}) {
    SCOPED_TRACE(std::string(page) + (table[0] == '\0' ? ", blank" : ""));
    test::write_file(dir / "g.bin", table);
    test::write_file(dir / "f.ttf", run(FONTTOTTF_PATH, dir, {"-c", page, "g.bin"}).output);
    EXPECT_EQ(std::system(("ots-sanitize " + dir / "f.ttf" + " " + dir / "clean.ttf" + " > /dev/null").c_str()), 0);
    // The web font, which the sanitizer takes apart to the same font.
    const test::Outcome woff2 = run(FONTTOTTF_PATH, dir, {"--woff2", "-c", page, "g.bin"});
    EXPECT_EQ(woff2.status, 0) << woff2.errors;
    EXPECT_EQ(woff2.errors, "");
    EXPECT_EQ(woff2.output.substr(0, 4), "wOF2");
    test::write_file(dir / "f.woff2", woff2.output);
    EXPECT_EQ(std::system(("ots-sanitize " + dir / "f.woff2" + " " + dir / "clean.ttf" + " > /dev/null").c_str()), 0);
    EXPECT_EQ(std::system(("/usr/bin/python3 -c \"from fontTools.ttLib import TTFont; f = TTFont('" + dir / "f.ttf" +
                           "'); [f[t] for t in f.keys()]; assert f['post'].isFixedPitch == 1; "
                           "assert len(f.getGlyphOrder()) == 257\"")
                              .c_str()),
              0);
  }
}

// FontForge opens the BDF without a word of warning, and the OpenType bitmap
// font it makes of it draws as fonttootb's does.
TEST(FontFormats, FontForgeOpensTheBdfSilentlyAndItsOtbDrawsPixelForPixel) {
  for (const char* reader : {"fontforge", "pango-view", "pngtopnm", "ppmtopgm", "pamthreshold", "pamtopnm"}) {
    if (!on_path(reader)) GTEST_SKIP() << reader << " is not installed (fontforge-nox, pango1.0-tools, netpbm)";
  }
  TempDir dir;
  std::string glyphs = random_bytes(4096, 41);
  glyphs.replace(0, 16, glyphs.substr(16, 16));
  test::write_file(dir / "g.bin", glyphs);
  test::write_file(dir / "ffdos.bdf", run(FONTTOBDF_PATH, dir, {"-n", "ffdos", "g.bin"}).output);
  ::mkdir((dir / "fonts").c_str(), 0755);
  ASSERT_EQ(std::system(("fontforge -lang=ff -c 'Open($1); Generate($2, \"otb\")' " + dir / "ffdos.bdf" + " " +
                         dir / "fonts/ffdos.otb" + " > " + dir / "ff.txt 2>&1")
                            .c_str()),
            0);
  // What FontForge says besides its banner.
  std::istringstream said(test::read_file(dir / "ff.txt"));
  for (std::string line; std::getline(said, line);) {
    for (const char* banner : {"Copyright", "License", "with many parts", "Version:", "Based on sources", "Program root"}) {
      if (line.find(banner) != std::string::npos) line.clear();
    }
    EXPECT_EQ(line, "") << "FontForge said it";
  }
  const std::string back = drawn_by_pango(dir, "ffdos", dir / "fonts");
  ASSERT_EQ(back.size(), 4096u);
  for (std::size_t n = 0; n < 256; ++n) {
    EXPECT_EQ(back.substr(n * 16, 16), glyphs.substr(n * 16, 16)) << "position " << n;
  }
}

// An X server finds the font by the XLFD pattern that xfontsel and xterm -fn
// take: Xvfb with the PCF's folder in its font path, asked with xlsfonts.
TEST(FontFormats, AnXServerFindsTheFontByItsXlfdName) {
  for (const char* tool : {"Xvfb", "xlsfonts", "mkfontdir", "bdftopcf"}) {
    if (!on_path(tool)) GTEST_SKIP() << tool << " is not installed (xvfb, x11-utils, xfonts-utils)";
  }
  TempDir dir;
  ::mkdir((dir / "fonts").c_str(), 0755);
  test::write_file(dir / "g.bin", random_bytes(4096, 43));
  test::write_file(dir / "dosfont.bdf", run(FONTTOBDF_PATH, dir, {"-n", "dosfont", "g.bin"}).output);
  ASSERT_EQ(std::system(("bdftopcf -o " + dir / "fonts/dosfont.pcf" + " " + dir / "dosfont.bdf" + " && mkfontdir " +
                         dir / "fonts")
                            .c_str()),
            0);
  // The server writes its display number once it is ready.
  const std::string start = "Xvfb -displayfd 1 -nolisten tcp -fp " + dir / "fonts" + ",built-ins > " +
                            dir / "display.txt" + " 2>/dev/null & echo $! > " + dir / "pid.txt";
  ASSERT_EQ(std::system(start.c_str()), 0);
  std::string display;
  for (int waited = 0; waited < 200 && display.empty(); ++waited) {
    ::usleep(50 * 1000);
    display = test::read_file(dir / "display.txt");
    while (!display.empty() && display.back() == '\n') display.pop_back();
  }
  if (!display.empty()) {
    EXPECT_EQ(std::system(("xlsfonts -display :" + display + " '*-dosfont-*' > " + dir / "found.txt").c_str()), 0);
  }
  EXPECT_EQ(std::system(("kill $(cat " + dir / "pid.txt" + ")").c_str()), 0);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start within 10 s";
  EXPECT_NE(test::read_file(dir / "found.txt").find("-misc-dosfont-medium-r-normal--16-160-72-72-c-80-iso10646-1"),
            std::string::npos);
}

}  // namespace
