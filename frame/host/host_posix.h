// How the POSIX host turns an errno into a frame code: exposed only so that a
// test can hold every row of the table to its documented code. And the name
// of its break flag, which a test watches in the running tool.
#pragma once

#include <signal.h>

#include <cstdint>
#include <string_view>

// The flag that the SIGINT handler sets, of C linkage so that its name in the
// tool's symbol table is exactly BREAK_FLAG_SYMBOL.
extern "C" volatile sig_atomic_t frame_break_requested;

namespace frame {

inline constexpr std::string_view BREAK_FLAG_SYMBOL = "frame_break_requested";

// The kind of call that failed; some errors mean different things to each.
enum class PosixCall { OPEN, CREATE, WRITE, CLOSE, OTHER };

// The code for error in call. For OPEN the name tells a missing file (2) from
// a missing directory (3). For WRITE, 0 means the medium is full: the
// transfer ends short, with no error; for CLOSE a full medium is
// SHORT_WRITE, since the file already holds less than was written.
std::uint16_t posix_error_code(int error, PosixCall call, std::string_view name = {});

}  // namespace frame
