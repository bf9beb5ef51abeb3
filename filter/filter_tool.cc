#include "filter/filter_tool.h"
#include "filter/standard_handles.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace filter {
namespace {

int fail(const FilterTool& tool, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", tool.name, message.c_str());
  return 1;
}

// The whole block of size bytes of what, or the message why not; one byte
// more than allowed is enough to refuse it, so a huge wrong file is not read
// to its end.
bool read_block(const char* what, std::size_t size, std::FILE* in, std::vector<std::uint8_t>& bytes,
                std::string& error) {
  bytes.resize(size + 1);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
  if (std::ferror(in)) {
    error = std::strerror(errno);
    return false;
  }
  if (got != size) {
    const std::string length = got > size ? "more than " + std::to_string(size) : std::to_string(got);
    error = std::string("not ") + what + ": " + length + " bytes, where exactly " + std::to_string(size) +
            " are expected";
    return false;
  }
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
  return ::fstat(fileno(in), &input) == 0 && ::fstat(fileno(stdout), &output) == 0 && S_ISREG(input.st_mode) &&
         input.st_dev == output.st_dev && input.st_ino == output.st_ino;
#endif
}

// True when in is a folder, which no filter reads: refused as POSIX's read
// refuses it, whatever the system's open made of it (a WASI runtime may fail
// later and otherwise). Windows does not open one at all.
bool is_folder(std::FILE* in) {
#ifdef _WIN32
  (void)in;
  return false;
#else
  struct stat info{};
  return ::fstat(fileno(in), &info) == 0 && S_ISDIR(info.st_mode);
#endif
}


// Reads the file path (nullptr: standard input), shown as label, with
// read_file into bytes; refuses the file that standard output is open on,
// whatever name it goes by, before reading a byte of it.
template <typename ReadFile>
bool read_file_apart(const char* path, const std::string& label, ReadFile read_file, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
  std::FILE* in = path == nullptr ? stdin : std::fopen(path, "rb");
  if (in == nullptr) {
    error = label + ": " + std::strerror(errno);
    return false;
  }
  if (output_is(in)) {
    error = label + ": standard output is this input file; write elsewhere";
    if (in != stdin) std::fclose(in);
    return false;
  }
  if (is_folder(in)) {
    error = label + ": " + std::strerror(EISDIR);
    if (in != stdin) std::fclose(in);
    return false;
  }
  const bool read = read_file(in, bytes, error);
  if (!read && std::ferror(in)) error = std::strerror(errno);
  if (!read) error = label + ": " + error;
  if (in != stdin) std::fclose(in);
  return read;
}

bool read_input(const FilterTool& tool, const char* path, Input& input, std::string& error) {
  return read_file_apart(path, input.label(), [&](std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& why) {
    return tool.read != nullptr ? tool.read(in, bytes, why) : read_block(tool.what, tool.input_size, in, bytes, why);
  }, input.bytes, error);
}

// The files that the options given name, each read whole.
bool read_option_files(const FilterTool& tool, Input& input, std::string& error) {
  for (const ToolOption& o : tool.options) {
    const std::string* name = input.value(o.key);
    if (o.file_what == nullptr || name == nullptr) continue;
    std::vector<std::uint8_t> bytes;
    const auto read_file = [&](std::FILE* in, std::vector<std::uint8_t>& into, std::string& why) {
      return read_block(o.file_what, o.file_size, in, into, why);
    };
    if (!read_file_apart(name->c_str(), shown(*name), read_file, bytes, error)) return false;
    input.files.emplace_back(o.key, std::move(bytes));
  }
  return true;
}

bool output_is_terminal() {
#ifdef _WIN32
  // A console; the null device is a character device too, and takes anything.
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))), &mode) != 0;
#else
  return ::isatty(STDOUT_FILENO) == 1;
#endif
}

bool write_output(const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0 &&
         !std::ferror(stdout);
}

}  // namespace

std::size_t utf8_length(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = byte(0);
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;  // the second byte's range
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string shown(std::string_view bytes) {
  constexpr std::string_view HEX = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = utf8_length(bytes.substr(i));
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const bool control = lead < 0x20 || lead == 0x7F ||
                         (length == 2 && lead == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0);
    if (length == 0 || control) {
      if (length == 0) length = 1;
      for (std::size_t k = i; k < i + length; ++k) {
        const auto c = static_cast<unsigned char>(bytes[k]);
        out += "\\x";
        out += HEX[c >> 4];
        out += HEX[c & 15];
      }
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

const std::string* Input::value(int key) const {
  const std::string* found = nullptr;
  for (const auto& [option, given] : values) {
    if (option == key) found = &given;
  }
  return found;
}

const std::vector<std::uint8_t>* Input::file(int key) const {
  for (const auto& [option, read] : files) {
    if (option == key) return &read;
  }
  return nullptr;
}

std::string Input::label() const { return file_name.empty() ? "standard input" : shown(file_name); }

int run(const FilterTool& tool, int argc, char** argv, Convert convert) {
  reserve_closed_standard_handles();
#ifdef _WIN32
  // Pictures and fonts are bytes: no line-end translation on either stream.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  constexpr int VERSION = 0x7FFF;  // past every key
  std::string short_options = ":h";
  std::vector<option> long_options = {{"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, VERSION}};
  for (const ToolOption& o : tool.options) {
    if (o.key < LONG_ONLY) {
      short_options += static_cast<char>(o.key);
      if (o.takes_value) short_options += ':';
    }
    long_options.push_back({o.long_name, o.takes_value ? required_argument : no_argument, nullptr, o.key});
  }
  long_options.push_back({nullptr, 0, nullptr, 0});
  Input input;
  opterr = 0;
  for (int got; (got = getopt_long(argc, argv, short_options.c_str(), long_options.data(), nullptr)) != -1;) {
    if (got == 'h' || got == VERSION) {
      const std::string text = got == 'h' ? std::string(tool.usage) : std::string(tool.name) + " " TOOLS_VERSION "\n";
      if (write_output(text)) return 0;
      return fail(tool, std::string("standard output: ") + std::strerror(errno));
    }
    const std::string given = argv[optind - 1];
    if (got == '?') {
      // An unknown letter among others (-xc) is named alone.
      const std::string unknown = optopt != 0 && given.rfind("--", 0) != 0 ? std::string("-") + static_cast<char>(optopt) : given;
      return fail(tool, "unknown option " + shown(unknown) + " (see --help)");
    }
    for (const ToolOption& o : tool.options) {
      if (got == ':' && optopt == o.key) return fail(tool, shown(given) + " needs " + o.needs + " (see --help)");
      if (got != o.key) continue;
      const std::string value = o.takes_value ? optarg : "";
      const std::string problem = o.check != nullptr ? o.check(value) : std::string();
      if (!problem.empty()) return fail(tool, problem);
      input.values.emplace_back(o.key, value);
    }
  }
  if (argc - optind > 1) return fail(tool, "too many arguments (see --help)");
  const char* path = optind < argc ? argv[optind] : nullptr;
  if (path != nullptr && std::string_view(path) == "-") path = nullptr;
  if (path != nullptr) input.file_name = path;

  // Before any input is read, so that nothing waits for a terminal either.
  if (!tool.text_output && output_is_terminal()) {
    return fail(tool, "standard output is a terminal; redirect the result to a file or a pipe");
  }
  std::string error;
  if (!read_option_files(tool, input, error)) return fail(tool, error);
  if (tool.check != nullptr && !(error = tool.check(input)).empty()) return fail(tool, error);
  if (!read_input(tool, path, input, error)) return fail(tool, error);
  const Output output = convert(input);
  if (!output.error.empty()) return fail(tool, output.error);
  if (!output.warning.empty()) std::fprintf(stderr, "%s: %s\n", tool.name, output.warning.c_str());
  if (!write_output(output.bytes)) return fail(tool, std::string("standard output: ") + std::strerror(errno));
  return 0;
}

}  // namespace filter
