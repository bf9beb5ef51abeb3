// The WebAssembly build beside the Linux build, under two WASI runtimes: the
// page's own (web/wasi.js, over the folder's files) and Node's node:wasi (the
// folder preopened), each through tests/wasi_run.js. Each case runs the
// Linux tool and the module on the same inputs; the console bytes or the
// filter's output and messages, the exit status and the files afterwards
// must be the same. Run by scripts/wasm.sh, which builds the modules and
// names their folder in WASI_TOOLS.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/filter_support.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
#include "tests/table_support.h"

namespace {

using test::Launch;
using test::TempDir;
using test::table::named;
using test::table::with;

// An unset WASI_TOOLS gives "" and not null, because getenv's null could be neither compared as
// text nor made into a std::string. SetUp turns the empty value into a failure with a message.
const char* wasi_tools() {
  const char* folder = std::getenv("WASI_TOOLS");
  return folder != nullptr ? folder : "";
}

// run_cases walks RUNTIMES, not the enum, so a new runtime needs an entry there too. It also needs
// its own branch in name_of, which answers "node" for whatever is not PAGE.
enum class Runtime { PAGE, NODE };
constexpr Runtime RUNTIMES[] = {Runtime::PAGE, Runtime::NODE};
const char* name_of(Runtime runtime) { return runtime == Runtime::PAGE ? "page" : "node"; }

// Takes the launch by value, since it puts Node's own words in front of the tool's arguments and
// the caller uses the same case again for the next runtime. For bitcrop with "pic" under PAGE, the
// words after Node are --no-warnings, the script, page, the path of bitcrop.wasm, pic.
test::Outcome run_module(Runtime runtime, const std::string& tool, const TempDir& dir, Launch launch) {
  launch.arguments.insert(launch.arguments.begin(), {"--no-warnings", std::string(SOURCE_DIR) + "/tests/wasi_run.js",
                                                     name_of(runtime), std::string(wasi_tools()) + "/" + tool + ".wasm"});
  // run_tool changes into the case's folder before it starts the program, so a relative WASI_TOOLS
  // would reach Node with that folder as its working directory. An absolute path avoids this.
  return test::run_tool(NODE_PATH, dir.path(), launch);
}

// The tables fill this with designated initializers, which must keep the order of the members
// here. The members after launch have defaults, so a row names just what it needs.
struct Case {
  const char* why;
  const char* tool;
  Launch launch;
  // Runs once for the Linux folder and once more for each runtime that is not skipped, so it must
  // leave the same files each time and keep no state between calls.
  std::function<void(const TempDir&)> setup = nullptr;
  std::vector<std::string> files = {};  // compared afterwards
  // A runtime that cannot have the case, and why: the page's folder holds
  // regular files only, no folder, device or link.
  const char* not_in_the_page = nullptr;
};

class WasiBuild : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test's body, so no case starts without a module
  // folder. The last argument of setenv, 0, keeps a date that is already set; the tools' processes
  // inherit it.
  void SetUp() override {
    ASSERT_STRNE(wasi_tools(), "") << "WASI_TOOLS must name the folder of the modules";
    // The fonts' date, one for both builds' tools (the test command sets it
    // for every build; alone, the two builds were made at other times).
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 0);
  }

  // Runs the Linux tool once for a case and holds its outcome and folder as the expected result,
  // then runs the module in a fresh folder per runtime, so that no run sees another's output
  // files.
  static void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      TempDir linux_dir;
      if (c.setup) c.setup(linux_dir);
      const test::Outcome expected = test::run_tool(std::string(TOOLS_DIR) + "/" + c.tool, linux_dir.path(), c.launch);
      for (const Runtime runtime : RUNTIMES) {
        SCOPED_TRACE(std::string(c.why) + ", under " + name_of(runtime));
        // Skips the page's run alone: the Linux run is already done, and Node's is still compared
        // with it.
        if (runtime == Runtime::PAGE && c.not_in_the_page != nullptr) continue;
        TempDir dir;
        if (c.setup) c.setup(dir);
        const test::Outcome got = run_module(runtime, c.tool, dir, c.launch);
        // Compared inside EXPECT_TRUE so that a mismatch prints at most 300 bytes of what may be a
        // whole binary font, where EXPECT_EQ would print both sides in full.
        EXPECT_TRUE(got.output == expected.output) << got.output.substr(0, 300);
        EXPECT_EQ(got.errors, expected.errors);
        EXPECT_EQ(got.status, expected.status);
        for (const std::string& file : c.files) {
          EXPECT_TRUE(test::read_file(dir / file) == test::read_file(linux_dir / file)) << file;
        }
      }
    }
  }
};

// The numbers in the labels are for the reader. What is checked is that the module's status equals
// the Linux tool's, so a code that changed in both builds alike would still pass here.
TEST_F(WasiBuild, TheToolsGiveTheBytesCodesAndFilesOfTheLinuxBuild) {
  // With .raw or .srf added the name has 258 characters. The 254 letters and the dot fill the
  // first 255, so a cut to 255 characters drops all that tells the two names apart.
  const std::string long_name(254, 'n');
  run_cases({
      {.why = "bitcrop by argument", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"}},
      {.why = "bitcrop at the prompt", .tool = "bitcrop", .launch = named({}, "pic\r\n"),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"}},
      {.why = "a DOS name, found ignoring case", .tool = "bitcrop", .launch = named({"TITLE"}),
       .setup = with({{"TITLE.RAW", test::screen()}}), .files = {"TITLE.srf"}},
      {.why = "an existing output is replaced", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen()}, {"pic.srf", std::string(3000, 'x')}}), .files = {"pic.srf"}},
      {.why = "missing input: 2", .tool = "bitcrop", .launch = named({"pic"})},
      {.why = "an input that is a directory: 5", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = [](const TempDir& d) { ::mkdir((d / "pic.raw").c_str(), 0755); },
       .not_in_the_page = "no folder"},
      {.why = "short input: 100", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = with({{"pic.raw", test::screen().substr(0, 63999)}}), .files = {"pic.raw"}},
      {.why = "names made equal by the cut: 104", .tool = "bitcrop", .launch = named({long_name})},
      {.why = "the output a link to the input: 104", .tool = "bitcrop", .launch = named({"pic"}),
       .setup = [](const TempDir& d) {
         // The file must exist before it can be linked. After the link both names lead to the same
         // data, so writing pic.srf would overwrite the input.
         test::write_file(d / "pic.raw", test::screen());
         EXPECT_EQ(::link((d / "pic.raw").c_str(), (d / "pic.srf").c_str()), 0);
       },
       .files = {"pic.raw"}, .not_in_the_page = "no link"},
      {.why = "an empty name at the prompt", .tool = "bitcrop", .launch = named({}, "\r\n")},
      {.why = "a prompt answered late on a non-blocking standard input", .tool = "bitcrop",
       .launch = [] {
         // Built in a lambda called on the spot, as named() sets just the arguments and the input,
         // and leaves standard input a regular file, which never makes a reader wait.
         Launch late = named({}, "pic\r\n");
         late.input_kind = test::Input::PIPE;
         late.output_kind = test::Output::PIPE;
         // A read from the empty pipe now fails at once with EAGAIN instead of waiting. The delay
         // below holds the line back, so that the tool has time to meet the empty pipe first.
         late.non_blocking = true;
         late.input_delay_ms = 1000;
         return late;
       }(),
       .setup = with({{"pic.raw", test::screen()}}), .files = {"pic.srf"},
       .not_in_the_page = "its standard input taken whole before the run"},
      {.why = "fontgrab by argument", .tool = "fontgrab", .launch = named({"f.fnt"}),
       .setup = with({{"f.fnt", test::font_file()}}), .files = {"FONT.BIN"}},
      {.why = "FONT.BIN as the font file", .tool = "fontgrab", .launch = named({"FONT.BIN"}),
       .setup = with({{"FONT.BIN", test::font_file(5000)}}), .files = {"FONT.BIN"}},
      {.why = "a short font file: 100", .tool = "fontgrab", .launch = named({"f.fnt"}),
       .setup = with({{"f.fnt", test::font_file(4113)}, {"FONT.BIN", "old"}}), .files = {"FONT.BIN"}},
      {.why = "a missing font file: 2", .tool = "fontgrab", .launch = named({"f.fnt"})},
  });
}

// The WOFF2 of noisy glyphs, in every mode, is the Linux tool's: where the
// compressor weighs its choices by floating point, the module must weigh
// them as Debian's build does.
TEST_F(WasiBuild, TheWoff2OfAnyTableInAnyModeIsTheLinuxTools) {
  // Four seeds in six modes make 24 cases. They list no files, so the comparison rests on standard
  // output, messages and status.
  std::vector<Case> cases;
  static const std::vector<std::vector<std::string>> MODES = {
      {}, {"--aspect"}, {"-c", "none", "--aspect"}, {"-c", "none", "--aspect", "--nine"}, {"--nine"}, {"-c", "866"}};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    for (const std::vector<std::string>& mode : MODES) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {"--woff2", "r.bin"});
      // The bytes are made once, here, and with() keeps a copy, so the Linux run and both runtimes
      // read the same table.
      cases.push_back({.why = "a noisy table", .tool = "fonttottf", .launch = named(arguments),
                       .setup = with({{"r.bin", test::random_bytes(4096, seed * 7919)}})});
    }
  }
  run_cases(cases);
}

// A name outside the folder that the runtime opened for the module is
// refused as an access is (5), not as a failure of the system (162): Linux
// opens it, so the row stands alone.
TEST_F(WasiBuild, ANameOutsideThePreopenedFolderIsARefusedAccess) {
  TempDir outer;
  ::mkdir((outer / "in").c_str(), 0755);
  // The font is there and complete, one level above the folder the module runs in, so a refusal
  // cannot come from a missing or short file.
  test::write_file(outer / "s.gk", test::font_file());
  const std::string folder = outer / "in";
  Launch launch = named({"../s.gk"});
  // Spelled out instead of calling run_module, which runs in a TempDir's own folder; this run
  // needs the folder inside it.
  launch.arguments.insert(launch.arguments.begin(), {"--no-warnings", std::string(SOURCE_DIR) + "/tests/wasi_run.js", "node",
                                                     std::string(wasi_tools()) + "/fontgrab.wasm"});
  const test::Outcome got = test::run_tool(NODE_PATH, folder, launch);
  EXPECT_EQ(got.status, 5) << got.output;
}

TEST_F(WasiBuild, TheFiltersGiveTheBytesAndMessagesOfTheLinuxBuild) {
  TempDir dir;
  // Skips 18 bytes and takes the 4096 of the glyph table, so a font file needs 18 + 4096 = 4114
  // bytes; the short one in the table above has 4113.
  const std::string glyphs = test::font_file().substr(18, 4096);
  // The Linux tools make these inputs once, before the table runs, so a difference in a later row
  // comes from the tool named there and not from its input.
  const std::string psf = test::run((std::string(TOOLS_DIR) + "/fonttopsf").c_str(), dir, {"-c", "850"}, glyphs).output;
  const std::string bdf = test::run((std::string(TOOLS_DIR) + "/fonttobdf").c_str(), dir, {"-c", "866"}, glyphs).output;
  // gzip replaces f.psf with f.psf.gz, hence the read under the new name. Its -n leaves the file's
  // name and time out of the header, so the bytes do not change with the time of the run.
  test::write_file(dir / "f.psf", psf);
  ASSERT_EQ(std::system(("gzip -9n " + dir / "f.psf").c_str()), 0);
  const std::string psf_gz = test::read_file(dir / "f.psf.gz");
  const std::string window = test::plain_window({{3, 4}, {100, 50}});
  const std::string palette = test::random_bytes(768, 3);
  run_cases({
      {.why = "srftopbm of a file", .tool = "srftopbm", .launch = named({"w.srf"}),
       .setup = with({{"w.srf", test::random_bytes(1700, 5)}})},
      {.why = "screentoppm with a palette and the window", .tool = "screentoppm",
       .launch = named({"-p", "p.pal", "--eight", "-w", "s.raw"}),
       .setup = with({{"s.raw", test::screen()}, {"p.pal", palette}})},
      {.why = "pbmtosrf from standard input", .tool = "pbmtosrf", .launch = named({}, window)},
      {.why = "fonttopbm and back", .tool = "fonttopbm", .launch = named({"-"}, glyphs)},
      {.why = "fonttopsf in 866", .tool = "fonttopsf", .launch = named({"-c", "866", "g.bin"}),
       .setup = with({{"g.bin", glyphs}})},
      {.why = "fonttobdf", .tool = "fonttobdf", .launch = named({"--nine", "g.bin"}), .setup = with({{"g.bin", glyphs}})},
      {.why = "fonttootb", .tool = "fonttootb", .launch = named({"-n", "dos", "g.bin"}), .setup = with({{"g.bin", glyphs}})},
      {.why = "fonttottf", .tool = "fonttottf", .launch = named({"--aspect", "g.bin"}), .setup = with({{"g.bin", glyphs}})},
      {.why = "fonttottf --woff2", .tool = "fonttottf", .launch = named({"--woff2", "g.bin"}),
       .setup = with({{"g.bin", glyphs}})},
      {.why = "psftofont of a gzip-compressed font", .tool = "psftofont", .launch = named({"-c", "850", "f.psf.gz"}),
       .setup = with({{"f.psf.gz", psf_gz}})},
      {.why = "bdftofont from standard input", .tool = "bdftofont", .launch = named({"-c", "866"}, bdf)},
      {.why = "a missing file", .tool = "srftopbm", .launch = named({"none.srf"})},
      {.why = "a folder as the input", .tool = "screentoppm", .launch = named({"s.raw"}),
       .setup = [](const TempDir& d) { ::mkdir((d / "s.raw").c_str(), 0755); }, .not_in_the_page = "no folder"},
      {.why = "a short glyph table", .tool = "fonttopsf", .launch = named({}, glyphs.substr(1))},
      {.why = "a name that looks like an option", .tool = "fonttopbm", .launch = named({"--", "-x.bin"}),
       .setup = with({{"-x.bin", glyphs}})},
      {.why = "an unknown code page", .tool = "psftofont", .launch = named({"-c", "999"})},
  });
}

}  // namespace
