/*
 * Runs the program at FONTGRAB_PATH through a table of cases and checks what each run leaves
 * behind. A Case holds the launch, a setup that fills a fresh directory, and the expected exit
 * status, console text and FONT.BIN. The loop at the end applies the setup, runs the tool and
 * compares: status 0 demands the exact console text, while any other status goes through
 * ends_with_error_line.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

namespace {

using test::Input;
using test::Launch;
using test::named;
using test::Output;
using test::TempDir;

const std::string& BANNER = test::FONTGRAB_BANNER;
const std::string& PROMPT = test::FONTGRAB_PROMPT;
constexpr int LOCATION_FILE = test::FONTGRAB_FILE;


// 4114 is the 18-byte header plus the 4096-byte block. font_file derives each byte from its index
// alone, so the result is the same for any size from 4114 up, and the cases with 9000 and 5000
// bytes can expect plain glyphs().
std::string glyphs(std::size_t size = 4114) { return test::font_file(size).substr(18, 4096); }

// The table names these fields, which C++ accepts only in the order declared here. A setup left
// out stays null, and the directory starts empty.
struct Case {
  const char* why;
  Launch launch;
  std::function<void(const TempDir&)> setup = nullptr;
  int status;
  std::string console;
  std::string font_bin;  // FONT.BIN afterwards; empty: there is none
};

TEST(FontgrabRun, MainPathsAndFailureCodesOfARealSystem) {
  Launch nobody = named("f.fnt");
  // Root passes over permission bits, so the cases that rest on mode 0444 need a run without its
  // rights.
  nobody.unprivileged = true;
  Launch none;
  none.input = "f.fnt\r\n";
  // Keeps the typed name of none, because with two arguments the tool is expected to prompt just
  // as it does without any.
  Launch two = none;
  two.arguments = {"a.fnt", "b.fnt"};
  Launch from_input;
  // The empty line takes the place of the header's first two bytes. The input is still 4200 bytes
  // long and its glyph block still starts at 18, counted from the start of the input and not from
  // the end of that line.
  from_input.input = "\r\n" + test::font_file(4200).substr(2);

  const auto with = [](std::string name, std::string bytes) {
    // Captured by value, since name and bytes are gone by the time the loop calls the setup.
    return [=](const TempDir& d) { test::write_file(d / name, bytes); };
  };
  // The 12 old bytes differ from a glyph block in length and content, so a kept file cannot pass
  // for a replaced one.
  const auto with_old_output = [](std::string name, std::string bytes) {
    return [=](const TempDir& d) {
      test::write_file(d / name, bytes);
      test::write_file(d / "FONT.BIN", "old contents");
    };
  };

  const Case cases[] = {
      {.why = "exactly 4114 bytes",
       .launch = named("f.fnt"),
       .setup = with("f.fnt", test::font_file(4114)),
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "bytes after the block have no effect",
       .launch = named("f.fnt"),
       .setup = with("f.fnt", test::font_file(9000)),
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "4113 bytes: short read, old FONT.BIN kept",
       .launch = named("f.fnt"),
       .setup = with_old_output("f.fnt", test::font_file(4113)),
       .status = 100,
       .console = BANNER,
       .font_bin = "old contents"},
      {.why = "fewer bytes than the header",
       .launch = named("f.fnt"),
       .setup = with("f.fnt", test::font_file(10)),
       .status = 100,
       .console = BANNER,
       .font_bin = ""},
      {.why = "the empty file",
       .launch = named("f.fnt"),
       .setup = with("f.fnt", ""),
       .status = 100,
       .console = BANNER,
       .font_bin = ""},
      {.why = "an existing FONT.BIN of another length is replaced",
       .launch = named("f.fnt"),
       .setup = with_old_output("f.fnt", test::font_file(4114)),
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "FONT.BIN as the font file",
       .launch = named("FONT.BIN"),
       .setup = with("FONT.BIN", test::font_file(5000)),
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "a directory part is honoured, FONT.BIN goes here",
       .launch = named("sub/f.fnt"),
       .setup = [](const TempDir& d) {
         ::mkdir((d / "sub").c_str(), 0777);
         test::write_file(d / "sub/f.fnt", test::font_file(4114));
       },
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "no extension is added",
       .launch = named("f"),
       .setup = with("f", test::font_file(4114)),
       .status = 0,
       .console = BANNER,
       .font_bin = glyphs()},
      {.why = "missing font file",
       .launch = named("f.fnt"),
       .status = 2,
       .console = BANNER,
       .font_bin = ""},
      {.why = "missing directory",
       .launch = named("none/f.fnt"),
       .status = 3,
       .console = BANNER,
       .font_bin = ""},
      {.why = "a missing file in the root directory",
       .launch = named("/no-such-file"),
       .status = 2,
       .console = BANNER,
       .font_bin = ""},
      {.why = "font file that may be read but not written",
       .launch = nobody,
       .setup = [](const TempDir& d) {
         // Reading is allowed, yet status 5 is expected: a font file that cannot be written is
         // refused too.
         test::write_file(d / "f.fnt", test::font_file(4114));
         ::chmod((d / "f.fnt").c_str(), 0444);
       },
       .status = 5,
       .console = BANNER,
       .font_bin = ""},
      {.why = "FONT.BIN a directory",
       .launch = named("f.fnt"),
       .setup = [](const TempDir& d) {
         test::write_file(d / "f.fnt", test::font_file(4114));
         ::mkdir((d / "FONT.BIN").c_str(), 0755);
       },
       .status = 5,
       .console = BANNER,
       .font_bin = ""},
      {.why = "FONT.BIN read-only keeps its bytes",
       .launch = nobody,
       .setup = [](const TempDir& d) {
         // With the font file open to all, the read-only FONT.BIN is what must cause status 5.
         test::write_file(d / "f.fnt", test::font_file(4114));
         ::chmod((d / "f.fnt").c_str(), 0666);
         test::write_file(d / "FONT.BIN", "old contents");
         ::chmod((d / "FONT.BIN").c_str(), 0444);
       },
       .status = 5,
       .console = BANNER,
       .font_bin = "old contents"},
      {.why = "FONT.BIN on a full medium",
       .launch = named("f.fnt"),
       .setup = [](const TempDir& d) {
         test::write_file(d / "f.fnt", test::font_file(4114));
         // Writes to /dev/full fail for lack of space, even for root.
         EXPECT_EQ(::symlink("/dev/full", (d / "FONT.BIN").c_str()), 0);
       },
       .status = 101,
       .console = BANNER,
       .font_bin = ""},
      {.why = "prompt with no argument",
       .launch = none,
       .setup = with("f.fnt", test::font_file(4114)),
       .status = 0,
       .console = BANNER + PROMPT,
       .font_bin = glyphs()},
      {.why = "prompt with two arguments",
       .launch = two,
       .setup = with("f.fnt", test::font_file(4114)),
       .status = 0,
       .console = BANNER + PROMPT,
       .font_bin = glyphs()},
      {.why = "an empty line reads the font from standard input at offset 18",
       .launch = from_input,
       .status = 0,
       .console = BANNER + PROMPT,
       .font_bin = from_input.input.substr(18, 4096)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    if (c.setup) c.setup(dir);
    const test::Outcome outcome = test::run_tool(FONTGRAB_PATH, dir.path(), c.launch);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(outcome.output, c.console);
    } else {
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, c.console, c.status, LOCATION_FILE));
    }
    struct stat info{};
    // stat follows links, so the link to /dev/full counts as a device. A directory, a device or a
    // missing file leaves regular false, and a regular file of no bytes also satisfies an empty
    // font_bin.
    const bool regular = ::stat((dir / "FONT.BIN").c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (c.font_bin.empty()) {
      EXPECT_FALSE(regular && info.st_size > 0) << "FONT.BIN holds something";
    } else {
      EXPECT_EQ(test::read_file(dir / "FONT.BIN"), c.font_bin);
    }
  }
}

}  // namespace
