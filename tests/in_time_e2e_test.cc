// The moments that no test can hit by waiting: a break that lands just before
// a call that waits, and another process acting between a look at a file and
// its use. strace makes each moment happen on demand: it delivers SIGINT as
// the tool enters a chosen call, or holds the tool inside one while the test
// acts.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/fifo_peer.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

namespace {

using test::Input;
using test::BITCROP_FILE;
using test::Launch;
using test::named;
using test::Output;
using test::TempDir;

using test::BITCROP_HEADER;
using test::BITCROP_PROMPT;


// The tool's run under strace, which acts at the when-th call of syscall that
// names path (any call when path is empty). LeakSanitizer cannot run under a
// tracer, so a sanitizer build leaves leaks to its other tests here.
test::Outcome traced(const std::string& tool, const TempDir& dir, Launch launch, const std::string& syscall,
                     const std::string& action, const std::string& path = {}, int when = 1) {
  std::vector<std::string> words = {"ASAN_OPTIONS=detect_leaks=0", "strace", "-qq", "-o", "/dev/null"};
  // The name as the tool gives it, and as the handle's path reads.
  if (!path.empty()) words.insert(words.end(), {"-P", path, "-P", dir / path});
  words.insert(words.end(), {"-e", "trace=" + syscall, "-e",
                             "inject=" + syscall + ":" + action + ":when=" + std::to_string(when), tool});
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  launch.arguments = words;
  return test::run_tool("/usr/bin/env", dir.path(), launch);
}

class InTime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::strace_works()) GTEST_SKIP() << "strace is missing or may not trace here";
  }
  TempDir dir;
};

// A break noted just before a call that waits must end the wait, never wait
// past it: each row lands the break in the call right before one that waits
// for something that never comes.
TEST_F(InTime, ABreakJustBeforeAWaitEndsTheRunWith255) {
  struct {
    const char* why;
    std::string argument;       // empty: the name is asked for
    std::string fifo;           // made in the folder, with nobody at its other end
    std::string syscall, path;  // the call the break lands in
    std::string console;
  } cases[] = {
      {"an output FIFO that waits for its reader", "p", "p.srf", "newfstatat", "p.srf", BITCROP_HEADER},
      {"an input FIFO that waits for its writer", "q", "q.raw", "faccessat2", "q.raw", BITCROP_HEADER},
      // The look at standard input that comes right before the read.
      {"the prompt's read from a pipe that stays open", "", "", "ioctl", "", BITCROP_HEADER + BITCROP_PROMPT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir folder;
    test::write_file(folder / "p.raw", test::screen());
    if (!c.fifo.empty()) {
      ASSERT_EQ(::mkfifo((folder / c.fifo).c_str(), 0666), 0);
    }
    Launch launch;
    if (!c.argument.empty()) launch.arguments = {c.argument};
    launch.input_kind = Input::PIPE;
    launch.input_stays_open = true;
    const auto started = std::chrono::steady_clock::now();
    const test::Outcome outcome = traced(BITCROP_PATH, folder, launch, c.syscall, "signal=SIGINT", c.path);
    EXPECT_EQ(outcome.status, 255) << outcome.errors;
    EXPECT_EQ(outcome.output, c.console);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  }
}

// A pager that never pages: the write-out of the console text at the end
// waits for room, and a break must end that wait with 255, no error line.
TEST_F(InTime, ABreakWhileTheEndsWriteOutWaitsForRoomEndsTheRunWith255) {
  if (!TOOLS_ARE_STATIC) {
    GTEST_SKIP() << "a dynamic tool's runtime (the sanitizers') makes writes of its own, so the write to "
                    "standard output has no fixed number here";
  }
  struct {
    const char* why;
    std::string argument;
  } cases[] = {
      {"after a complete run", "p"},
      {"after a failure, whose error line is dropped", "missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir folder;
    test::write_file(folder / "p.raw", test::screen());
    Launch launch;
    launch.arguments = {c.argument};
    launch.output_kind = Output::STALLED_PIPE;
    // The break comes as the tool enters its write to standard output.
    const test::Outcome outcome = traced(BITCROP_PATH, folder, launch, "write", "signal=SIGINT", "", c.argument == "p" ? 2 : 1);
    EXPECT_EQ(outcome.status, 255) << outcome.errors;
    EXPECT_EQ(outcome.output.find("Runtime error"), std::string::npos) << outcome.output;
  }
}

// Another process renames a file over the input while the tool stands between
// its look at the name and the open: the check must compare the file actually
// read, or the run reads one file and then empties it as its output.
TEST_F(InTime, AFileRenamedOverTheInputAfterTheLookIsStillKeptApartFromTheOutput) {
  test::write_file(dir / "p.raw", test::screen(1));
  test::write_file(dir / "b.raw", test::screen(2));
  ASSERT_EQ(::link((dir / "b.raw").c_str(), (dir / "p.srf").c_str()), 0);
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::rename((dir / "b.raw").c_str(), (dir / "p.raw").c_str());
  });
  // Held for 2 s in the look at p.raw: the rename lands in that window.
  const test::Outcome outcome = traced(BITCROP_PATH, dir, named("p"), "newfstatat", "delay_exit=2000000", "p.raw");
  other.join();
  EXPECT_EQ(outcome.status, 104) << outcome.errors;
  EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, 104, BITCROP_FILE));
  EXPECT_TRUE(test::read_file(dir / "p.raw") == test::screen(2)) << "the image read was changed";
}

// A hard link from the output's name to the input, made just before the tool
// creates the output (it is held 2 s on its way into the open): nothing may
// be emptied before the comparison.
TEST_F(InTime, ALinkToTheInputMadeAfterTheLookAtTheOutputLeavesTheInputWhole) {
  test::write_file(dir / "p.raw", test::screen());
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(::link((dir / "p.raw").c_str(), (dir / "p.srf").c_str()), 0);
  });
  const test::Outcome outcome = traced(BITCROP_PATH, dir, named("p"), "openat", "delay_enter=2000000", "p.srf");
  other.join();
  EXPECT_EQ(outcome.status, 104) << outcome.errors;
  EXPECT_TRUE(test::read_file(dir / "p.raw") == test::screen()) << "the input was changed";
}

// A file system that writes back late reports a full medium only at close:
// the file holds less than was written, as after a short write.
TEST_F(InTime, AFullMediumReportedByCloseIsAShortWrite) {
  test::write_file(dir / "p.raw", test::screen());
  const test::Outcome outcome = traced(BITCROP_PATH, dir, named("p"), "close", "error=ENOSPC", "p.srf");
  EXPECT_EQ(outcome.status, 101) << outcome.errors;
  EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, 101, BITCROP_FILE));
}

}  // namespace
