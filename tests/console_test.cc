/*
 * Runs the frame's console reading and writing, its argument access and its name prompt against a
 * scripted host, and checks what reaches that host. A test fills in the host's input, arguments
 * and faults, calls start(), uses the frame, and then compares the host's output, its record of
 * calls and io_result. Output that still waits goes out when halt() or ending() finishes the run.
 * Faults are placed by call number, counted from one, so host.calls.size() + 1 taken after start()
 * means the very next call to the host.
 */
#include "frame/console.h"

#include <string>

#include "tests/frame_fixture.h"
#include "tests/texts.h"

namespace {

using frame::io_result;
using test::Service;

class Console : public test::FrameTest {};

TEST_F(Console, OutputToAFileIsGatheredUntilTheEndOfTheRun) {
  start();
  frame::write_line("first");
  frame::write_line("");
  frame::write_text("prompt: ");
  EXPECT_EQ(count(Service::WRITE), 0u);
  EXPECT_EQ(halt(), 0);
  EXPECT_EQ(host.output, "first\r\n\r\nprompt: ");
  // One write carries all three operations: 7 bytes for the first line with its line end, 2 for
  // the empty line and 8 for the prompt.
  EXPECT_EQ(host.output_writes, std::vector<std::size_t>{17});
}

TEST_F(Console, OutputToAFileIsWrittenOutIn128ByteBlocks) {
  start();
  const std::string text(300, 'x');
  frame::write_line(text);
  // The text and its line end make 302 bytes, so two full blocks leave at once and 46 bytes wait
  // for the end of the run.
  EXPECT_EQ(host.output_writes, (std::vector<std::size_t>{128, 128}));
  EXPECT_EQ(halt(), 0);
  EXPECT_EQ(host.output_writes, (std::vector<std::size_t>{128, 128, 46}));
  EXPECT_EQ(host.output, text + "\r\n");
}

TEST_F(Console, OutputToADeviceIsWrittenOutAtTheEndOfEveryOperation) {
  host.output_is_device = true;
  start();
  frame::write_line("banner");
  frame::write_text("");
  frame::write_text("name? ");
  // The empty text causes no write, so only the 8 bytes of the banner line and the 6 of the prompt
  // are counted.
  EXPECT_EQ(host.output_writes, (std::vector<std::size_t>{8, 6}));
  EXPECT_EQ(halt(), 0);
  EXPECT_EQ(host.output, "banner\r\nname? ");
}

TEST_F(Console, ShortWriteFailsOnAFileOnly) {
  for (const bool device : {false, true}) {
    host = {};
    host.output_is_device = device;
    start();
    host.short_call = host.calls.size() + 1;
    // The next write takes just 3 bytes. For a file that is an error; for a device the same count
    // leaves io_result at 0.
    host.short_count = 3;
    frame::write_line(std::string(200, 'y'));
    EXPECT_EQ(io_result, device ? 0 : frame::SHORT_WRITE) << "device " << device;
  }
}

TEST_F(Console, FailedWriteOutDropsItsBytesAndTheLineEnd) {
  start();
  host.fail_call = host.calls.size() + 1;
  host.fail_code = frame::INVALID_HANDLE;
  // 130 characters overfill one block by 2, so the write fails in the middle of the text, before
  // its line end is placed.
  frame::write_line(std::string(130, 'z'));
  EXPECT_EQ(io_result, frame::INVALID_HANDLE);
  EXPECT_EQ(halt(), 0);
  // Neither the failed block again, nor the rest of the text, nor its line end.
  EXPECT_EQ(host.output, "");
}

TEST_F(Console, PendingCodeMakesEveryConsoleOperationDoNothing) {
  host.input = "typed\r\n";
  host.output_is_device = true;
  start();
  io_result = frame::ACCESS_DENIED;
  // Counted after start(), so that calls made while starting up are not mistaken for calls by the
  // operations below.
  const std::size_t calls = host.calls.size();
  frame::write_line("line");
  frame::write_text("text");
  EXPECT_EQ(frame::read_line().view(), "");
  EXPECT_EQ(host.calls.size(), calls);
  EXPECT_EQ(io_result, frame::ACCESS_DENIED);
}

struct LineCase {
  const char* why;
  std::string input;
  std::size_t chunk;  // most bytes one read delivers
  std::string line;
  std::string next;   // the line after it: shows what the first read consumed
};

// A carriage return ends a line and takes one following line feed with it, even if that arrives in
// a later read: with a chunk of 5, "name\r" comes first and "\nnext" second. ^Z ends a line too
// but is not consumed, so the second read_line meets it again and gives an empty line.
TEST_F(Console, ReadLineFollowsTheLineRule) {
  const std::string long_line(300, 'a');
  const LineCase cases[] = {
      {"carriage return and line feed", "name\r\nnext\r\n", 128, "name", "next"},
      {"carriage return alone", "name\rnext", 128, "name", "next"},
      {"line end split across reads", "name\r\nnext", 5, "name", "next"},
      {"only one line feed belongs to the line end", "name\r\n\nnext", 128, "name", "\nnext"},
      {"a second carriage return starts the next line", "name\r\rnext", 128, "name", ""},
      {"a lone line feed is an ordinary character", "one\ntwo\r\nnext", 128, "one\ntwo", "next"},
      {"blanks and tabs are kept", " a b\t\r\n", 128, " a b\t", ""},
      {"^Z ends the line and stays unread", "ab\x1a" "cd\r\n", 128, "ab", ""},
      {"^Z first gives the empty name", "\x1a", 128, "", ""},
      {"empty line", "\r\nnext", 128, "", "next"},
      {"end of input at once", "", 128, "", ""},
      {"end of input without a line end", "abc", 2, "abc", ""},
      {"300 characters give 255 and lose the rest", long_line + "\r\nnext", 128, long_line.substr(0, 255), "next"},
      {"the rest of a cut line stops at ^Z", long_line + "\n\x1a", 128, long_line.substr(0, 255), ""},
      {"bytes 0 and 255 are characters", std::string("\0\xff\rnext", 7), 128, std::string("\0\xff", 2), "next"},
  };
  for (const LineCase& c : cases) {
    host = {};
    host.input = c.input;
    host.input_chunk = c.chunk;
    start();
    EXPECT_EQ(frame::read_line().view(), c.line) << c.why;
    EXPECT_EQ(frame::read_line().view(), c.next) << c.why;
    EXPECT_EQ(io_result, 0) << c.why;
  }
}

// At a terminal every read after the end of input waits for another Ctrl-D.
TEST_F(Console, ReadLineAsksNothingMoreOnceTheInputHasEnded) {
  struct {
    const char* why;
    std::string input;
    // Includes the read that returns nothing and so reveals the end. The 300 characters take three
    // reads, and the fourth finds the end while the characters past 255 are being skipped.
    std::size_t reads;
  } cases[] = {
      {"the end met while collecting", "abc", 2},
      {"the end met at once", "", 1},
      {"the end met while skipping a cut line", std::string(300, 'a'), 4},
  };
  for (const auto& c : cases) {
    host = {};
    host.input = c.input;
    start();
    EXPECT_EQ(frame::read_line().view(), c.input.substr(0, 255)) << c.why;
    EXPECT_EQ(count(Service::READ_CONSOLE), c.reads) << c.why;
  }
}

TEST_F(Console, ZEndsTheLineAndLeavesEverythingAfterItUnread) {
  host.input = "ab\x1a" + std::string(500, 'c') + "\r\n";
  host.input_chunk = 4;
  start();
  EXPECT_EQ(frame::read_line().view(), "ab");
  // One read delivered "ab^Zc"; the skip stopped at the ^Z without asking for more.
  EXPECT_EQ(count(Service::READ_CONSOLE), 1u);
  EXPECT_EQ(host.input_taken, 4u);
}

TEST_F(Console, FailedReadKeepsWhatCameBeforeIt) {
  host.input = "abcdef\r\n";
  host.input_chunk = 2;
  start();
  // The second read from here fails, after the first has delivered "ab". The text so far is
  // returned and the failure is left in io_result: 150 plus the device error 11 gives 161.
  host.fail_call = host.calls.size() + 2;
  host.fail_code = frame::device_failure(frame::READ_FAULT);
  EXPECT_EQ(frame::read_line().view(), "ab");
  EXPECT_EQ(io_result, 161);
  EXPECT_EQ(count(Service::READ_CONSOLE), 2u);
}

TEST_F(Console, ArgumentsAreTakenWholeAndCut) {
  host.arguments = {"one two", "", std::string(300, 'q')};
  start();
  EXPECT_EQ(frame::argument_count(), 3);
  // Arguments are numbered from 1. Number 0 and numbers past the last give an empty text, which
  // looks the same as an argument that really is empty.
  EXPECT_EQ(frame::argument_text(1).view(), "one two");
  EXPECT_EQ(frame::argument_text(2).view(), "");
  EXPECT_EQ(frame::argument_text(3).view(), std::string(255, 'q'));
  EXPECT_EQ(frame::argument_text(4).view(), "");
  EXPECT_EQ(frame::argument_text(0).view(), "");
}

TEST_F(Console, ObtainNameTakesTheSoleArgumentWithoutAPrompt) {
  // The blanks must survive, since the argument is not trimmed. The typed line is there to show
  // that it stays unread.
  host.arguments = {" spaced name "};
  host.input = "typed\r\n";
  start();
  const std::size_t calls = host.calls.size();
  EXPECT_EQ(frame::obtain_name("Name: ").view(), " spaced name ");
  EXPECT_EQ(host.calls.size(), calls);
}

TEST_F(Console, ObtainNamePromptsUnlessThereIsExactlyOneArgument) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    host = {};
    host.arguments = arguments;
    host.output_is_device = true;
    host.input = "typed\r\n";
    start();
    EXPECT_EQ(frame::obtain_name("Name: ").view(), "typed") << arguments.size();
    EXPECT_EQ(host.output, "Name: ");
    // The prompt is on the screen before the read waits.
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[host.calls.size() - 2].service, Service::WRITE);
    EXPECT_EQ(host.calls.back().service, Service::READ_CONSOLE);
  }
}

TEST_F(Console, ObtainNameEndsTheRunWhenThePromptCannotBeWritten) {
  host.output_is_device = true;
  start();
  // On a device the prompt is written out at once, so the failing call is the prompt's own write
  // and the run ends before any read.
  host.fail_call = host.calls.size() + 1;
  host.fail_code = frame::INVALID_HANDLE;
  EXPECT_EQ(ending([] { frame::obtain_name("Name: "); }), frame::INVALID_HANDLE);
  EXPECT_EQ(count(Service::READ_CONSOLE), 0u);
  EXPECT_TRUE(host.output.starts_with(test::error_line_head(6, frame::CONSOLE_LOCATION_FILE))) << host.output;
}

TEST_F(Console, BreakDuringAWriteOutWritesNoByteTwice) {
  start();
  frame::write_text("waiting ");
  // The 8 waiting bytes and 120 of the new ones fill a block, and the break strikes while that
  // block is being written. If the block still counted as waiting, the end of the run would write
  // it a second time.
  host.break_call = host.calls.size() + 1;
  EXPECT_EQ(ending([] { frame::write_text(std::string(130, 'b')); }), 255);
  // The block counted as gone when the break came, and the break never
  // returned to place the rest.
  EXPECT_EQ(host.output, "");
  EXPECT_EQ(count(Service::WRITE), 1u);
}

TEST_F(Console, BreakWhileReadingWritesTheWaitingOutputOnceAndNoErrorLine) {
  host.input = "never read\r\n";
  start();
  frame::write_text("Name: ");
  // Output to a file is still waiting here, so the next host call is the read. The break ends the
  // run with 255, and that ending writes the prompt out.
  host.break_call = host.calls.size() + 1;
  EXPECT_EQ(ending([] { frame::read_line(); }), 255);
  EXPECT_EQ(host.output, "Name: ");
  EXPECT_EQ(host.input_taken, 0u);
}

}  // namespace
