#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/e2e_support.h"
#include "tests/subprocess.h"

namespace {

using test::Input;
using test::Launch;
using test::Output;
using test::TempDir;

const std::string BANNER = "GLYPHKIT font file to FONT.BIN (256x16) //  VKO 12/93\r\n\r\n";
const std::string PROMPT = "Font file: ";
constexpr int LOCATION_FILE = 2;

// A font file whose glyph block holds every byte value, 13 and 26 among them.
std::string font(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = i < 18 ? 'H' : static_cast<char>((i - 18) % 256);
  }
  return bytes;
}

std::string glyphs(std::size_t size = 4114) { return font(size).substr(18, 4096); }

struct Case {
  const char* why;
  Launch launch;
  std::function<void(const TempDir&)> setup;
  int status;
  std::string console;
  std::string font_bin;  // FONT.BIN afterwards; empty: there is none
};

Launch named(std::string name) {
  Launch launch;
  launch.arguments = {std::move(name)};
  return launch;
}

TEST(FontgrabRun, Cases) {
  Launch nobody = named("f.fnt");
  nobody.unprivileged = true;
  Launch none;
  none.input = "f.fnt\r\n";
  Launch two = none;
  two.arguments = {"a.fnt", "b.fnt"};
  Launch from_input;
  from_input.input = "\r\n" + font(4200).substr(2);

  const auto with = [](std::string name, std::string bytes) {
    return [=](const TempDir& d) { test::write_file(d / name, bytes); };
  };
  const auto with_old_output = [](std::string name, std::string bytes) {
    return [=](const TempDir& d) {
      test::write_file(d / name, bytes);
      test::write_file(d / "FONT.BIN", "old contents");
    };
  };

  const Case cases[] = {
      {"exactly 4114 bytes", named("f.fnt"), with("f.fnt", font(4114)), 0, BANNER, glyphs()},
      {"bytes after the block have no effect", named("f.fnt"), with("f.fnt", font(9000)), 0, BANNER, glyphs()},
      {"4113 bytes: short read, old FONT.BIN kept", named("f.fnt"), with_old_output("f.fnt", font(4113)), 100,
       BANNER, "old contents"},
      {"fewer bytes than the header", named("f.fnt"), with("f.fnt", font(10)), 100, BANNER, ""},
      {"the empty file", named("f.fnt"), with("f.fnt", ""), 100, BANNER, ""},
      {"an existing FONT.BIN of another length is replaced", named("f.fnt"), with_old_output("f.fnt", font(4114)), 0,
       BANNER, glyphs()},
      {"FONT.BIN as the font file", named("FONT.BIN"), with("FONT.BIN", font(5000)), 0, BANNER, glyphs()},
      {"a directory part is honoured, FONT.BIN goes here",
       named("sub/f.fnt"),
       [](const TempDir& d) {
         ::mkdir((d / "sub").c_str(), 0777);
         test::write_file(d / "sub/f.fnt", font(4114));
       },
       0, BANNER, glyphs()},
      {"no extension is added", named("f"), with("f", font(4114)), 0, BANNER, glyphs()},
      {"missing font file", named("f.fnt"), nullptr, 2, BANNER, ""},
      {"missing directory", named("none/f.fnt"), nullptr, 3, BANNER, ""},
      {"font file that may be read but not written",
       nobody,
       [](const TempDir& d) {
         test::write_file(d / "f.fnt", font(4114));
         ::chmod((d / "f.fnt").c_str(), 0444);
       },
       5, BANNER, ""},
      {"FONT.BIN a directory",
       named("f.fnt"),
       [](const TempDir& d) {
         test::write_file(d / "f.fnt", font(4114));
         ::mkdir((d / "FONT.BIN").c_str(), 0755);
       },
       5, BANNER, ""},
      {"FONT.BIN read-only keeps its bytes",
       nobody,
       [](const TempDir& d) {
         test::write_file(d / "f.fnt", font(4114));
         ::chmod((d / "f.fnt").c_str(), 0666);
         test::write_file(d / "FONT.BIN", "old contents");
         ::chmod((d / "FONT.BIN").c_str(), 0444);
       },
       5, BANNER, "old contents"},
      {"FONT.BIN on a full medium",
       named("f.fnt"),
       [](const TempDir& d) {
         test::write_file(d / "f.fnt", font(4114));
         ::symlink("/dev/full", (d / "FONT.BIN").c_str());
       },
       101, BANNER, ""},
      {"prompt with no argument", none, with("f.fnt", font(4114)), 0, BANNER + PROMPT, glyphs()},
      {"prompt with two arguments", two, with("f.fnt", font(4114)), 0, BANNER + PROMPT, glyphs()},
      {"an empty line reads the font from standard input at offset 18", from_input, nullptr, 0, BANNER + PROMPT,
       from_input.input.substr(18, 4096)},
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
    const bool regular = ::stat((dir / "FONT.BIN").c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (c.font_bin.empty()) {
      EXPECT_FALSE(regular && info.st_size > 0) << "FONT.BIN holds something";
    } else {
      EXPECT_EQ(test::read_file(dir / "FONT.BIN"), c.font_bin);
    }
  }
}

}  // namespace
