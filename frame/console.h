// The console dialogue: buffered standard input and output, the arguments,
// and the name that each program asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frame/host.h"
#include "frame/text.h"

namespace frame {

inline constexpr std::size_t CONSOLE_BUFFER_SIZE = 128;

// Each does nothing at all while io_result is not 0, and leaves the host's
// code (or SHORT_WRITE for a short write to a file) in io_result on failure.
void write_text(std::string_view text);
void write_line(std::string_view text);

// One line of input: up to TEXT_MAX characters before a carriage return, a ^Z
// or the end of input; the rest of the line and its line end are dropped. On
// failure, what was read before it, with the host's code in io_result.
Text read_line();

std::uint16_t argument_count();
// Argument index, from 1, cut to TEXT_MAX; empty when there are fewer.
Text argument_text(std::uint16_t index);

// The sole argument, or else the prompt and one line read. Console failures
// end the run inside it.
Text obtain_name(std::string_view prompt);

// The ordinary file that standard output is open on, as the look at the
// start found it; all zero when it is none.
FileIdentity standard_output_identity();
// Standard output turned out to be a file the run must not write (its
// input): what waits for it is dropped, and nothing more reaches it, the
// error line included.
void stop_console_output();
bool console_output_stopped();

// For the start and end of a run only.
void open_console();
// Drops unread input and writes out waiting output without reporting.
void close_console();

}  // namespace frame
