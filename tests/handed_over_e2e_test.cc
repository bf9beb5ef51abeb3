// What a caller hands over, as a shell or a parent process really does it:
// standard handles closed at the start, standard output into the run's own
// files, a terminal in raw mode, non-blocking pipes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

namespace {

using test::Input;
using test::FONTGRAB_FILE;
using test::BITCROP_FILE;
using test::Launch;
using test::named;
using test::Output;
using test::TempDir;

using test::BITCROP_HEADER;
using test::BITCROP_PROMPT;
using test::FONTGRAB_BANNER;



// A file the run opens gets the number of a standard handle that was closed
// at the start; it is still the run's own, closed and its close checked.
TEST(HandedOver, AFileOnTheNumberOfAClosedStandardHandleIsClosedAndItsCloseChecked) {
  if (!test::strace_works()) GTEST_SKIP() << "strace is missing or may not trace here";
  TempDir dir;
  test::write_file(dir / "p.raw", test::screen());
  Launch launch;
  launch.arguments = {"ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", "/dev/null", "-P", dir / "p.srf",
                      "-e", "trace=close", "-e", "inject=close:error=EIO", BITCROP_PATH, "p"};
  launch.input_kind = Input::CLOSED;
  launch.errors_closed = true;
  const test::Outcome outcome = test::run_tool("/usr/bin/env", dir.path(), launch);
  EXPECT_EQ(outcome.status, 162);
  EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, 162, BITCROP_FILE));

  // Without the fault: the input closed before the output is opened, so both
  // get the number 0, and the run converts.
  TempDir plain;
  test::write_file(plain / "p.raw", test::screen());
  Launch untraced = named("p");
  untraced.input_kind = Input::CLOSED;
  untraced.errors_closed = true;
  EXPECT_EQ(test::run_tool(BITCROP_PATH, plain.path(), untraced).status, 0);
  EXPECT_EQ(test::read_file(plain / "p.srf").size(), 1700u);
}

// Standard output redirected into the run's own input or output: refused
// with 104 before the output is created. Into the input, nothing at all is
// written, so the input keeps every byte; into the output, the console text
// and the error line are what the user sent there.
TEST(HandedOver, StandardOutputIntoTheRunsOwnFilesIsRefusedWith104) {
  struct {
    const char* why;
    const char* tool;
    std::string argument, into;
    bool read_write;  // 1<> instead of >
    std::string input_name, input;
    std::string console;  // what the file standard output went to holds, before the error line
    int location_file;
  } cases[] = {
      {"bitcrop p > p.srf", BITCROP_PATH, "p", "p.srf", false, "p.raw", test::screen(), BITCROP_HEADER, BITCROP_FILE},
      {"bitcrop p 1<> p.raw", BITCROP_PATH, "p", "p.raw", true, "p.raw", test::screen(), "", 0},
      {"fontgrab f.gk > FONT.BIN", FONTGRAB_PATH, "f.gk", "FONT.BIN", false, "f.gk", test::font_file(), FONTGRAB_BANNER,
       FONTGRAB_FILE},
      {"fontgrab f.gk 1<> f.gk", FONTGRAB_PATH, "f.gk", "f.gk", true, "f.gk", test::font_file(), "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / c.input_name, c.input);
    Launch launch = named(c.argument);
    launch.output_kind = Output::INTO;
    launch.output_into = c.into;
    launch.output_into_read_write = c.read_write;
    const test::Outcome outcome = test::run_tool(c.tool, dir.path(), launch);
    EXPECT_EQ(outcome.status, 104);
    EXPECT_TRUE(test::read_file(dir / c.input_name) == c.input) << "the input was written";
    if (c.read_write) continue;
    EXPECT_TRUE(test::ends_with_error_line(test::read_file(dir / c.into), c.console, 104, c.location_file));
  }
}

TEST(HandedOver, AFilterRefusesToWriteOverItsOwnInput) {
  TempDir dir;
  const std::string srf(1700, '\x5a');
  test::write_file(dir / "x.srf", srf);
  Launch launch = named("x.srf");
  launch.output_kind = Output::INTO;
  launch.output_into = "x.srf";
  launch.output_into_read_write = true;
  const test::Outcome outcome = test::run_tool(SRFTOPBM_PATH, dir.path(), launch);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, "srftopbm: x.srf: standard output is this input file; write elsewhere\n");
  EXPECT_TRUE(test::read_file(dir / "x.srf") == srf);
}

// Once a line has ended at a carriage return, the reader asks for nothing
// more: a raw terminal sends Enter as a lone carriage return, and a pipe may
// stay open after one.
TEST(HandedOver, ALoneCarriageReturnEndsTheTypedNameAtOnce) {
  struct {
    const char* why;
    Input input;
    bool raw;
  } cases[] = {
      {"a terminal in raw mode", Input::TERMINAL, true},
      {"a pipe that stays open", Input::PIPE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / "p.raw", test::screen());
    Launch launch;
    launch.input = "p\r";
    launch.input_kind = c.input;
    launch.raw_terminal = c.raw;
    launch.input_stays_open = c.input == Input::PIPE;
    if (c.input == Input::TERMINAL) launch.output_kind = Output::TERMINAL;
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(test::read_file(dir / "p.srf").size(), 1700u);
  }
}

// A parent that shares its pipes may leave them non-blocking: the answer to
// the prompt, and room in a full pipe, are waited for.
TEST(HandedOver, NonBlockingStandardHandlesAreWaitedFor) {
  {
    SCOPED_TRACE("the answer comes late");
    TempDir dir;
    test::write_file(dir / "p.raw", test::screen());
    Launch launch;
    launch.input = "p\r\n";
    launch.input_kind = Input::PIPE;
    launch.input_delay_ms = 300;
    launch.non_blocking = true;
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, BITCROP_HEADER + BITCROP_PROMPT);
  }
  {
    SCOPED_TRACE("standard output full for a while");
    TempDir dir;
    test::write_file(dir / "p.raw", test::screen());
    Launch launch = named("p");
    launch.output_kind = Output::STALLED_PIPE;
    launch.stall_ms = 300;
    launch.non_blocking = true;
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output, BITCROP_HEADER);
  }
}

}  // namespace
