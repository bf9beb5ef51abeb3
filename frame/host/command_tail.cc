#include "frame/host/command_tail.h"

namespace frame {

std::size_t split_command_tail(std::string_view tail, std::span<std::string_view> arguments) {
  const auto separates = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < tail.size() && count < arguments.size()) {
    while (i < tail.size() && separates(tail[i])) ++i;
    const std::size_t start = i;
    while (i < tail.size() && !separates(tail[i])) ++i;
    // Not substr, which would bring in an exception that cannot happen here.
    if (i > start) arguments[count++] = std::string_view(tail.data() + start, i - start);
  }
  return count;
}

}  // namespace frame
