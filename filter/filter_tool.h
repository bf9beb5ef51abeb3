// What the picture filters and the font tools share, and nothing of either: a
// Unix command line that reads one file or standard input, hands it to the
// tool's conversion and writes the result on standard output, with messages
// on standard error and status 1 for any bad input. A tool adds options of
// its own; the options are read as getopt_long reads them (-c 850, -c850,
// --codepage=850, --codepage 850).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace filter {

inline constexpr int LONG_ONLY = 0x100;

// An option of a tool's own: most take a value, a switch takes none.
struct ToolOption {
  // Its letter ('c' for -c), or for an option that has only its long name a
  // number past the letters (LONG_ONLY and up).
  int key;
  const char* long_name;  // "codepage" for --codepage
  const char* needs;      // what the value is, for the message when it is missing: "a code page"
  // The message for a value that the option cannot take, or empty; none
  // given: any value.
  std::string (*check)(std::string_view value) = nullptr;
  bool takes_value = true;  // false for a switch, whose value is then empty
  // An option whose value names a file that the tool reads besides its
  // input (a palette): the harness reads it whole, exactly file_size bytes
  // of what file_what says, before the input, and keeps it apart from the
  // output as it keeps the input.
  const char* file_what = nullptr;
  std::size_t file_size = 0;
};

struct Input {
  std::vector<std::uint8_t> bytes;  // the input block, or what the tool's reader made of the input
  std::string file_name;            // as given; empty for standard input
  std::vector<std::pair<int, std::string>> values;  // the tool's options given, by key
  // The bytes of the file that each option with a file_what names, by key.
  std::vector<std::pair<int, std::vector<std::uint8_t>>> files;

  // The value given for the option, the last one when it was given twice;
  // nullptr when it was not given.
  const std::string* value(int key) const;
  // The bytes of the file that the option named, or nullptr when it was not
  // given.
  const std::vector<std::uint8_t>* file(int key) const;
  // How a message names the input: its name as shown(), or "standard input".
  std::string label() const;
};

// The bytes for standard output; may add a warning for standard error, or
// fail with a message (and then nothing is written).
struct Output {
  std::string bytes = {};
  std::string warning = {};
  std::string error = {};
};
using Convert = Output (*)(const Input& input);

// A reader of the tool's own for its input: true with what it made of the
// input in bytes, or false with the reason in error.
using Read = bool (*)(std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& error);

// How a tool presents itself and what it takes.
struct FilterTool {
  const char* name;   // for messages: "srftopbm: ..."
  const char* usage;  // the --help text
  // The input: exactly input_size bytes, described as what; or, with read,
  // what that reader makes of it.
  const char* what = nullptr;
  std::size_t input_size = 0;
  Read read = nullptr;
  // The result is text, which may go onto a terminal; any other result is
  // refused there, since its bytes would fill the screen and could drive it.
  bool text_output = false;
  std::span<const ToolOption> options = {};
  // The message for options that cannot be taken together, or for an
  // option's file that cannot serve, or empty; asked once the options'
  // files are read, before the input is.
  std::string (*check)(const Input& options) = nullptr;
};

// The length of the well-formed UTF-8 character at the start of bytes, or 0
// when it is not one (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF, cut short).
std::size_t utf8_length(std::string_view bytes);

// Bytes from an argument or an input as a message shows them: control
// characters (0-31, 127, and the C1 controls 128-159 in UTF-8) and bytes that
// are not UTF-8 as \xHH, so that a name can neither drive the terminal nor
// start a line; everything else as it stands.
std::string shown(std::string_view bytes);

// Runs the tool and gives its exit status.
int run(const FilterTool& tool, int argc, char** argv, Convert convert);

}  // namespace filter
