/*
 * Runs a conversion tool from its command line to its exit status. The arguments are parsed first
 * into an Input and a path, then the file or standard input is read whole, either as a block of
 * exact length or as a PBM picture, and only then is the tool's convert function called on it. Its
 * result goes to standard output last, so a bad option or bad input leaves no partial output. Each
 * step that fails hands back a message, which is printed after the tool's name and turned into
 * status 1.
 */
#include "pbm/pbm_tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pbm/pbm_reader.h"

namespace pbm {
namespace {

int fail(const PictureTool& tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool.name, message.c_str());
  return 1;
}

// The whole block, or the message why not; one byte more than allowed is
// enough to refuse it, so a huge wrong file is not read to its end.
bool read_block(const PictureTool& tool, std::FILE* in, const std::string& label, std::vector<std::uint8_t>& bytes,
                std::string& error) {
  // With an input_size of 4096 the buffer takes 4097 bytes: reading 4097 means "more than 4096",
  // while a short file of 4000 is reported by its exact length.
  bytes.resize(tool.input_size + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  if (std::ferror(in)) {
    error = label + ": " + std::strerror(errno);
    return false;
  }
  if (got != tool.input_size) {
    const std::string length = got > tool.input_size ? "more than " + std::to_string(tool.input_size) : std::to_string(got);
    error = label + ": not " + tool.what + ": " + length + " bytes, where exactly " + std::to_string(tool.input_size) +
            " are expected";
    return false;
  }
  // Drops the spare byte, so that convert sees exactly input_size bytes.
  bytes.resize(got);
  return true;
}

// True when standard output is open on the very file in: what the tool
// writes would replace what it reads. Windows gives no file numbers here.
bool output_is(std::FILE* in) {
#ifdef _WIN32
  (void)in;
  return false;
#else
  struct stat input{}, output{};
  // Device and inode together identify a file. Only regular files count, since a terminal may
  // rightly be both input and output.
  return ::fstat(fileno(in), &input) == 0 && ::fstat(fileno(stdout), &output) == 0 && S_ISREG(input.st_mode) &&
         input.st_dev == output.st_dev && input.st_ino == output.st_ino;
#endif
}

// Fills input.picture or input.bytes, never both, depending on whether the tool has a
// picture_width. A null path means standard input, which is not opened here and so is not closed
// here either.
bool read_input(const PictureTool& tool, const char* path, Input& input, std::string& error) {
  std::FILE* in = path == nullptr ? stdin : std::fopen(path, "rb");
  const std::string label = path == nullptr ? "standard input" : path;
  if (in == nullptr) {
    error = label + ": " + std::strerror(errno);
    return false;
  }
  if (output_is(in)) {
    error = label + ": standard output is this input file; write elsewhere";
    if (in != stdin) std::fclose(in);
    return false;
  }
  bool read = false;
  if (tool.picture_width != 0) {
    read = read_pbm(in, tool.picture_width, tool.picture_height, input.picture, error);
    if (!read && std::ferror(in)) {
      // To read_pbm a failed read looks like the end of the file, so its message would blame the
      // picture; the system's reason replaces it.
      error = std::strerror(errno);
    }
    if (!read) error = label + ": " + error;
  } else {
    read = read_block(tool, in, label, input.bytes, error);
  }
  if (in != stdin) std::fclose(in);
  return read;
}

bool write_output(const std::string& bytes) {
  // fwrite may only fill the buffer, so a full disk can first show at the flush; without it a lost
  // result would pass as success.
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0 &&
         !std::ferror(stdout);
}

}  // namespace

int run(const PictureTool& tool, int argc, char** argv, Convert convert) {
#ifdef _WIN32
  // Pictures and fonts are bytes: no line-end translation on either stream.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const char* path = nullptr;
  Input input;
  bool names_only = false;  // after --
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is too short to be an option and falls through as the path, as does anything
    // after "--". Options act in order, so --help or --version ends the run before later arguments
    // are looked at.
    if (!names_only && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        names_only = true;
        continue;
      }
      if (argument == "--version") {
        if (write_output(std::string(tool.name) + " " TOOLS_VERSION "\n")) return 0;
        return fail(tool, std::string("standard output: ") + std::strerror(errno));
      }
      if (argument == "--help" || argument == "-h") {
        if (write_output(tool.usage)) return 0;
        return fail(tool, std::string("standard output: ") + std::strerror(errno));
      }
      if (tool.takes_name && (argument == "-n" || argument == "--name")) {
        if (i + 1 == argc) return fail(tool, std::string(argument) + " needs a font name (see --help)");
        input.name = argv[++i];
        input.name_given = true;
        continue;
      }
      if (tool.takes_code_page && (argument == "-c" || argument == "--codepage" || argument.starts_with("--codepage="))) {
        std::string_view page;
        if (argument.starts_with("--codepage=")) {
          page = argument.substr(11);
        } else if (i + 1 == argc) {
          return fail(tool, std::string(argument) + " needs a code page (see --help)");
        } else {
          page = argv[++i];
        }
        input.code_page = find_code_page(page);
        // A null page is an error only if it was not asked for: the name for no code page also
        // leaves code_page null.
        if (input.code_page == nullptr && page != NO_CODE_PAGE) {
          return fail(tool, "unknown code page " + std::string(page) + ": one of " + std::string(CODE_PAGE_NAMES) +
                                ", or none (see --help)");
        }
        continue;
      }
      if (tool.takes_name && argument.starts_with("--name=")) {
        input.name = std::string(argument.substr(7));
        input.name_given = true;
        continue;
      }
      return fail(tool, "unknown option " + std::string(argument) + " (see --help)");
    }
    if (path != nullptr) return fail(tool, "too many arguments (see --help)");
    path = argv[i];
  }
  // Done after the loop, so "-" still counts as the one file allowed, and it means standard input
  // even after "--".
  if (path != nullptr && std::string_view(path) == "-") path = nullptr;
  if (path != nullptr) input.file_name = path;

  std::string error;
  if (!read_input(tool, path, input, error)) return fail(tool, error);
  const Output output = convert(input);
  // An error has to be checked before anything is written; a warning does not stop the output or
  // change the status.
  if (!output.error.empty()) return fail(tool, output.error);
  if (!output.warning.empty()) std::fprintf(stderr, "%s: %s\n", tool.name, output.warning.c_str());
  if (!write_output(output.bytes)) return fail(tool, std::string("standard output: ") + std::strerror(errno));
  return 0;
}

}  // namespace pbm
