/*
 * Exercises each way a run under the frame can end: a run-time error, a halt, a pending io_result
 * met by a check, a refused allocation and a break. A test starts the frame on the in-memory host,
 * may script one fault by call number, and triggers the end through ending or halt, which give the
 * exit status. The console text and the recorded host calls then show what the end sequence did
 * and in what order. io_result and exit_code outlive a run, so a start has to clear them.
 */
#include "frame/failure.h"

#include <cstdio>
#include <string>

#include "frame/console.h"
#include "tests/frame_fixture.h"
#include "tests/texts.h"

namespace {

using frame::io_result;
using test::Service;

class Failure : public test::FrameTest {};

std::string error_line(unsigned code, frame::Location where) { return test::error_line(code, where.file, where.line); }

TEST_F(Failure, RunTimeErrorWritesTheOneLineAndEndsWithTheCode) {
  struct {
    std::uint16_t code;
    const char* digits;
    int status;
  } cases[] = {
      {2, "002", 2}, {5, "005", 5}, {101, "101", 101}, {203, "203", 203},
      {263, "007", 7},  // the line and the status both take the code modulo 256
      {65535, "255", 255},
  };
  for (const auto& c : cases) {
    // A fresh host drops the output and calls of the previous case, which would otherwise be
    // compared again.
    host = {};
    start();
    const auto here = frame::CallSite{};
    EXPECT_EQ(ending([&] { frame::run_time_error(c.code, here); }), c.status);
    // "Runtime error " (14), the three digits and " at " (4) make 21 characters, so substr(21)
    // leaves just the location and the digits are checked against the table.
    const std::string expected =
        std::string("Runtime error ") + c.digits + " at " + error_line(0, frame::locate(here)).substr(21);
    EXPECT_EQ(host.output, expected) << c.code;
  }
}

TEST_F(Failure, HaltWritesNoLineWhateverItsCode) {
  for (const std::uint16_t code : {0, 5, 255}) {
    host = {};
    start();
    frame::write_line("done");
    EXPECT_EQ(halt(code), code);
    EXPECT_EQ(host.output, "done\r\n");
    EXPECT_EQ(count(Service::WRITE_DIRECT), 0u);
  }
}

TEST_F(Failure, EndSequenceWritesWaitingOutputThenRestoresHandlersThenTheLine) {
  start();
  frame::write_text("Name: ");
  io_result = frame::FILE_NOT_FOUND;
  const auto here = frame::CallSite{};
  EXPECT_EQ(ending([&] { frame::check_io(here); }), 2);
  EXPECT_EQ(host.output, "Name: " + error_line(2, frame::locate(here)));
  ASSERT_GE(host.calls.size(), 4u);
  // The size check above must stay fatal: with fewer than four calls, end() - 4 would point before
  // the vector.
  const auto tail = std::vector<test::Call>(host.calls.end() - 4, host.calls.end());
  EXPECT_EQ(tail[0].service, Service::WRITE);
  EXPECT_EQ(tail[1].service, Service::RESTORE_HANDLERS);
  EXPECT_EQ(tail[2].service, Service::WRITE_DIRECT);
  EXPECT_EQ(tail[3].service, Service::TERMINATE);
}

TEST_F(Failure, FailedFinalWriteOutChangesNeitherStatusNorLine) {
  for (const int status : {0, 5}) {
    host = {};
    start();
    frame::write_line("banner");
    // Calls are numbered from 1, so size() + 1 names the next one.
    host.fail_call = host.calls.size() + 1;  // the end sequence's write-out
    host.fail_code = frame::INVALID_HANDLE;
    if (status == 0) {
      EXPECT_EQ(halt(0), 0);
      EXPECT_EQ(host.output, "");
    } else {
      io_result = static_cast<std::uint16_t>(status);
      EXPECT_EQ(ending([] { frame::check_io(); }), status);
      // The banner is lost with its write, so the error line comes first. Only its 21 characters
      // before the location are compared, as this check's call site is not captured.
      EXPECT_TRUE(host.output.starts_with(test::error_line_head(5, 0).substr(0, 21))) << host.output;
    }
  }
}

TEST_F(Failure, CheckIoReturnsWhenNothingIsPendingAndLeavesTheCode) {
  start();
  frame::check_io();
  io_result = frame::SHORT_READ;
  EXPECT_EQ(ending([] { frame::check_io(); }), 100);
  EXPECT_EQ(io_result, frame::SHORT_READ);
}

TEST_F(Failure, AllocateWithoutRoomEndsWith203AtItsCallAndLeavesIoResultAlone) {
  // One byte less than the request, the closest case that must fail; the next test has an exact
  // fit.
  host.free_memory = 63999;
  start();
  const auto here = frame::CallSite{};
  EXPECT_EQ(ending([&] { frame::allocate(64000, here); }), 203);
  EXPECT_EQ(host.output, error_line(203, frame::locate(here)));
  EXPECT_EQ(io_result, 0);
}

TEST_F(Failure, AllocateGivesABlockWhenThereIsRoom) {
  host.free_memory = 64000;
  start();
  EXPECT_NE(frame::allocate(64000), nullptr);
  EXPECT_EQ(count(Service::ALLOCATE), 1u);
}

TEST_F(Failure, BreakEndsWith255AndNoLine) {
  start();
  frame::write_line("banner");
  host.break_call = host.calls.size() + 1;
  EXPECT_EQ(ending([] { frame::write_text(std::string(200, 'x')); }), 255);
  EXPECT_EQ(count(Service::WRITE_DIRECT), 0u);
  EXPECT_EQ(count(Service::RESTORE_HANDLERS), 1u);
}

// A reader that never reads must not hold the run: the write-out's bytes
// count as gone, and the break ends the run once, with no error line.
TEST_F(Failure, BreakDuringTheEndSequencesWriteOutEndsTheRunWith255AndNoErrorLine) {
  start();
  frame::write_line("banner");
  host.break_call = host.calls.size() + 1;  // the end sequence's write-out
  // The pending error starts the end sequence, but the break inside it replaces status 5 with 255.
  io_result = frame::ACCESS_DENIED;
  EXPECT_EQ(ending([] { frame::check_io(); }), 255);
  EXPECT_EQ(count(Service::TERMINATE), 1u);
  EXPECT_EQ(count(Service::RESTORE_HANDLERS), 1u);
  EXPECT_EQ(count(Service::WRITE_DIRECT), 0u);
  EXPECT_EQ(host.output, "");
}

TEST_F(Failure, FrameStartClearsTheStateOfAnEarlierRun) {
  start();
  io_result = frame::SHORT_WRITE;
  frame::exit_code = 9;
  start();
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(frame::exit_code, 0);
  EXPECT_EQ(halt(), 0);
  EXPECT_EQ(count(Service::WRITE_DIRECT), 0u);
}

TEST_F(Failure, AProgramsChecksAreLocatedInTheFileNumberItGaveAtTheStart) {
  frame::frame_start(0x0007);
  const auto here = frame::CallSite{};
  EXPECT_EQ(frame::locate(here).file, 0x0007);
  EXPECT_EQ(frame::locate(frame::CallSite{"somewhere/frame/console.cc", 12}).file, frame::CONSOLE_LOCATION_FILE);
  // A start without a number puts the file back to 0, so 7 does not carry over to later tests in
  // the process.
  frame::frame_start();
  EXPECT_EQ(frame::locate(here).file, 0);
}

TEST(Locate, BeforeAnyStartTheFileIsZeroAndLinesTellCallsApart) {
  const auto a = frame::CallSite{};
  // Keep the two call sites on separate lines, as the line is all that tells their locations
  // apart.
  const auto b = frame::CallSite{};
  EXPECT_EQ(frame::locate(a).file, 0);
  EXPECT_NE(frame::locate(a), frame::locate(b));
  EXPECT_EQ(frame::locate(a).line, a.line);
}

}  // namespace
