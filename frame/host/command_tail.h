// The command tail as the original system handed it to a program, one text,
// and the rule that splits it into arguments. The hosts of systems that hand
// over such a tail (Windows, DOS) split it here; POSIX hands over a vector.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace frame {

// An argument is a longest run of characters above the blank: every code
// from 0 to 32 separates, a row of them counts as one, and quotes are
// ordinary characters. Puts up to arguments.size() of them into arguments,
// in their order, and gives how many it put; the rest are dropped.
std::size_t split_command_tail(std::string_view tail, std::span<std::string_view> arguments);

}  // namespace frame
