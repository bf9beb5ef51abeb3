// Start and end of a run, the pending failure code and the one run-time error
// line through which every failure ends the process.
#pragma once

#include <cstdint>

#include "frame/codes.h"

namespace frame {

// The code of the pending failure, 0 when none. Operations set it and never
// clear it; check_io reads it.
extern std::uint16_t io_result;
// The code the process ends with; its low 8 bits are the exit status.
extern std::uint16_t exit_code;

// The place of a call, taken where a defaulted CallSite argument is filled
// in: at the caller.
struct CallSite {
  constexpr CallSite(const char* file_name = __builtin_FILE(), unsigned line_number = __builtin_LINE())
      : file(file_name), line(line_number) {}
  const char* file;
  unsigned line;
};

// Where a failing call stands in the program: the first number names the
// source file, the second is the line. The same call always gives the same
// pair, and distinct calls distinct pairs. The frame numbers its own file
// (CONSOLE_LOCATION_FILE); every other call is the program's, in the file
// number that the program gave to frame_start.
struct Location {
  std::uint16_t file;
  std::uint16_t line;
  friend bool operator==(const Location&, const Location&) = default;
};
inline constexpr std::uint16_t CONSOLE_LOCATION_FILE = 0x0003;
Location locate(const CallSite& where);

// Must run first: console ready, the break and device handlers in force,
// io_result and exit_code 0. program_file is the first number of the
// locations of the program's own checks.
void frame_start(std::uint16_t program_file = 0);

// Returns when io_result is 0; otherwise ends the run with that code, located
// at the caller.
void check_io(CallSite where = {});

// Ends the run with the run-time error line for code at the location.
[[noreturn]] void run_time_error(std::uint16_t code,
                                 CallSite where = {});

// Ends the run with code and no error line.
[[noreturn]] void halt(std::uint16_t code);

// One block of size bytes for the whole run, or the end of the run with
// NO_MEMORY located at the caller. Leaves io_result alone.
void* allocate(std::uint16_t size, CallSite where = {});

}  // namespace frame
