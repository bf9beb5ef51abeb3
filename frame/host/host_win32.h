// How the Windows host turns a system error number into a frame code:
// exposed only so that a test can hold the table to its documented codes,
// above all the rows that no emulator produces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame {

enum class Win32Call { READ, WRITE, OTHER };

// The code for error in call. For READ, 0 means the end of the input (a pipe
// whose writer has gone), for WRITE that the medium is full: the transfer
// ends short, with no error.
std::uint16_t win32_error_code(unsigned long error, Win32Call call = Win32Call::OTHER);

// A wide text in the code page, exactly: a character that the code page
// cannot hold becomes '?', which no file name may hold, never a look-alike
// ("best fit" would make ż a z and open another file). The length written,
// at most size; 0 when nothing could be converted.
std::size_t text_in_code_page(std::wstring_view wide, unsigned code_page, char* out, std::size_t size);

}  // namespace frame
