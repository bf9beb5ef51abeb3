// The DOS host, for the program's system_host and for the test builds that
// wrap it (tests/dos/).
#pragma once

#include <cstdint>

#include "frame/host.h"

// Written by the interrupt 24h entry in dos_start.S: bit 15 set when a device
// failed, the low byte the device error number.
extern "C" volatile std::uint16_t dos_device_error;

namespace frame {

// The error DOS returns from a service whose critical error was answered
// with "fail".
inline constexpr std::uint16_t FAIL_ON_CRITICAL_ERROR = 83;

Host& dos_host();

// The code for DOS's error number after a failed service: a failure that the
// critical-error handler answered is the device's own code, 150 + its number;
// every other number is the code as it stands.
std::uint16_t dos_error_code(std::uint16_t error);

}  // namespace frame
