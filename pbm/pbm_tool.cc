#include "pbm/pbm_tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace pbm {
namespace {

int fail(const PictureTool& tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool.name, message.c_str());
  return 1;
}

// The whole input, or the message why not; one byte more than allowed is
// enough to refuse it, so a huge wrong file is not read to its end.
bool read_input(const PictureTool& tool, const char* path, std::vector<std::uint8_t>& bytes, std::string& error) {
  std::FILE* in = path == nullptr ? stdin : std::fopen(path, "rb");
  const std::string label = path == nullptr ? "standard input" : path;
  if (in == nullptr) {
    error = label + ": " + std::strerror(errno);
    return false;
  }
  bytes.resize(tool.input_size + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  const bool failed = std::ferror(in);
  const int saved = errno;
  if (in != stdin) std::fclose(in);
  if (failed) {
    error = label + ": " + std::strerror(saved);
    return false;
  }
  if (got != tool.input_size) {
    const std::string length = got > tool.input_size ? "more than " + std::to_string(tool.input_size) : std::to_string(got);
    error = label + ": not " + tool.what + ": " + length + " bytes, where exactly " + std::to_string(tool.input_size) +
            " are expected";
    return false;
  }
  bytes.resize(got);
  return true;
}

}  // namespace

int run(const PictureTool& tool, int argc, char** argv, Bitmap (*draw)(const std::vector<std::uint8_t>&)) {
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(tool.usage, stdout);
      return std::fflush(stdout) == 0 ? 0 : fail(tool, std::string("standard output: ") + std::strerror(errno));
    }
    if (argument == "--") {
      // Everything after it is a file name, and the count of names still holds.
      for (++i; i < argc; ++i) {
        if (path != nullptr) return fail(tool, "too many arguments (see --help)");
        path = argv[i];
      }
      break;
    }
    if (argument.size() > 1 && argument[0] == '-') return fail(tool, "unknown option " + std::string(argument) + " (see --help)");
    if (path != nullptr) return fail(tool, "too many arguments (see --help)");
    path = argv[i];
  }
  if (path != nullptr && std::string_view(path) == "-") path = nullptr;

  std::vector<std::uint8_t> input;
  std::string error;
  if (!read_input(tool, path, input, error)) return fail(tool, error);

  const Bitmap picture = draw(input);
  std::printf("P4\n%zu %zu\n", picture.width, picture.height);
  std::fwrite(picture.rows.data(), 1, picture.rows.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    return fail(tool, std::string("standard output: ") + std::strerror(errno));
  }
  return 0;
}

}  // namespace pbm
