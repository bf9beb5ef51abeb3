#include "frame/failure.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "frame/console.h"
#include "frame/host.h"

namespace frame {

std::uint16_t io_result = 0;
std::uint16_t exit_code = 0;

namespace {

bool error_location_present = false;
Location error_location{};
bool ending = false;

std::uint16_t program_location_file = 0;

// The break handler of every host; it never returns. The first break ends
// the run through the end sequence, once; one that comes while the end
// sequence runs ends the run with the break's status, without the error line:
// a host calls it there only when the write-out can make no progress (a
// reader that never reads) or is done.
void on_break() {
  if (!ending) halt(BREAK_REQUEST);
  host().restore_handlers();
  host().terminate(static_cast<std::uint8_t>(BREAK_REQUEST));
}

void put_digits(char* out, unsigned value, unsigned base, int digits) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = DIGITS[value % base];
    value /= base;
  }
}

[[noreturn]] void end_run() {
  ending = true;
  close_console();
  host().restore_handlers();
  if (error_location_present && !console_output_stopped()) {
    std::array<char, 33> line{};
    constexpr std::string_view FORM = "Runtime error 000 at 0000:0000.\r\n";
    FORM.copy(line.data(), FORM.size());
    put_digits(&line[14], exit_code % 256u, 10, 3);
    put_digits(&line[21], error_location.file, 16, 4);
    put_digits(&line[26], error_location.line, 16, 4);
    host().write_direct({line.data(), line.size()});
  }
  host().terminate(static_cast<std::uint8_t>(exit_code & 0xFF));
  std::abort();  // only a broken host returns from terminate
}

}  // namespace

Location locate(const CallSite& where) {
  const bool in_console = std::string_view(where.file).ends_with("frame/console.cc");
  return {in_console ? CONSOLE_LOCATION_FILE : program_location_file, static_cast<std::uint16_t>(where.line)};
}

void frame_start(std::uint16_t program_file) {
  ending = false;
  program_location_file = program_file;
  host().install_handlers(on_break);
  open_console();
  io_result = NO_FAILURE;
  exit_code = 0;
  error_location_present = false;
}

void check_io(CallSite where) {
  if (io_result != NO_FAILURE) run_time_error(io_result, where);
}

void run_time_error(std::uint16_t code, CallSite where) {
  exit_code = code;
  error_location = locate(where);
  error_location_present = true;
  end_run();
}

void halt(std::uint16_t code) {
  exit_code = code;
  error_location_present = false;
  end_run();
}

void* allocate(std::uint16_t size, CallSite where) {
  void* block = host().allocate(size);
  if (block == nullptr) run_time_error(NO_MEMORY, where);
  return block;
}

}  // namespace frame
