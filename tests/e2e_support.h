// Expectations shared by the end-to-end tests of both tools.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "tests/subprocess.h"
#include "tests/texts.h"

namespace test {

// A run with one argument, the name, and the harness's defaults.
inline Launch named(std::string name) {
  Launch launch;
  launch.arguments = {std::move(name)};
  return launch;
}

// True when strace is installed and may trace here, for the tests that make
// a moment happen with it.
inline bool strace_works() { return std::system("strace -o /dev/null true 2>/dev/null") == 0; }

// True when output is prefix followed by exactly one run-time error line
// with code, located in the file numbered file (the line number may be any).
inline ::testing::AssertionResult ends_with_error_line(const std::string& output, const std::string& prefix,
                                                       int code, int file) {
  const std::string expected_head =
      prefix + error_line_head(static_cast<unsigned>(code), static_cast<unsigned>(file));
  bool matches = output.size() == expected_head.size() + 7 && output.compare(0, expected_head.size(), expected_head) == 0 &&
                 output.compare(output.size() - 3, 3, ".\r\n") == 0;
  for (std::size_t i = expected_head.size(); matches && i < expected_head.size() + 4; ++i) {
    const char c = output[i];
    matches = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
  }
  if (!matches) return ::testing::AssertionFailure() << "output was \"" << output << "\"";
  return ::testing::AssertionSuccess();
}

}  // namespace test
