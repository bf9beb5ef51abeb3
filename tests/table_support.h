// What the tables that run another build beside the Linux one share (the
// Windows build's under wine, the WebAssembly modules' under Node): a run of
// arguments and input, and a case's files set up in its folder.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/subprocess.h"
#include "tests/temp_dir.h"

namespace test::table {

inline Launch named(std::vector<std::string> arguments, std::string input = "") {
  Launch launch;
  launch.arguments = std::move(arguments);
  launch.input = std::move(input);
  return launch;
}

// Writes each file, name and bytes, into a case's folder.
inline std::function<void(const TempDir&)> with(std::vector<std::pair<std::string, std::string>> files) {
  return [=](const TempDir& dir) {
    for (const auto& [name, bytes] : files) write_file(dir / name, bytes);
  };
}

}  // namespace test::table
