// Failure codes: the exit statuses and the number in the run-time error line,
// an external contract, so every value is spelled out. Both the frame and its
// hosts speak them; a host translates its own errors into them.
#pragma once

#include <cstdint>

namespace frame {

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
  // What an old system service would give for a device failure; no service
  // the frame calls is one of them, so no path produces it.
  OLD_SERVICE_DEVICE_FAILURE = 65535,
};

// Device error numbers; a device failure is DEVICE_FAILURE_BASE + the number.
// The whole published table, although a host may report only some of them.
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

}  // namespace frame
