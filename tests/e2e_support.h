// Expectations shared by the end-to-end tests of both tools.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace test {

// True when output is prefix followed by exactly one run-time error line
// with code, located in the file numbered file.
inline ::testing::AssertionResult ends_with_error_line(const std::string& output, const std::string& prefix,
                                                       int code, int file) {
  char form[64];
  std::snprintf(form, sizeof form, "Runtime error %03d at %04X:[0-9A-F]{4}\\.\r\n", code % 256, file);
  if (output.compare(0, prefix.size(), prefix) != 0 || !std::regex_match(output.substr(prefix.size()), std::regex(form))) {
    return ::testing::AssertionFailure() << "output was \"" << output << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace test
