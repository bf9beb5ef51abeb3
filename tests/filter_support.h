// What the tests of the filters share: a run of a filter, made-up inputs,
// and whether a reader is installed.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/subprocess.h"

namespace test {

inline Outcome run(const char* program, const TempDir& dir, std::vector<std::string> arguments, std::string input = "") {
  Launch launch;
  launch.arguments = std::move(arguments);
  launch.input = std::move(input);
  return run_tool(program, dir.path(), launch);
}

inline std::string random_bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 23);
  }
  return bytes;
}

// A plain PBM of 160 x 85, all white but for the black pixels listed.
inline std::string plain_window(std::initializer_list<std::pair<int, int>> black) {
  std::string picture = "P1\n# drawn by hand\n160 85\n";
  for (int y = 0; y < 85; ++y) {
    for (int x = 0; x < 160; ++x) {
      bool set = false;
      for (const auto& [bx, by] : black) set = set || (bx == x && by == y);
      picture += set ? '1' : '0';
    }
    picture += '\n';
  }
  return picture;
}

inline bool on_path(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace test
