// Runs a real tool as a child process in a folder, with standard input and
// output as a test asks, and gives back what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace test {

enum class Input { FILE, PIPE, CLOSED, TERMINAL };
// BROKEN_PIPE: a pipe whose reader is gone before the child starts.
// STALLED_PIPE: a pipe already full, whose reader reads only once the child
// has ended (a pager nobody pages, a stalled connection), or after stall_ms.
// INTO: a file of the folder, output_into, opened as the shell's > does it,
// or its 1<> when output_into_read_write, or its >> when output_into_append.
enum class Output { PIPE, FILE, FULL, CLOSED, TERMINAL, BROKEN_PIPE, STALLED_PIPE, INTO };

struct Launch {
  std::vector<std::string> arguments;
  std::string input;
  Input input_kind = Input::FILE;
  Output output_kind = Output::PIPE;
  bool unprivileged = false;  // run as nobody, so that permissions hold even for root
  int max_files = 0;          // a limit on open handles, 0 for none
  long max_file_size = 0;     // a limit on the size of written files in bytes (ulimit -f), 0 for none
  bool interrupt_ignored = false;  // started with SIGINT ignored, as a shell starts background jobs
  bool errors_closed = false;      // started with standard error closed
  std::string output_into;
  bool output_into_read_write = false;
  bool output_into_append = false;
  int stall_ms = 0;
  // A terminal in raw mode: no line editing, and Enter sends a lone carriage
  // return.
  bool raw_terminal = false;
  // With pipes: standard input and output are non-blocking, as a parent that
  // shares them may leave them.
  bool non_blocking = false;
  // With a pipe for standard input: the input comes after this many
  // milliseconds.
  int input_delay_ms = 0;
  // With Output::FILE: the file already holds these bytes and is appended to.
  std::string output_before;
  // With a terminal for standard output: the break comes once this text has
  // been written, and standard input then stays open until it came.
  std::string break_after;
  // With a pipe for standard input and output: the break comes after this
  // many milliseconds, while standard input stays open (a console under an
  // emulator cannot tell when the prompt is out).
  int break_after_ms = 0;
  // With a pipe for standard input: it stays open, with nothing more in it,
  // until the tool has ended.
  bool input_stays_open = false;
  // With a pipe for standard input and a break: typed after the break.
  std::string input_after_break;
  // With a terminal for standard input and output: the input is typed once
  // this text has been shown (a console that starts by throwing away what
  // was typed ahead, as wine's does).
  std::string type_after;
};

struct Outcome {
  // Exit status, or 128 + the signal that ended the child. A tool that has
  // not ended within the harness's timeout is killed, and the test fails.
  int status = -1;
  std::string output;  // every byte on standard output
  std::string errors;  // every byte on standard error
};

Outcome run_tool(const std::string& program, const std::string& folder, const Launch& launch);

}  // namespace test
