// What every filter, picture or font, does alike: help and version, a file
// or standard input, the end of the options, messages that show safely what
// they repeat, and status 1 with nothing on standard output on bad input.
#include <sys/stat.h>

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

TEST(Filters, HelpGoesToStandardOutput) {
  TempDir dir;
  for (const char* program : {SRFTOPBM_PATH, FONTTOPBM_PATH}) {
    const test::Outcome outcome = run(program, dir, {"--help"});
    EXPECT_EQ(outcome.status, 0);
    // Searching backwards from position 0 can match at the very start and nowhere else, so the
    // result is 0 when the text begins with "Usage: " and npos otherwise. The other prefix checks
    // here work the same way.
    EXPECT_EQ(outcome.output.rfind("Usage: ", 0), 0u) << outcome.output;
    EXPECT_EQ(outcome.errors, "");
  }
}

TEST(Filters, BadInputOrOutputEndsWithStatus1AndNothingOnStandardOutput) {
  TempDir dir;
  // An all-white picture of the right size for pbmtosrf: pbmtofont must refuse it for its size,
  // while pbmtosrf must accept it and fail at the output.
  const std::string window = plain_window({});
  // Each row has one thing wrong. A row of 160 pixels takes 20 bytes, so 20 * 86 bytes match their
  // header and the height alone is bad, while 100 bytes end after 5 of the 85 rows. The width
  // 4294967296160 is 1000 * 2^32 + 160, so a reader that let it wrap to 32 bits would take it for
  // 160. The glyph tables of 4095 and 4097 bytes lie just either side of the 4096 expected.
  struct {
    const char* program;
    std::string input;
    // PIPE rows test the input. FULL and CLOSED rows give a valid input, so that the error can
    // come from the output alone.
    test::Output output;
    const char* message;
  } cases[] = {
      {PBMTOSRF_PATH, "P4\n160 86\n" + std::string(20 * 86, '\0'), test::Output::PIPE,
       "pbmtosrf: standard input: 160x86 pixels, where 160x85 are expected\n"},
      {PBMTOSRF_PATH, "P5\n160 85\n255\n", test::Output::PIPE,
       "pbmtosrf: standard input: a PGM (grey) picture, not a PBM picture (make one with netpbm's "
       "'pamthreshold | pamtopnm' or ImageMagick's 'convert -threshold 50%')\n"},
      {PBMTOSRF_PATH, "P4\n160 85\n" + std::string(100, '\0'), test::Output::PIPE,
       "pbmtosrf: standard input: the picture ends before its last row\n"},
      {PBMTOSRF_PATH, "P4\n4294967296160 85\n", test::Output::PIPE,
       "pbmtosrf: standard input: the header's width is far too large\n"},
      {PBMTOFONT_PATH, window, test::Output::PIPE,
       "pbmtofont: standard input: 160x85 pixels, where 128x256 are expected\n"},
      {FONTTOPSF_PATH, std::string(4095, 'x'), test::Output::PIPE,
       "fonttopsf: standard input: not a glyph table: 4095 bytes, where exactly 4096 are expected\n"},
      {FONTTOBDF_PATH, std::string(4097, 'x'), test::Output::PIPE,
       "fonttobdf: standard input: not a glyph table: more than 4096 bytes, where exactly 4096 are expected\n"},
      {PBMTOSRF_PATH, window, test::Output::FULL, "pbmtosrf: standard output: No space left on device\n"},
      {FONTTOPSF_PATH, std::string(4096, 'x'), test::Output::FULL,
       "fonttopsf: standard output: No space left on device\n"},
      {FONTTOBDF_PATH, std::string(4096, 'x'), test::Output::CLOSED, "fonttobdf: standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.input = c.input;
    launch.output_kind = c.output;
    const test::Outcome outcome = test::run_tool(c.program, dir.path(), launch);
    EXPECT_EQ(outcome.status, 1) << c.message;
    EXPECT_EQ(outcome.output, "") << c.message;
    // The whole of standard error is compared, line end included, so an extra warning or a second
    // message fails the row too.
    EXPECT_EQ(outcome.errors, c.message);
  }
}

// A name, an option or a code page that a message repeats cannot set the
// terminal's title, clear it or forge a line.
TEST(Filters, MessagesShowWhatTheyRepeatSoThatItCannotActOnATerminal) {
  // Nothing is written to this directory, since the rows that name a file expect it to be missing.
  TempDir dir;
  struct {
    const char* program;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {SRFTOPBM_PATH, {"\x1b]0;owned\a\x1b[2J\rfake: ok\nz.srf"},
       "srftopbm: \\x1b]0;owned\\x07\\x1b[2J\\x0dfake: ok\\x0az.srf: No such file or directory\n"},
      {SRFTOPBM_PATH, {"caf\xc3\xa9.srf"}, "srftopbm: caf\xc3\xa9.srf: No such file or directory\n"},
      {PBMTOSRF_PATH, {"--\x1b[2J"}, "pbmtosrf: unknown option --\\x1b[2J (see --help)\n"},
      {FONTTOPSF_PATH, {"-c", "85\xff\n0"},
       "fonttopsf: unknown code page 85\\xff\\x0a0: one of 437, 850, 852, 860, 863, 865, 866, or none (see --help)\n"},
      {FONTTOBDF_PATH, {"--name\x07"}, "fonttobdf: unknown option --name\\x07 (see --help)\n"},
  };
  // Status and output are checked along with the message: a tool that escaped the name well but
  // still wrote a result or ended with 0 would fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const test::Outcome outcome = run(c.program, dir, c.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, c.message);
  }
}

// A binary result would fill the screen and its bytes could drive the
// terminal: refused there, with nothing written; text goes out.
TEST(Filters, ABinaryResultIsRefusedOnATerminalAndTextIsNot) {
  TempDir dir;
  // The seed fixes the bytes, so each run of the test feeds the tools the same glyph table.
  const std::string glyphs = random_bytes(4096, 11);
  const std::string window = plain_window({});
  // The inputs for pbmtofont, psftofont and bdftofont are made by running the filter that writes
  // their format. If that writer breaks, its reader's row fails here as well.
  struct {
    const char* program;
    std::string input;
    // The default lets a row leave the arguments out; here --woff2 is the one row that gives some.
    std::vector<std::string> arguments = {};
  } cases[] = {
      {SRFTOPBM_PATH, std::string(1700, '\x55')}, {FONTTOPBM_PATH, glyphs}, {PBMTOSRF_PATH, window},
      {PBMTOFONT_PATH, run(FONTTOPBM_PATH, dir, {}, glyphs).output}, {FONTTOPSF_PATH, glyphs},
      {FONTTOOTB_PATH, glyphs}, {FONTTOTTF_PATH, glyphs}, {FONTTOTTF_PATH, glyphs, {"--woff2"}},
      {SCREENTOPPM_PATH, std::string(64000, '\x07')},
      {PSFTOFONT_PATH, run(FONTTOPSF_PATH, dir, {}, glyphs).output},
      {BDFTOFONT_PATH, run(FONTTOBDF_PATH, dir, {}, glyphs).output},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    // Messages begin with the program's name without its directory. For a path without a slash
    // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole string.
    const std::string name = std::string(c.program).substr(std::string(c.program).rfind('/') + 1);
    Launch launch;
    launch.arguments = c.arguments;
    launch.input = c.input;
    launch.output_kind = test::Output::TERMINAL;
    const test::Outcome outcome = test::run_tool(c.program, dir.path(), launch);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, name + ": standard output is a terminal; redirect the result to a file or a pipe\n");
    // The same launch, changed only to write to a pipe, must succeed. This shows that the terminal
    // caused the refusal and not the input or the arguments.
    launch.output_kind = test::Output::PIPE;
    EXPECT_EQ(test::run_tool(c.program, dir.path(), launch).status, 0);
  }
  // From here on the results are text, which a terminal may receive: first a BDF font, then a help
  // page.
  Launch launch;
  launch.input = glyphs;
  launch.output_kind = test::Output::TERMINAL;
  const test::Outcome bdf = test::run_tool(FONTTOBDF_PATH, dir.path(), launch);
  EXPECT_EQ(bdf.status, 0);
  EXPECT_EQ(bdf.output.rfind("STARTFONT 2.1", 0), 0u);
  // The tool asked is fonttopsf, whose font was refused on a terminal above: the refusal must
  // depend on what is written, not on which tool writes it. The lambda is called at once, so its
  // launch starts fresh, without the glyphs given to the one before.
  const test::Outcome help = [&] {
    Launch asked;
    asked.arguments = {"--help"};
    asked.output_kind = test::Output::TERMINAL;
    return test::run_tool(FONTTOPSF_PATH, dir.path(), asked);
  }();
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: ", 0), 0u);
}

TEST(Filters, EveryToolTakesAFileOrStandardInputAndHelp) {
  TempDir dir;
  const std::string glyphs = random_bytes(4096, 7);
  test::write_file(dir / "FONT.BIN", glyphs);
  for (const char* program : {FONTTOPBM_PATH, FONTTOPSF_PATH, FONTTOBDF_PATH}) {
    const test::Outcome from_file = run(program, dir, {"FONT.BIN"});
    EXPECT_EQ(from_file.status, 0) << program;
    // No argument, a lone dash, and a dash after the end of the options must each read standard
    // input. The first element spells out its type because the list's type is deduced from it; the
    // bare braces after it could not supply one.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"-"}, {"--", "-"}}) {
      EXPECT_EQ(run(program, dir, arguments, glyphs).status, 0) << program;
    }
    // These tools take one input at most, so a second name is an error.
    EXPECT_EQ(run(program, dir, {"a", "b"}).status, 1) << program;
  }
  for (const char* program : {PBMTOSRF_PATH, PBMTOFONT_PATH, FONTTOPSF_PATH, FONTTOBDF_PATH, PSFTOFONT_PATH, BDFTOFONT_PATH}) {
    const test::Outcome help = run(program, dir, {"--help"});
    EXPECT_EQ(help.status, 0) << program;
    EXPECT_EQ(help.output.rfind("Usage: ", 0), 0u) << program;
  }
  for (const char* program : {SRFTOPBM_PATH, FONTTOPBM_PATH, PBMTOSRF_PATH, PBMTOFONT_PATH, FONTTOPSF_PATH,
                              FONTTOBDF_PATH, FONTTOOTB_PATH, FONTTOTTF_PATH, SCREENTOPPM_PATH, PSFTOFONT_PATH,
                              BDFTOFONT_PATH}) {
    const std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
    const test::Outcome version = run(program, dir, {"--version"});
    EXPECT_EQ(version.status, 0) << program;
    // The literals around TOOLS_VERSION are joined to it at compile time, so it must be defined as
    // a quoted string.
    EXPECT_EQ(version.output, name + " " TOOLS_VERSION "\n");
  }
}

// "--" ends the options of every tool: a file whose name starts with a dash
// is read, as standard input would be.
TEST(Filters, TwoDashesEndTheOptionsOfEveryTool) {
  TempDir dir;
  // 1700 bytes are 85 rows of 20 bytes, eight pixels to a byte, so the picture made from them
  // below has the 160 x 85 pixels that pbmtosrf expects.
  const std::string srf = random_bytes(1700, 3);
  const std::string glyphs = random_bytes(4096, 5);
  const std::string window = run(SRFTOPBM_PATH, dir, {}, srf).output;
  const std::string sheet = run(FONTTOPBM_PATH, dir, {}, glyphs).output;
  const struct {
    const char* program;
    std::string bytes;
    std::vector<std::string> options = {};
  } cases[] = {
      {SRFTOPBM_PATH, srf},    {FONTTOPBM_PATH, glyphs}, {PBMTOSRF_PATH, window},
      {SCREENTOPPM_PATH, random_bytes(64000, 9), {"-w"}},
      {PBMTOFONT_PATH, sheet}, {FONTTOPSF_PATH, glyphs},
      {FONTTOOTB_PATH, glyphs, {"-n", "font"}},
      // Named as from standard input, since the font is otherwise named after its file.
      {FONTTOBDF_PATH, glyphs, {"-n", "font"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // Each round overwrites the same file, so it holds the current row's input when the tool opens
    // it.
    test::write_file(dir / "-x", c.bytes);
    // The run on standard input gives the result to compare with; it takes the same options, so
    // that the source of the bytes is all that differs.
    const test::Outcome from_stdin = run(c.program, dir, c.options, c.bytes);
    std::vector<std::string> arguments = c.options;
    // The row's own options must come before the two dashes, since after them they would be taken
    // for file names.
    arguments.insert(arguments.end(), {"--", "-x"});
    const test::Outcome named = run(c.program, dir, arguments);
    EXPECT_EQ(named.status, 0) << named.errors;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary results into the
    // test's log.
    EXPECT_TRUE(named.output == from_stdin.output);
  }
  // An option that needs a value and comes last has none to take. It must be refused, though the
  // glyphs on standard input are valid.
  const test::Outcome no_name = run(FONTTOBDF_PATH, dir, {"-n"}, glyphs);
  EXPECT_EQ(no_name.status, 1);
  EXPECT_EQ(no_name.output, "");
  EXPECT_NE(no_name.errors.rfind("fonttobdf: ", 0), std::string::npos) << no_name.errors;
}

}  // namespace

namespace {

// Each filter with a valid input for it, in g.in.
struct EveryFilter {
  const char* program;
  // The input's bytes themselves, not a file name: the test below both writes them to g.in and
  // sends them on standard input.
  std::string input;
};

// Runs some of the filters in dir to make the inputs of others, so dir must exist and those tools
// must work before a test can use the list. A new filter needs a row here to be covered by the
// closed handle test.
std::vector<EveryFilter> every_filter(const TempDir& dir) {
  const std::string glyphs = random_bytes(4096, 13);
  return {{SRFTOPBM_PATH, std::string(1700, '\x55')}, {FONTTOPBM_PATH, glyphs},
          {PBMTOSRF_PATH, plain_window({})}, {PBMTOFONT_PATH, run(FONTTOPBM_PATH, dir, {}, glyphs).output},
          {FONTTOPSF_PATH, glyphs}, {FONTTOBDF_PATH, glyphs},
          {FONTTOOTB_PATH, glyphs}, {FONTTOTTF_PATH, glyphs}, {SCREENTOPPM_PATH, random_bytes(64000, 17)},
          {PSFTOFONT_PATH, run(FONTTOPSF_PATH, dir, {}, glyphs).output},
          {BDFTOFONT_PATH, run(FONTTOBDF_PATH, dir, {}, glyphs).output}};
}

// Gives the part after the last slash, as the messages show it: "bin/srftopbm" gives "srftopbm".
// Without a slash the whole string is kept, because npos + 1 wraps to 0.
std::string name_of(const char* program) { return std::string(program).substr(std::string(program).rfind('/') + 1); }

}  // namespace

// A standard handle closed at the start is named as closed: no file is
// opened on its number, so an input file is never taken for the output.
TEST(Filters, AClosedStandardHandleIsNamedAsSuch) {
  TempDir dir;
  for (const EveryFilter& f : every_filter(dir)) {
    SCOPED_TRACE(f.program);
    test::write_file(dir / "g.in", f.input);
    // Both ways of input matter. Opening a file takes the lowest free descriptor, so with standard
    // output closed g.in could land on number 1 and the result would then be written to the input
    // file.
    for (const bool from_file : {true, false}) {
      Launch launch;
      if (from_file) launch.arguments = {"g.in"};
      launch.input = f.input;
      launch.output_kind = test::Output::CLOSED;
      const test::Outcome outcome = test::run_tool(f.program, dir.path(), launch);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.errors, name_of(f.program) + ": standard output: Bad file descriptor\n")
          << (from_file ? "a file input" : "standard input");
    }
    Launch closed_input;
    closed_input.input_kind = test::Input::CLOSED;
    const test::Outcome no_input = test::run_tool(f.program, dir.path(), closed_input);
    EXPECT_EQ(no_input.status, 1);
    EXPECT_EQ(no_input.output, "");
    EXPECT_EQ(no_input.errors, name_of(f.program) + ": standard input: Bad file descriptor\n");
    // The same launch, now with a file named: a closed standard input must not matter to a run
    // that has no need of it, and the result must equal that of an ordinary run.
    closed_input.arguments = {"g.in"};
    const test::Outcome from_file = test::run_tool(f.program, dir.path(), closed_input);
    EXPECT_EQ(from_file.status, 0) << from_file.errors;
    EXPECT_EQ(from_file.output, run(f.program, dir, {"g.in"}).output);
    Launch closed_errors;
    closed_errors.arguments = {"g.in"};
    closed_errors.errors_closed = true;
    // With standard error closed there is nowhere to read a message from, so the check is that the
    // result is unchanged by it.
    EXPECT_EQ(test::run_tool(f.program, dir.path(), closed_errors).output, from_file.output);
  }
}

// The options are checked in the order given, before anything is read: a
// bad one ends the run at once, even with an input that never ends.
TEST(Filters, EveryOptionIsCheckedBeforeTheInputIsRead) {
  TempDir dir;
  // Each value is 64, one past the 63 that 6 bits hold, so the very first colour is refused and
  // the message names colour 0.
  test::write_file(dir / "high.pal", std::string(768, '\x40'));
  // Two rows give fonttottf the same two bad options in opposite orders. Each expects the message
  // for whichever comes first, which pins the order of checking.
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {FONTTOTTF_PATH, {"-n", ""}, "fonttottf: a font name is 1 to 200 characters (see --help)\n"},
      {FONTTOOTB_PATH, {"-n", "a b"}, "fonttootb: a font name is printable ASCII without blanks (see --help)\n"},
      {FONTTOBDF_PATH, {"--name=" + std::string(201, 'x')}, "fonttobdf: a font name is 1 to 200 characters (see --help)\n"},
      {FONTTOTTF_PATH, {"-n", "", "-c", "999"}, "fonttottf: a font name is 1 to 200 characters (see --help)\n"},
      {FONTTOTTF_PATH, {"-c", "999", "-n", ""},
       "fonttottf: unknown code page 999: one of 437, 850, 852, 860, 863, 865, 866, or none (see --help)\n"},
      // The palette's rules and file too, before a byte of the screen.
      {SCREENTOPPM_PATH, {"--eight"}, "screentoppm: --eight says how the palette given with -p holds its colours (see --help)\n"},
      {SCREENTOPPM_PATH, {"-p", "missing.pal"}, "screentoppm: missing.pal: No such file or directory\n"},
      {SCREENTOPPM_PATH, {"-p", "high.pal"},
       "screentoppm: high.pal: colour 0 has the value 64, past the 63 of a 6-bit palette (for one of 8 bits, give --eight)\n"},
      {PSFTOFONT_PATH, {"-c", "437x"},
       "psftofont: unknown code page 437x: one of 437, 850, 852, 860, 863, 865, 866, or none (see --help)\n"},
      {BDFTOFONT_PATH, {"-n", "x"}, "bdftofont: unknown option -n (see --help)\n"},
      {FONTTOTTF_PATH, {"--copyright=", "-n", ""},
       "fonttottf: a copyright notice is 1 to 1000 characters of printable ASCII, such as (c) 1993 Name (see --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Launch launch;
    launch.arguments = c.arguments;
    launch.input_kind = test::Input::PIPE;
    // The pipe stays open and carries no bytes, so a tool that read its input first would wait
    // there instead of naming the bad option.
    launch.input_stays_open = true;
    const test::Outcome outcome = test::run_tool(c.program, dir.path(), launch);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.errors, c.message);
  }
}

// The fonts' dates: SOURCE_DATE_EPOCH as reproducible builds define it, a
// decimal number of seconds from 0 to the last that head's dates hold;
// anything else is refused, and named.
TEST(Filters, SourceDateEpochIsADecimalNumberThatTheFontsCanDate) {
  TempDir dir;
  test::write_file(dir / "g.bin", random_bytes(4096, 5));
  // head's created, from the font's own directory.
  const auto created = [](const std::string& font) -> long double {
    // An sfnt font starts with a 12-byte header, followed by table records of 16 bytes: tag,
    // checksum, offset and length, 4 bytes each. The bound asks for a whole record, so an empty or
    // short output ends the loop without reading past its end.
    for (std::size_t i = 0; 12 + 16 * i + 16 <= font.size(); ++i) {
      if (font.compare(12 + 16 * i, 4, "head") != 0) continue;
      std::size_t at = 0;
      // The table's offset is at byte 8 of its record, highest byte first: 00 00 01 2C gives 300.
      for (int b = 0; b < 4; ++b) at = at << 8 | static_cast<unsigned char>(font[12 + 16 * i + 8 + b]);
      long double date = 0;
      // The created date is the 8 bytes at offset 20 of head, highest byte first. A font cut short
      // makes at() throw rather than read beyond the string. The largest date needs 63 bits, so
      // the sum is exact where long double has at least that many significant bits.
      for (int b = 0; b < 8; ++b) date = date * 256 + static_cast<unsigned char>(font.at(at + 20 + b));
      return date;
    }
    // No date summed above can be negative, so -1 stands apart as the answer for a font without a
    // head table.
    return -1;
  };
  // A head date counts seconds from 1904 in a signed 64-bit number, and the variable counts from
  // 1970, 2082844800 seconds later. The last value that fits is therefore 9223372036854775807 -
  // 2082844800 = 9223372034771931007.
  const std::string last = "9223372034771931007";
  for (const char* program : {FONTTOTTF_PATH, FONTTOOTB_PATH}) {
    SCOPED_TRACE(program);
    const auto with_date = [&](const std::string& value) {
      Launch launch;
      // env sets the variable for the tool alone and then becomes that tool, so the status and
      // messages are the tool's own and the test's environment stays as it was.
      launch.arguments = {"SOURCE_DATE_EPOCH=" + value, program, "g.bin"};
      return test::run_tool("/usr/bin/env", dir.path(), launch);
    };
    // The numbers are one past the last, the largest signed 64-bit value, which would overflow
    // once the years from 1904 are added, and one too long for 64 bits even unsigned. The rest are
    // not plain digits: a sign, an exponent, a leading blank and a terminal sequence, which the
    // message must show escaped.
    const struct {
      std::string value, shown;
    } bad[] = {
        {"9223372034771931008", "9223372034771931008"}, {"9223372036854775807", "9223372036854775807"},
        {"99999999999999999999", "99999999999999999999"}, {"-1", "-1"}, {"1e9", "1e9"}, {" 1", " 1"},
        {"12\x1b[2J", "12\\x1b[2J"},
    };
    for (const auto& b : bad) {
      SCOPED_TRACE(b.shown);
      const test::Outcome outcome = with_date(b.value);
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(outcome.errors, name_of(program) + ": SOURCE_DATE_EPOCH " + b.shown +
                                    " is not a whole number of seconds from 0 to " + last + "\n");
    }
    // Both ends of the range are accepted: 0 becomes the distance from 1904 to 1970, and the last
    // value becomes 2^63 - 1, the largest date the field holds.
    EXPECT_EQ(created(with_date("0").output), 2082844800.0L);
    EXPECT_EQ(created(with_date(last).output), 9223372036854775807.0L);
    // An empty value is no error: the font must get the same date as in a run for which the test
    // sets no value.
    EXPECT_EQ(created(with_date("").output), created(run(program, dir, {"g.bin"}).output));
  }
}

// A full output is named as full, also after the WOFF2 encoder, which must
// leave standard error as it found it.
TEST(Filters, AFullOutputIsNamedByEveryFontWriter) {
  TempDir dir;
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--woff2"}, std::vector<std::string>{}}) {
    Launch launch;
    launch.arguments = arguments;
    launch.input = random_bytes(4096, 3);
    launch.output_kind = test::Output::FULL;
    const test::Outcome outcome = test::run_tool(FONTTOTTF_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, 1);
    // The comparison is exact, so it fails if the encoder's own text reaches standard error, and
    // also if standard error is not restored and the message is lost.
    EXPECT_EQ(outcome.errors, "fonttottf: standard output: No space left on device\n");
  }
}
