// The POSIX host's errno table (posix_files.h), exposed so that a test can
// hold every row of it to its documented code, and the name of its break
// flag, which a test watches in the running tool.
#pragma once

#include <signal.h>

#include <string_view>

#include "frame/host/posix_files.h"

// The flag that the SIGINT handler sets, of C linkage so that its name in the
// tool's symbol table is exactly BREAK_FLAG_SYMBOL.
extern "C" volatile sig_atomic_t frame_break_requested;

namespace frame {

inline constexpr std::string_view BREAK_FLAG_SYMBOL = "frame_break_requested";

}  // namespace frame
