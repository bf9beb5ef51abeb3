// How the POSIX host turns an errno into a frame code: exposed only so that a
// test can hold every row of the table to its documented code.
#pragma once

#include <cstdint>
#include <string_view>

namespace frame {

// The kind of call that failed; some errors mean different things to each.
enum class PosixCall { OPEN, CREATE, WRITE, CLOSE, OTHER };

// The code for error in call. For OPEN the name tells a missing file (2) from
// a missing directory (3). For WRITE, 0 means the medium is full: the
// transfer ends short, with no error; for CLOSE a full medium is
// SHORT_WRITE, since the file already holds less than was written.
std::uint16_t posix_error_code(int error, PosixCall call, std::string_view name = {});

}  // namespace frame
