// The Windows build under wine beside the Linux build: each case runs both
// tools on the same inputs, and the console bytes, the exit status and the
// files afterwards must be the same. Run by scripts/windows.sh, which builds
// the .exe files and names their folder in WINDOWS_TOOLS.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "tests/filter_support.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
#include "tests/table_support.h"
#include "tests/texts.h"

namespace {

using test::Input;
using test::Launch;
using test::Output;
using test::TempDir;
using test::table::named;
using test::table::with;

const char* windows_tools() {
  const char* folder = std::getenv("WINDOWS_TOOLS");
  return folder != nullptr ? folder : "";
}

test::Outcome run_windows(const std::string& tool, const TempDir& dir, Launch launch) {
  launch.arguments.insert(launch.arguments.begin(), std::string(windows_tools()) + "/" + tool + ".exe");
  return test::run_tool(WINE_PATH, dir.path(), launch);
}

struct Case {
  const char* why;
  const char* tool;
  Launch launch;
  std::function<void(const TempDir&)> setup = nullptr;
  std::vector<std::string> files = {};  // compared afterwards
};

class WindowsBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STRNE(windows_tools(), "") << "WINDOWS_TOOLS must name the folder of the .exe files";
  }
};

TEST_F(WindowsBuild, GivesTheBytesCodesAndFilesOfTheLinuxBuild) {
  const std::string long_name(254, 'n');
  const Case cases[] = {
      {.why = "bitcrop by argument", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"}},
      {.why = "bitcrop at the prompt", .tool = "bitcrop", .launch = named({}, "pic\r\n"),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"}},
      {.why = "bitcrop with two arguments asks", .tool = "bitcrop", .launch = named({"a", "b"}, "pic\r\n"),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"}},
      {.why = "an existing output is replaced", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen()}, {"pic.srf", std::string(3000, 'x')}}), .files = {"pic.srf"}},
      {.why = "missing input: 2", .tool = "bitcrop", .launch = named({"pic"})},
      {.why = "missing directory: 3", .tool = "bitcrop", .launch = named({"nowhere/pic"})},
      {.why = "an input that is a directory: 5", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = [](const TempDir& d) { ::mkdir((d / "pic.raw").c_str(), 0755); }},
      {.why = "short input: 100", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen().substr(0, 63999)}}), .files = {"pic.raw"}},
      {.why = "a full medium: 101", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = [](const TempDir& d) {
         test::write_file(d / "pic.raw", test::screen());
         EXPECT_EQ(::symlink("/dev/full", (d / "pic.srf").c_str()), 0);
       }},
      {.why = "names made equal by the cut: 104", .tool = "bitcrop", .launch = named({long_name})},
      {.why = "the output a link to the input: 104", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = [](const TempDir& d) {
         test::write_file(d / "pic.raw", test::screen());
         EXPECT_EQ(::link((d / "pic.raw").c_str(), (d / "pic.srf").c_str()), 0);
       },
       .files = {"pic.raw"}},
      {.why = "an empty name at the prompt", .tool = "bitcrop", .launch = named({}, "\r\n")},
      {.why = "fontgrab by argument", .tool = "fontgrab", .launch = named({"f.fnt"}),
       .setup = with({{"f.fnt", test::font_file()}}), .files = {"FONT.BIN"}},
      {.why = "fontgrab at the prompt", .tool = "fontgrab", .launch = named({}, "f.fnt\r\n"),
       .setup = with({{"f.fnt", test::font_file()}}), .files = {"FONT.BIN"}},
      {.why = "FONT.BIN as the font file", .tool = "fontgrab", .launch = named({"FONT.BIN"}),
       .setup = with({{"FONT.BIN", test::font_file(5000)}}), .files = {"FONT.BIN"}},
      {.why = "a short font file: 100", .tool = "fontgrab", .launch = named({"f.fnt"}),
       .setup = with({{"f.fnt", test::font_file(4113)}, {"FONT.BIN", "old"}}), .files = {"FONT.BIN"}},
      {.why = "a missing font file: 2", .tool = "fontgrab", .launch = named({"f.fnt"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir linux_dir, windows_dir;
    if (c.setup) {
      c.setup(linux_dir);
      c.setup(windows_dir);
    }
    const test::Outcome expected = test::run_tool(std::string(TOOLS_DIR) + "/" + c.tool, linux_dir.path(), c.launch);
    const test::Outcome got = run_windows(c.tool, windows_dir, c.launch);
    EXPECT_EQ(got.output, expected.output);
    EXPECT_EQ(got.status, expected.status);
    for (const std::string& file : c.files) {
      EXPECT_EQ(test::read_file(windows_dir / file), test::read_file(linux_dir / file)) << file;
    }
  }
}

TEST_F(WindowsBuild, CtrlCAtThePromptEndsWith255AndNoErrorLine) {
  TempDir dir;
  // Under wine a terminal shows the console through wine's own escape
  // sequences, so the prompt is awaited by time on a pipe instead.
  Launch launch;
  launch.input_kind = Input::PIPE;
  launch.output_kind = Output::PIPE;
  launch.break_after_ms = 1500;
  const test::Outcome outcome = run_windows("bitcrop", dir, launch);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.output, test::BITCROP_HEADER + test::BITCROP_PROMPT);
}

// A Ctrl-C noted after the last of the write-out and before the handlers are
// put back (tests/windows/late_break_host.cc raises it there) is the run's
// break: 255, the console text whole, and the bitmap as a complete run
// leaves it.
TEST_F(WindowsBuild, CtrlCJustBeforeTheHandlersArePutBackEndsWith255) {
  TempDir dir;
  test::write_file(dir / "pic.raw", test::screen());
  const test::Outcome outcome = run_windows("tests/late_break", dir, named({"pic"}));
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.output, test::BITCROP_HEADER);
  EXPECT_EQ(test::read_file(dir / "pic.srf").size(), 1700u);
}

TEST_F(WindowsBuild, ANameWithAnAccentOpensTheFileTheUserSees) {
  // On the command line as the shell passes it, and typed at the prompt in
  // the console's code page (437, where é is 0x82).
  const struct {
    const char* why;
    Launch launch;
  } cases[] = {
      {"given as the argument", named({"caf\xc3\xa9"})},
      {"typed at the prompt", named({}, "caf\x82\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / "caf\xc3\xa9.raw", test::screen());
    const test::Outcome outcome = run_windows("bitcrop", dir, c.launch);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(test::read_file(dir / "caf\xc3\xa9.srf").size(), 1700u);
  }
}

// The command tail is split by the original rule, whoever started the tool:
// cmd passes the program's name unquoted, and quotes are characters, so
// "my pic" is two arguments and the prompt is shown.
TEST_F(WindowsBuild, TheCommandTailIsSplitByTheOriginalRule) {
  {
    SCOPED_TRACE("started through cmd /c, the name unquoted");
    TempDir dir;
    test::write_file(dir / "pic.raw", test::screen());
    std::string exe = "Z:" + std::string(windows_tools()) + "/bitcrop.exe";
    for (char& c : exe) c = c == '/' ? '\\' : c;
    const test::Outcome outcome = test::run_tool(WINE_PATH, dir.path(), named({"cmd", "/c", exe, "pic"}));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(test::read_file(dir / "pic.srf").size(), 1700u);
  }
  {
    SCOPED_TRACE("an argument in quotes with a blank is two");
    TempDir dir;
    test::write_file(dir / "pic.raw", test::screen());
    const test::Outcome outcome = run_windows("bitcrop", dir, named({"my pic"}, "pic\r\n"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, test::BITCROP_HEADER + test::BITCROP_PROMPT);
  }
}

// cmd opens a >> file sharing no writing, so the tool's own open of that
// file fails; the run must still see that standard output is its own file:
// 104, and the input keeps every byte, as on Linux.
TEST_F(WindowsBuild, AppendingOntoTheRunsOwnFileEndsWith104) {
  struct {
    const char* why;
    const char* tool;
    std::string argument, appended_to;
    bool input;  // the file appended to is the input, which keeps every byte
  } cases[] = {
      {"bitcrop pic >> pic.raw", "bitcrop", "pic", "pic.raw", true},
      {"bitcrop pic >> pic.srf", "bitcrop", "pic", "pic.srf", false},
      {"fontgrab f.fnt >> f.fnt", "fontgrab", "f.fnt", "f.fnt", true},
      {"fontgrab f.fnt >> FONT.BIN", "fontgrab", "f.fnt", "FONT.BIN", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / "pic.raw", test::screen());
    test::write_file(dir / "f.fnt", test::font_file());
    if (!c.input) test::write_file(dir / c.appended_to, "old");
    const std::string before = test::read_file(dir / c.appended_to);
    std::string exe = "Z:" + std::string(windows_tools()) + "/" + c.tool + ".exe";
    for (char& ch : exe) ch = ch == '/' ? '\\' : ch;
    const test::Outcome outcome =
        test::run_tool(WINE_PATH, dir.path(), named({"cmd", "/c", exe + " " + c.argument + " >> " + c.appended_to}));
    EXPECT_EQ(outcome.status, 104) << outcome.output;
    if (c.input) {
      EXPECT_TRUE(test::read_file(dir / c.appended_to) == before) << "the input was changed";
    } else {
      EXPECT_EQ(test::read_file(dir / c.appended_to).substr(0, 3), "old");
    }
  }
}

// A name typed at a console whose code page takes more than a byte for a
// character: read whole however long its characters are, and a pair of
// UTF-16 units never parted. wine gives a console only on a terminal, which
// it draws with escape sequences of its own, so the row checks the status
// and the file made, not the console bytes.
TEST_F(WindowsBuild, ANameTypedAtAMultiByteConsoleIsReadWhole) {
  std::string emoji21 = "a", hiragana64, hiragana63;
  for (int i = 0; i < 21; ++i) emoji21 += "\xf0\x9f\x98\x80";
  for (int i = 0; i < 64; ++i) hiragana64 += "\xe3\x81\x82";
  hiragana63 = hiragana64.substr(3);
  const struct {
    const char* why;
    const char* code_page;
    std::string name;
  } cases[] = {
      {"a and 21 emoji at a UTF-8 console", "65001", emoji21},
      {"64 double-byte characters at a code page 932 console", "932", hiragana64},
      {"63 of them", "932", hiragana63},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / (c.name + ".raw"), test::screen());
    std::string exe = "Z:" + std::string(windows_tools()) + "/bitcrop.exe";
    for (char& ch : exe) ch = ch == '/' ? '\\' : ch;
    Launch launch = named({"cmd", "/c", std::string("chcp ") + c.code_page + " >nul & " + exe}, c.name + "\r");
    launch.input_kind = Input::TERMINAL;
    launch.output_kind = Output::TERMINAL;
    launch.type_after = "File name";
    launch.raw_terminal = true;  // Enter as a lone carriage return, as wine reads it
    const test::Outcome outcome = test::run_tool(WINE_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(test::read_file(dir / (c.name + ".srf")).size(), 1700u);
  }
}

// The code page (437) has ó but neither ż nor ł: the name is refused with 3,
// never turned into zólw, a file the user did not name.
TEST_F(WindowsBuild, ANameOutsideTheCodePageIsRefusedNotMadeALookAlike) {
  TempDir dir;
  const std::string exact = "\xc5\xbc\xc3\xb3\xc5\x82w";  // żółw
  const std::string look_alike = "z\xc3\xb3lw";                // zólw
  test::write_file(dir / (exact + ".raw"), test::screen());
  test::write_file(dir / (look_alike + ".raw"), test::screen());
  const test::Outcome outcome = run_windows("bitcrop", dir, named({exact}));
  EXPECT_EQ(outcome.status, 3) << outcome.output;
  EXPECT_FALSE(test::exists(dir / (look_alike + ".srf")));
  EXPECT_FALSE(test::exists(dir / (exact + ".srf")));
}

// The null device may be positioned, as on Linux: the read then finds
// nothing (100), where a pipe cannot be positioned at all (156).
TEST_F(WindowsBuild, TheNullDeviceAsTheFontFileIsAShortReadLikeOnLinux) {
  TempDir dir;
  const test::Outcome windows = run_windows("fontgrab", dir, named({"NUL"}));
  const test::Outcome linux = test::run_tool(std::string(TOOLS_DIR) + "/fontgrab", dir.path(), named({"/dev/null"}));
  EXPECT_EQ(windows.status, 100) << windows.output;
  EXPECT_EQ(windows.output, linux.output);
}

// The TrueType font as a Windows program meets it: loaded with
// AddFontResourceExW and drawn with GDI (tests/windows/gdi_font.cc), every
// character of the code page at 16 and at 32 pixels is its glyph, each pixel
// a square of whole pixels, with no grey pixel although antialiasing is
// asked for.
TEST_F(WindowsBuild, GdiDrawsTheTrueTypeFontPixelForPixelAt16And32Pixels) {
  TempDir dir;
  std::string glyphs = test::random_bytes(4096, 79);
  glyphs.replace(0, 16, glyphs.substr(16, 16));  // U+0000 is drawn as glyph 1
  test::write_file(dir / "g.bin", glyphs);
  const std::string linux_tools = TOOLS_DIR;
  Launch make = named({"-n", "dosfont", "g.bin"});
  test::write_file(dir / "dosfont.ttf", test::run_tool(linux_tools + "/fonttottf", dir.path(), make).output);
  test::write_file(dir / "text.txt",
                   test::psf_table_text(test::run_tool(linux_tools + "/fonttopsf", dir.path(), named({"g.bin"})).output));
  for (const int size : {16, 32}) {
    SCOPED_TRACE(std::to_string(size) + " pixels");
    const int scale = size / 16;
    Launch draw = named({std::string(windows_tools()) + "/tests/gdi_font.exe", "dosfont.ttf", "dosfont",
                         std::to_string(size), "text.txt"});
    const test::Outcome drawn = test::run_tool(WINE_PATH, dir.path(), draw);
    ASSERT_EQ(drawn.status, 0) << drawn.errors;
    EXPECT_TRUE(test::drawing_holds(drawn.output, glyphs, scale));
  }
}

TEST_F(WindowsBuild, PictureToolsWriteTheirBytesUnchanged) {
  TempDir dir;
  test::write_file(dir / "FONT.BIN", test::font_file().substr(18, 4096));
  test::write_file(dir / "pic.raw", test::screen());
  ASSERT_EQ(test::run_tool(std::string(TOOLS_DIR) + "/bitcrop", dir.path(), named({"pic"})).status, 0);
  // The font readers, on the fonts the Linux tools make (the console font
  // also gzip-compressed, which the Windows build expands with its own zlib).
  test::write_file(dir / "font.psf",
                   test::run_tool(std::string(TOOLS_DIR) + "/fonttopsf", dir.path(), named({"-c", "850", "FONT.BIN"})).output);
  test::write_file(dir / "font.bdf",
                   test::run_tool(std::string(TOOLS_DIR) + "/fonttobdf", dir.path(), named({"-c", "852", "FONT.BIN"})).output);
  ASSERT_EQ(std::system(("gzip -9nc " + dir / "font.psf" + " > " + dir / "font.psf.gz").c_str()), 0);
  const struct {
    const char* tool;
    std::vector<std::string> arguments;
    bool gives_the_table = false;
  } cases[] = {
      {"srftopbm", {"pic.srf"}}, {"fonttopbm", {"FONT.BIN"}}, {"fonttopsf", {"FONT.BIN"}}, {"fonttobdf", {"FONT.BIN"}},
      {"psftofont", {"-c", "850", "font.psf.gz"}, true}, {"bdftofont", {"-c", "852", "font.bdf"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    const test::Outcome expected = test::run_tool(std::string(TOOLS_DIR) + "/" + c.tool, dir.path(), named(c.arguments));
    const test::Outcome got = run_windows(c.tool, dir, named(c.arguments));
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.output, expected.output);
    if (c.gives_the_table) {
      EXPECT_TRUE(got.output == test::read_file(dir / "FONT.BIN")) << "the table back";
    }
  }
  const test::Outcome picture = test::run_tool(std::string(TOOLS_DIR) + "/srftopbm", dir.path(), named({"pic.srf"}));
  const test::Outcome back = run_windows("pbmtosrf", dir, named({}, picture.output));
  EXPECT_EQ(back.output, test::read_file(dir / "pic.srf"));
}

}  // namespace
