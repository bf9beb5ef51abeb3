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

const std::string HEADER =
    ".RAW to .SRF converter  //  VKO 12/93\r\n\r\n"
    "Usage:  BITCROP name  (converts name.raw to name.srf)\r\n\r\n";
const std::string PROMPT = "File name (no extension): ";
constexpr int LOCATION_FILE = 1;
constexpr int CONSOLE_FILE = 3;  // the checks inside the name dialogue

// An image with one ink pixel at column 74, row 124: byte 10 of the bitmap is 0x40.
std::string image(std::size_t size = 64000) {
  std::string bytes(size, '\0');
  bytes[124 * 320 + 74] = 1;
  for (std::size_t i = 64000; i < size; ++i) bytes[i] = '\xff';
  return bytes;
}

std::string bitmap() {
  std::string bytes(1700, '\0');
  bytes[10] = 0x40;
  return bytes;
}

struct Case {
  const char* why;
  Launch launch;
  std::function<void(const TempDir&)> setup;
  int status;
  std::string console;  // what precedes the error line, or the whole output when status is 0
  std::function<void(const TempDir&)> check;
  int location_file = LOCATION_FILE;
};

void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.launch.max_files > 0 && !TOOLS_ARE_STATIC) continue;
    TempDir dir;
    if (c.setup) c.setup(dir);
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), c.launch);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0 || c.status == 255) {
      EXPECT_EQ(outcome.output, c.console);
    } else if (c.launch.output_kind != Output::CLOSED) {
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, c.console, c.status, c.location_file));
    }
    if (c.check) c.check(dir);
  }
}

void picture(const TempDir& dir) { test::write_file(dir / "pic.raw", image()); }

void converted(const TempDir& dir) {
  EXPECT_EQ(test::read_file(dir / "pic.srf"), bitmap());
  EXPECT_EQ(test::read_file(dir / "pic.raw"), image());
}

void no_output(const TempDir& dir) { EXPECT_FALSE(test::exists(dir / "pic.srf")); }

Launch with_arguments(std::vector<std::string> arguments) {
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

Launch typed(std::string input, Input kind = Input::FILE) {
  Launch launch;
  launch.input = std::move(input);
  launch.input_kind = kind;
  return launch;
}

TEST(BitcropRun, MainAndPromptPaths) {
  Launch two = typed("pic\r\n");
  two.arguments = {"other", "names"};
  Launch to_file = with_arguments({"pic"});
  to_file.output_kind = Output::FILE;
  run_cases({
      {"one argument", with_arguments({"pic"}), picture, 0, HEADER, converted},
      {"input longer than 64000 bytes",
       with_arguments({"pic"}),
       [](const TempDir& d) { test::write_file(d / "pic.raw", image(70000)); },
       0, HEADER,
       [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic.srf"), bitmap()); }},
      {"existing output of another length is replaced",
       with_arguments({"pic"}),
       [](const TempDir& d) {
         picture(d);
         test::write_file(d / "pic.srf", std::string(5000, 'x'));
       },
       0, HEADER, converted},
      {"no argument: prompt, line ends with CR LF", typed("pic\r\nignored\r\n"), picture, 0, HEADER + PROMPT, converted},
      {"no argument: line ends with CR alone", typed("pic\r"), picture, 0, HEADER + PROMPT, converted},
      {"two arguments are ignored", two, picture, 0, HEADER + PROMPT, converted},
      {"from a pipe", typed("pic\r\n", Input::PIPE), picture, 0, HEADER + PROMPT, converted},
      {"a lone line feed is part of the name",
       typed("pic\nx"),
       [](const TempDir& d) { test::write_file(d / "pic\nx.raw", image()); },
       0, HEADER + PROMPT,
       [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic\nx.srf"), bitmap()); }},
      {"^Z ends the name", typed("pic\x1arest\r\n"), picture, 0, HEADER + PROMPT, converted},
      {"blanks around a typed name are kept",
       typed(" pic \r\n"),
       [](const TempDir& d) { test::write_file(d / " pic .raw", image()); },
       0, HEADER + PROMPT,
       [](const TempDir& d) { EXPECT_EQ(test::read_file(d / " pic .srf"), bitmap()); }},
      {"a quoted blank in one argument is one name",
       with_arguments({"my pic"}),
       [](const TempDir& d) { test::write_file(d / "my pic.raw", image()); },
       0, HEADER,
       [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "my pic.srf"), bitmap()); }},
      {"empty line names .raw and .srf",
       typed("\r\n"),
       [](const TempDir& d) { test::write_file(d / ".raw", image()); },
       0, HEADER + PROMPT,
       [](const TempDir& d) { EXPECT_EQ(test::read_file(d / ".srf"), bitmap()); }},
      {"empty input is an empty name, so .raw is missing", typed(""), nullptr, 2, HEADER + PROMPT, nullptr},
      {"standard output redirected to a file gets the error line after the text",
       [] {
         Launch l = typed("missing\r\n");
         l.output_kind = Output::FILE;
         return l;
       }(),
       nullptr, 2, HEADER + PROMPT, nullptr},
      {"standard output on a full device is no failure",
       [] {
         Launch l = with_arguments({"pic"});
         l.output_kind = Output::FULL;
         return l;
       }(),
       picture, 0, "", converted},
      {"standard output to a file", to_file, picture, 0, HEADER, converted},
  });
}

TEST(BitcropRun, NameCuts) {
  std::vector<Case> cases;
  struct {
    std::size_t length;
    const char* output_tail;
    const char* input_tail;
  } cuts[] = {{251, ".srf", ".raw"}, {252, ".sr", ".ra"}, {253, ".s", ".r"}};
  for (const auto& cut : cuts) {
    const std::string base(cut.length, 'n');
    cases.push_back({"cut keeps the names apart", with_arguments({base}),
                     [=](const TempDir& d) { test::write_file(d / (base + cut.input_tail), image()); }, 0, HEADER,
                     [=](const TempDir& d) { EXPECT_EQ(test::read_file(d / (base + cut.output_tail)), bitmap()); }});
  }
  for (const std::size_t length : {254, 255}) {
    const std::string base(length, 'n');
    const std::string both = (base + ".").substr(0, 255);
    cases.push_back({"names made equal by the cut are refused", with_arguments({base}),
                     [=](const TempDir& d) { test::write_file(d / both, image()); }, 104, HEADER,
                     [=](const TempDir& d) { EXPECT_EQ(test::read_file(d / both), image()); }});
  }
  cases.push_back({"a 300-character line keeps 255 and is refused the same way",
                   typed(std::string(300, 'n') + "\r\n"), nullptr, 104, HEADER + PROMPT, nullptr});
  run_cases(cases);
}

TEST(BitcropRun, FailureCodesOfARealSystem) {
  Launch few_handles = with_arguments({"pic"});
  few_handles.max_files = 3;
  Launch nobody = with_arguments({"pic"});
  nobody.unprivileged = true;
  Launch closed_output = with_arguments({"pic"});
  closed_output.output_kind = Output::CLOSED;
  Launch closed_input = typed("");
  closed_input.input_kind = Input::CLOSED;
  Launch broken_pipe_quiet = with_arguments({"pic"});
  broken_pipe_quiet.output_kind = Output::BROKEN_PIPE;

  run_cases({
      {"missing input", with_arguments({"pic"}), nullptr, 2, HEADER, no_output},
      {"missing directory", with_arguments({"nowhere/pic"}), nullptr, 3, HEADER, nullptr},
      {"a file in the way of a directory",
       with_arguments({"plain/pic"}),
       [](const TempDir& d) { test::write_file(d / "plain", "x"); },
       3, HEADER, nullptr},
      {"no handle free", few_handles, picture, 4, HEADER, no_output},
      {"input that may be read but not written",
       nobody,
       [](const TempDir& d) {
         picture(d);
         ::chmod((d / "pic.raw").c_str(), 0444);
       },
       5, HEADER,
       [](const TempDir& d) {
         no_output(d);
         EXPECT_EQ(test::read_file(d / "pic.raw"), image());
       }},
      {"input that is a directory",
       with_arguments({"pic"}),
       [](const TempDir& d) { ::mkdir((d / "pic.raw").c_str(), 0755); },
       5, HEADER, no_output},
      {"output that is a directory",
       with_arguments({"pic"}),
       [](const TempDir& d) {
         picture(d);
         ::mkdir((d / "pic.srf").c_str(), 0755);
       },
       5, HEADER, nullptr},
      {"read-only output keeps its bytes",
       nobody,
       [](const TempDir& d) {
         picture(d);
         ::chmod((d / "pic.raw").c_str(), 0666);
         test::write_file(d / "pic.srf", "old");
         ::chmod((d / "pic.srf").c_str(), 0444);
       },
       5, HEADER, [](const TempDir& d) { EXPECT_EQ(test::read_file(d / "pic.srf"), "old"); }},
      {"standard output closed", closed_output, picture, 6, "", no_output},
      {"standard input closed at the prompt", closed_input, picture, 6, HEADER + PROMPT, no_output, CONSOLE_FILE},
      {"short input",
       with_arguments({"pic"}),
       [](const TempDir& d) { test::write_file(d / "pic.raw", image(63999)); },
       100, HEADER, no_output},
      {"output on a full medium",
       with_arguments({"pic"}),
       [](const TempDir& d) {
         picture(d);
         ::symlink("/dev/full", (d / "pic.srf").c_str());
       },
       101, HEADER, nullptr},
      {"a pipe with no reader at the end of the run is no failure", broken_pipe_quiet, picture, 0, "", converted},
  });
}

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
  test::write_file(dir / "pic.raw", "short");
  const auto short_read = test::run_tool(BITCROP_PATH, dir.path(), with_arguments({"pic"}));
  EXPECT_EQ(missing.output, again.output);
  const std::string a = missing.output.substr(HEADER.size() + 18);
  const std::string b = short_read.output.substr(HEADER.size() + 18);
  EXPECT_NE(a, b);
}

}  // namespace
