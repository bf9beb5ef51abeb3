/*
 * Runs the bitcrop tool as a real process in temporary directories and compares its exit status,
 * console text and files with what is expected. Most tests are rows of a table: a launch
 * description, an optional setup that lays out files, the expected results and an optional check
 * of the files left behind, which one runner takes in that order. The remaining tests launch the
 * tool directly, because they need a break, a terminal on both sides or several runs in one
 * directory. Small helpers build the launches, the input image and the matching bitmap, so that
 * rows state just what is special about them.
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
using test::Output;
using test::TempDir;

const std::string& HEADER = test::BITCROP_HEADER;
const std::string& PROMPT = test::BITCROP_PROMPT;
constexpr int LOCATION_FILE = test::BITCROP_FILE;
using test::CONSOLE_FILE;

// An image with one ink pixel at column 74, row 124: byte 10 of the bitmap is 0x40.
std::string image(std::size_t size = 64000) {
  // The buffer must reach past index 124 * 320 + 74 = 39754, so a size below 39755 would make the
  // next line write out of bounds. The shortest size used here is 63999.
  std::string bytes(size, '\0');
  bytes[124 * 320 + 74] = 1;
  // Runs just for sizes above 64000. The tail is filled with non-zero bytes, so a tool that let
  // them into the picture would not produce the same bitmap as for the plain image.
  for (std::size_t i = 64000; i < size; ++i) bytes[i] = '\xff';
  return bytes;
}

std::string bitmap() {
  // A complete output file is exactly 1700 bytes long. Comparing whole strings therefore checks
  // the length as well as the single set bit.
  std::string bytes(1700, '\0');
  bytes[10] = 0x40;
  return bytes;
}

// Rows are aggregates: some name their members, others are filled by position, so the order of the
// members matters to both. A row that leaves out setup or check gets an empty function, which the
// runner skips.
struct Case {
  const char* why;
  Launch launch;
  std::function<void(const TempDir&)> setup = nullptr;
  // Has no default, unlike the members around it that may be left out, so a row should always
  // state it.
  int status;
  std::string console;  // what precedes the error line, or the whole output when status is 0
  std::function<void(const TempDir&)> check = nullptr;
  // Passed on to the check of the error line. A row overrides it when the failure is raised in the
  // console code instead of the tool's own.
  int location_file = LOCATION_FILE;
};

// Gives each row a directory of its own, so files from one row cannot influence the next. Setup
// has to come before the launch and check after it, while the directory still exists.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    if (c.setup) c.setup(dir);
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), c.launch);
    EXPECT_EQ(outcome.status, c.status);
    // Success and a break (255) print no error line, so the output must equal the expected text
    // exactly. Any other status goes to the branch below, where an error line has to follow that
    // text.
    if (c.status == 0 || c.status == 255) {
      EXPECT_EQ(outcome.output, c.console);
    } else if (c.launch.output_kind != Output::CLOSED) {
      // With standard output closed there is no text to compare, so such a row is judged by its
      // status and its files, and its console member is not looked at.
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, c.console, c.status, c.location_file));
    }
    if (c.check) c.check(dir);
  }
}

void picture(const TempDir& dir) { test::write_file(dir / "pic.raw", image()); }

// Also compares the input with its original bytes: the tool opens it for writing too, as the row
// with a 0444 input shows, so damage to it has to be noticed.
void converted(const TempDir& dir) {
  EXPECT_EQ(test::read_file(dir / "pic.srf"), bitmap());
  EXPECT_EQ(test::read_file(dir / "pic.raw"), image());
}

void no_output(const TempDir& dir) { EXPECT_FALSE(test::exists(dir / "pic.srf")); }

// One argument is taken as the name and suppresses the prompt, so rows built with this usually
// expect the header alone.
Launch with_arguments(std::vector<std::string> arguments) {
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

// Leaves the arguments empty, which makes the tool prompt and read the name from standard input.
// The text is passed as raw bytes, so the caller has to supply the line end.
Launch typed(std::string input, Input kind = Input::FILE) {
  Launch launch;
  launch.input = std::move(input);
  launch.input_kind = kind;
  return launch;
}

TEST(BitcropRun, MainAndPromptPaths) {
  // The typed name and the arguments differ on purpose: since pic.srf is the file checked, the row
  // passes only if the name came from standard input.
  Launch two = typed("pic\r\n");
  two.arguments = {"other", "names"};
  Launch to_file = with_arguments({"pic"});
  to_file.output_kind = Output::FILE;
  run_cases({
      {.why = "one argument",
       .launch = with_arguments({"pic"}),
       .setup = picture,
       .status = 0,
       .console = HEADER,
       .check = converted},
      {.why = "input longer than 64000 bytes",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) { test::write_file(d / "pic.raw", image(70000)); },
       .status = 0,
       .console = HEADER,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic.srf"), bitmap()); }},
      {.why = "existing output of another length is replaced",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) {
         // The old output is 5000 bytes, longer than the 1700 written. A tool that overwrote it
         // without emptying it first would leave 3300 old bytes at the end and fail the
         // comparison.
         picture(d);
         test::write_file(d / "pic.srf", std::string(5000, 'x'));
       },
       .status = 0,
       .console = HEADER,
       .check = converted},
      {.why = "no argument: prompt, line ends with CR LF",
       .launch = typed("pic\r\nignored\r\n"),
       .setup = picture,
       .status = 0,
       .console = HEADER + PROMPT,
       .check = converted},
      {.why = "no argument: line ends with CR alone",
       .launch = typed("pic\r"),
       .setup = picture,
       .status = 0,
       .console = HEADER + PROMPT,
       .check = converted},
      {.why = "two arguments are ignored",
       .launch = two,
       .setup = picture,
       .status = 0,
       .console = HEADER + PROMPT,
       .check = converted},
      {.why = "from a pipe",
       .launch = typed("pic\r\n", Input::PIPE),
       .setup = picture,
       .status = 0,
       .console = HEADER + PROMPT,
       .check = converted},
      {.why = "a lone line feed is part of the name",
       .launch = typed("pic\nx"),
       .setup = [](const TempDir& d) { test::write_file(d / "pic\nx.raw", image()); },
       .status = 0,
       .console = HEADER + PROMPT,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic\nx.srf"), bitmap()); }},
      {.why = "^Z ends the name",
       .launch = typed("pic\x1arest\r\n"),
       .setup = picture,
       .status = 0,
       .console = HEADER + PROMPT,
       .check = converted},
      {.why = "blanks around a typed name are kept",
       .launch = typed(" pic \r\n"),
       .setup = [](const TempDir& d) { test::write_file(d / " pic .raw", image()); },
       .status = 0,
       .console = HEADER + PROMPT,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / " pic .srf"), bitmap()); }},
      {.why = "a quoted blank in one argument is one name",
       .launch = with_arguments({"my pic"}),
       .setup = [](const TempDir& d) { test::write_file(d / "my pic.raw", image()); },
       .status = 0,
       .console = HEADER,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "my pic.srf"), bitmap()); }},
      {.why = "empty line names .raw and .srf",
       .launch = typed("\r\n"),
       .setup = [](const TempDir& d) { test::write_file(d / ".raw", image()); },
       .status = 0,
       .console = HEADER + PROMPT,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / ".srf"), bitmap()); }},
      {.why = "empty input is an empty name, so .raw is missing",
       .launch = typed(""),
       .status = 2,
       .console = HEADER + PROMPT},
      {.why = "standard output redirected to a file gets the error line after the text",
       .launch = [] {
         // No file of this name is set up, so the run fails with 2 after the prompt. The error
         // line must then come behind the header and prompt in the same file.
         Launch l = typed("missing\r\n");
         l.output_kind = Output::FILE;
         return l;
       }(),
       .status = 2,
       .console = HEADER + PROMPT},
      {.why = "standard output on a full device is no failure",
       .launch = [] {
         Launch l = with_arguments({"pic"});
         // Text sent to a full device is lost, so the expected console is empty. The status stays
         // 0 and the conversion must still be complete.
         l.output_kind = Output::FULL;
         return l;
       }(),
       .setup = picture,
       .status = 0,
       .console = "",
       .check = converted},
      {.why = "standard output to a file",
       .launch = to_file,
       .setup = picture,
       .status = 0,
       .console = HEADER,
       .check = converted},
  });
}

// File names are cut to 255 characters after the extension is added. As long as at least one
// letter of the extension survives, input and output remain different files; once none does, the
// run must be refused before the input is overwritten.
TEST(BitcropRun, NameCuts) {
  std::vector<Case> cases;
  // Each length plus its tail makes 255: 251 + 4, 252 + 3 and 253 + 2.
  struct {
    std::size_t length;
    const char* output_tail;
    const char* input_tail;
  } cuts[] = {{251, ".srf", ".raw"}, {252, ".sr", ".ra"}, {253, ".s", ".r"}};
  // The lambdas capture by copy because base and cut are gone by the time run_cases calls them
  // after the loop.
  for (const auto& cut : cuts) {
    const std::string base(cut.length, 'n');
    cases.push_back({"cut keeps the names apart", with_arguments({base}),
                     [=](const TempDir& d) { test::write_file(d / (base + cut.input_tail), image()); }, 0, HEADER,
                     [=](const TempDir& d) { EXPECT_EQ(test::read_file(d / (base + cut.output_tail)), bitmap()); }});
  }
  for (const std::size_t length : {254, 255}) {
    const std::string base(length, 'n');
    // For 254 the dot still fits and both names end in it; for 255 even the dot is cut off. Either
    // way input and output share this one name, and the check proves that the image under it is
    // untouched.
    const std::string both = (base + ".").substr(0, 255);
    cases.push_back({"names made equal by the cut are refused", with_arguments({base}),
                     [=](const TempDir& d) { test::write_file(d / both, image()); }, 104, HEADER,
                     [=](const TempDir& d) { EXPECT_EQ(test::read_file(d / both), image()); }});
  }
  // No input file is set up, yet the expected code is 104 and not 2: the names are compared before
  // the tool tries to open the input.
  cases.push_back({"a 300-character line keeps 255 and is refused the same way",
                   typed(std::string(300, 'n') + "\r\n"), nullptr, 104, HEADER + PROMPT, nullptr});
  run_cases(cases);
}

TEST(BitcropRun, FailureCodesOfARealSystem) {
  Launch nobody = with_arguments({"pic"});
  // Root is not held back by permission bits, so the rows about read-only files need a user
  // without privileges to be refused.
  nobody.unprivileged = true;
  Launch closed_output = with_arguments({"pic"});
  closed_output.output_kind = Output::CLOSED;
  Launch closed_input = typed("");
  closed_input.input_kind = Input::CLOSED;
  Launch broken_pipe_quiet = with_arguments({"pic"});
  // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default. The row
  // using this expects a normal exit with 0, so the tool must survive it.
  broken_pipe_quiet.output_kind = Output::BROKEN_PIPE;

  run_cases({
      {.why = "missing input",
       .launch = with_arguments({"pic"}),
       .status = 2,
       .console = HEADER,
       .check = no_output},
      {.why = "missing directory",
       .launch = with_arguments({"nowhere/pic"}),
       .status = 3,
       .console = HEADER},
      {.why = "a file in the way of a directory",
       .launch = with_arguments({"plain/pic"}),
       .setup = [](const TempDir& d) { test::write_file(d / "plain", "x"); },
       .status = 3,
       .console = HEADER},
      {.why = "input that may be read but not written",
       .launch = nobody,
       .setup = [](const TempDir& d) {
         // Mode 0444 would be enough for reading, so the expected 5 shows that the input is opened
         // for reading and writing.
         picture(d);
         ::chmod((d / "pic.raw").c_str(), 0444);
       },
       .status = 5,
       .console = HEADER,
       .check = [](const TempDir& d) {
         // The refusal comes before the output is created, hence no pic.srf.
         no_output(d);
         EXPECT_EQ(test::read_file(d / "pic.raw"), image());
       }},
      {.why = "input that is a directory",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) { ::mkdir((d / "pic.raw").c_str(), 0755); },
       .status = 5,
       .console = HEADER,
       .check = no_output},
      {.why = "output that is a directory",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) {
         picture(d);
         ::mkdir((d / "pic.srf").c_str(), 0755);
       },
       .status = 5,
       .console = HEADER},
      {.why = "read-only output keeps its bytes",
       .launch = nobody,
       .setup = [](const TempDir& d) {
         // The input is made writable for everyone so that the unprivileged tool gets past it. The
         // read-only output is then the one file that can cause the 5.
         picture(d);
         ::chmod((d / "pic.raw").c_str(), 0666);
         // The old content must survive: a refused open may not empty the file first.
         test::write_file(d / "pic.srf", "old");
         ::chmod((d / "pic.srf").c_str(), 0444);
       },
       .status = 5,
       .console = HEADER,
       .check = [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic.srf"), "old"); }},
      {.why = "standard output closed",
       .launch = closed_output,
       .setup = picture,
       .status = 6,
       .console = "",
       .check = no_output},
      {.why = "standard input closed at the prompt",
       .launch = closed_input,
       .setup = picture,
       .status = 6,
       .console = HEADER + PROMPT,
       .check = no_output,
       .location_file = CONSOLE_FILE},
      {.why = "short input",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) { test::write_file(d / "pic.raw", image(63999)); },
       .status = 100,
       .console = HEADER,
       .check = no_output},
      {.why = "output on a full medium",
       .launch = with_arguments({"pic"}),
       .setup = [](const TempDir& d) {
         picture(d);
         // Opening /dev/full succeeds and writing to it fails for lack of space, so the run gets
         // as far as the output and ends with 101 instead of an open error.
         EXPECT_EQ(::symlink("/dev/full", (d / "pic.srf").c_str()), 0);
       },
       .status = 101,
       .console = HEADER},
      {.why = "a pipe with no reader at the end of the run is no failure",
       .launch = broken_pipe_quiet,
       .setup = picture,
       .status = 0,
       .console = "",
       .check = converted},
  });
}

TEST(BitcropRun, NoHandleFreeEndsWith4) {
  if (!TOOLS_ARE_STATIC) GTEST_SKIP() << "a dynamically linked tool cannot even load its libraries with 3 handles";
  Launch few_handles = with_arguments({"pic"});
  // Descriptors 0, 1 and 2 already use up a limit of 3, so the header can still be printed but
  // opening the input fails.
  few_handles.max_files = 3;
  run_cases({{.why = "no handle free",
              .launch = few_handles,
              .setup = picture,
              .status = 4,
              .console = HEADER,
              .check = no_output}});
}

// The output must match exactly, which rules out an error line, and the picture is present so that
// a missing pic.srf can be put down to the break.
TEST(BitcropRun, BreakAtThePromptEndsWith255AndNoErrorLine) {
  TempDir dir;
  picture(dir);
  Launch launch = typed("", Input::PIPE);
  launch.output_kind = Output::TERMINAL;
  launch.break_after = PROMPT;
  const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.output, HEADER + PROMPT);
  no_output(dir);
}

TEST(BitcropRun, OneEnterOnATerminalEndsTheTypedLine) {
  TempDir dir;
  picture(dir);
  // On a terminal the line feed of the Enter key ends the name, whereas from a file a lone line
  // feed belongs to it, as a row in MainAndPromptPaths shows.
  Launch launch = typed("pic\n", Input::TERMINAL);
  launch.output_kind = Output::TERMINAL;
  const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, HEADER + PROMPT);
  converted(dir);
}

TEST(BitcropRun, SameFailureTwiceGivesTheSameLineAndDifferentChecksDifferentLines) {
  TempDir dir;
  const auto missing = test::run_tool(BITCROP_PATH, dir.path(), with_arguments({"pic"}));
  const auto again = test::run_tool(BITCROP_PATH, dir.path(), with_arguments({"pic"}));
  // Written only after the two runs that need the file to be missing. Its 5 bytes fall short of
  // 64000, so the third run fails at a different check.
  test::write_file(dir / "pic.raw", "short");
  const auto short_read = test::run_tool(BITCROP_PATH, dir.path(), with_arguments({"pic"}));
  EXPECT_EQ(missing.output, again.output);
  // Skips the header and the first 18 characters of the error line, so a difference there alone
  // does not satisfy the comparison; the remainder must differ too. Output shorter than that would
  // make substr throw.
  const std::string a = missing.output.substr(HEADER.size() + 18);
  const std::string b = short_read.output.substr(HEADER.size() + 18);
  EXPECT_NE(a, b);
}

}  // namespace
