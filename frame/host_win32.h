// How the Windows host turns a system error number into a frame code:
// exposed only so that a test can hold the table to its documented codes,
// above all the rows that no emulator produces.
#pragma once

#include <cstdint>

namespace frame {

enum class Win32Call { WRITE, OTHER };

// The code for error in call. For WRITE, 0 means the medium is full: the
// transfer ends short, with no error.
std::uint16_t win32_error_code(unsigned long error, Win32Call call = Win32Call::OTHER);

}  // namespace frame
