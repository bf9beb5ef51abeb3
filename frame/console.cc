#include "frame/console.h"

#include <array>

#include "frame/failure.h"
#include "frame/host.h"

namespace frame {
namespace {

constexpr char CARRIAGE_RETURN = 13;
constexpr char LINE_FEED = 10;
constexpr char END_OF_FILE_MARK = 26;

struct ConsoleStream {
  Handle handle = 0;
  std::array<char, CONSOLE_BUFFER_SIZE> buffer{};
  // Input: index of the next byte to take. Output: bytes waiting.
  std::uint16_t buffer_pos = 0;
  // Input only: valid bytes from the last read.
  std::uint16_t buffer_end = 0;
  // Output only: write out at the end of every operation (a character device).
  bool flush_each = false;
  // Input only: the current line met the end of input, so nothing more is
  // asked for it; at a terminal another read would wait for a second Ctrl-D.
  bool input_ended = false;
  // Input only: the last line ended at a carriage return that was the last
  // byte read, so a line feed that comes next still belongs to that line
  // end. Waiting for it would hold a terminal that sends a lone carriage
  // return until the next key.
  bool line_feed_may_follow = false;
};

ConsoleStream standard_input;
ConsoleStream standard_output;
FileIdentity output_identity;
bool output_stopped = false;

// The bytes count as gone before the host answers, so a break that ends the
// run during the write cannot make the end sequence write them again.
void write_out(ConsoleStream& stream) {
  const std::uint16_t waiting = stream.buffer_pos;
  stream.buffer_pos = 0;
  if (waiting == 0 || output_stopped) return;
  const Transfer done = host().write(stream.handle, stream.buffer.data(), waiting);
  if (done.code != NO_FAILURE) {
    io_result = done.code;
  } else if (done.count < waiting && !stream.flush_each) {
    io_result = SHORT_WRITE;
  }
}

void place(ConsoleStream& stream, std::string_view text) {
  for (char c : text) {
    stream.buffer[stream.buffer_pos++] = c;
    if (stream.buffer_pos == CONSOLE_BUFFER_SIZE) {
      write_out(stream);
      if (io_result != NO_FAILURE) return;
    }
  }
}

void end_write(ConsoleStream& stream) {
  if (stream.flush_each && io_result == NO_FAILURE) write_out(stream);
}

// The next input character without taking it, or -1 at the end of input
// (a failed read counts as the end, with its code in io_result).
int next_char(ConsoleStream& stream) {
  if (stream.buffer_pos >= stream.buffer_end) {
    stream.buffer_pos = 0;
    stream.buffer_end = 0;
    if (stream.input_ended) return -1;
    const Transfer got = host().read_console(stream.handle, stream.buffer.data(), CONSOLE_BUFFER_SIZE);
    if (got.code != NO_FAILURE) {
      io_result = got.code;
      return -1;
    }
    stream.buffer_end = static_cast<std::uint16_t>(got.count);
    if (stream.buffer_end == 0) {
      stream.input_ended = true;
      return -1;
    }
  }
  return static_cast<unsigned char>(stream.buffer[stream.buffer_pos]);
}

void take_char(ConsoleStream& stream) { ++stream.buffer_pos; }

}  // namespace

void write_text(std::string_view text) {
  if (io_result != NO_FAILURE) return;
  place(standard_output, text);
  end_write(standard_output);
}

void write_line(std::string_view text) {
  if (io_result != NO_FAILURE) return;
  place(standard_output, text);
  constexpr char LINE_END[] = {CARRIAGE_RETURN, LINE_FEED};
  if (io_result == NO_FAILURE) place(standard_output, {LINE_END, sizeof LINE_END});
  end_write(standard_output);
}

Text read_line() {
  Text line;
  if (io_result != NO_FAILURE) return line;
  ConsoleStream& in = standard_input;
  in.input_ended = false;
  if (in.line_feed_may_follow) {
    in.line_feed_may_follow = false;
    if (next_char(in) == LINE_FEED) take_char(in);
    if (io_result != NO_FAILURE) return line;
  }

  while (!line.full()) {
    const int c = next_char(in);
    if (c < 0 || c == CARRIAGE_RETURN || c == END_OF_FILE_MARK) break;
    take_char(in);
    line.push_back(static_cast<char>(c));
  }

  if (io_result != NO_FAILURE) return line;
  for (;;) {
    const int c = next_char(in);
    if (c < 0 || c == END_OF_FILE_MARK) break;
    take_char(in);
    if (c == CARRIAGE_RETURN) {
      // The line has ended: a line feed is looked at only if it came in the
      // same read.
      if (in.buffer_pos == in.buffer_end) {
        in.line_feed_may_follow = true;
      } else if (next_char(in) == LINE_FEED) {
        take_char(in);
      }
      break;
    }
  }
  return line;
}

std::uint16_t argument_count() {
  const std::size_t count = host().argument_count();
  return count > UINT16_MAX ? UINT16_MAX : static_cast<std::uint16_t>(count);
}

Text argument_text(std::uint16_t index) {
  if (index == 0 || index > host().argument_count()) return {};
  return Text(host().argument(index - 1u));
}

Text obtain_name(std::string_view prompt) {
  if (argument_count() == 1) return argument_text(1);
  write_text(prompt);
  check_io();
  Text name = read_line();
  check_io();
  return name;
}

void open_console() {
  standard_input = ConsoleStream{};
  standard_input.handle = STANDARD_INPUT;
  standard_output = ConsoleStream{};
  standard_output.handle = STANDARD_OUTPUT;
  const HandleKind output = host().look_at(STANDARD_OUTPUT);
  standard_output.flush_each = output.character_device;
  output_identity = output.identity;
  output_stopped = false;
}

FileIdentity standard_output_identity() { return output_identity; }

void stop_console_output() {
  output_stopped = true;
  standard_output.buffer_pos = 0;
}

bool console_output_stopped() { return output_stopped; }

void close_console() {
  standard_input.buffer_pos = 0;
  standard_input.line_feed_may_follow = false;
  standard_input.buffer_end = 0;
  const std::uint16_t pending = io_result;
  write_out(standard_output);
  io_result = pending;
}

}  // namespace frame
