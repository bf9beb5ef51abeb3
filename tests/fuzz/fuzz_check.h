// A failed check ends the fuzz run with an abort, which libFuzzer reports
// with the input that caused it.
#pragma once

#include <cstdlib>

#define CHECK(condition)          \
  do {                            \
    if (!(condition)) std::abort(); \
  } while (0)
