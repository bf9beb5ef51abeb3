// Start and end of a run, the pending failure code and the one run-time error
// line through which every failure ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frame {

// Failure codes are exit statuses and the number in the run-time error line:
// an external contract, so every value is spelled out.
enum Code : std::uint16_t {
  NO_FAILURE = 0,
  FILE_NOT_FOUND = 2,
  PATH_NOT_FOUND = 3,
  NO_HANDLE_FREE = 4,
  ACCESS_DENIED = 5,
  INVALID_HANDLE = 6,
  SHORT_READ = 100,
  SHORT_WRITE = 101,
  FILE_NEVER_BOUND = 102,
  FILE_NOT_OPEN = 103,
  SAME_INPUT_AND_OUTPUT = 104,
  DEVICE_FAILURE_BASE = 150,  // plus the device error number, 0 to 31
  NO_MEMORY = 203,
  BREAK_REQUEST = 255,
  OLD_SERVICE_DEVICE_FAILURE = 65535,
};

// Device error numbers; a device failure is DEVICE_FAILURE_BASE + the number.
enum DeviceError : std::uint8_t {
  WRITE_PROTECTED = 0,
  UNKNOWN_UNIT = 1,
  DRIVE_NOT_READY = 2,
  UNKNOWN_COMMAND = 3,
  DATA_ERROR = 4,
  BAD_REQUEST_LENGTH = 5,
  SEEK_ERROR = 6,
  UNKNOWN_MEDIA = 7,
  SECTOR_NOT_FOUND = 8,
  OUT_OF_PAPER = 9,
  WRITE_FAULT = 10,
  READ_FAULT = 11,
  GENERAL_FAILURE = 12,
};

constexpr std::uint16_t device_failure(std::uint8_t device_error) {
  return static_cast<std::uint16_t>(DEVICE_FAILURE_BASE + (device_error & 0x1F));
}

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
// pair, and distinct calls distinct pairs.
struct Location {
  std::uint16_t file;
  std::uint16_t line;
  friend bool operator==(const Location&, const Location&) = default;
};
Location locate(const CallSite& where);

// Must run first: console ready, the break and device handlers in force,
// io_result and exit_code 0.
void frame_start();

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
