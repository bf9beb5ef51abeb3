// What the picture and font tools share: a Unix command-line frame that reads
// one file or standard input (a block of an exact length, or a PBM picture of
// an exact size), converts it, and writes the result to standard output, with
// messages on standard error and status 1 for any bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pbm/bitmap.h"
#include "pbm/code_pages.h"

namespace pbm {

// How a tool presents itself and what it takes.
struct PictureTool {
  const char* name;   // for messages: "srftopbm: ..."
  const char* usage;  // the --help text
  // The input: a PBM picture of picture_width x picture_height when those
  // are not 0; otherwise exactly input_size bytes, described as what.
  const char* what = nullptr;
  std::size_t input_size = 0;
  std::size_t picture_width = 0;
  std::size_t picture_height = 0;
  // The result is text, which may go onto a terminal; any other result is
  // refused there, since its bytes would fill the screen and could drive it.
  bool text_output = false;
  bool takes_name = false;  // -n NAME or --name=NAME
  bool takes_code_page = false;  // -c CP or --codepage=CP
};

struct Input {
  std::vector<std::uint8_t> bytes;  // a block tool's input
  Bitmap picture;                   // a picture tool's input
  std::string file_name;            // as given; empty for standard input
  std::string name;                 // from -n or --name
  bool name_given = false;          // -n or --name was given, perhaps empty
  // From -c or --codepage, 437 when not given; nullptr for -c none.
  const CodePage* code_page = find_code_page(DEFAULT_CODE_PAGE);
};

// The bytes for standard output; may add a warning for standard error, or
// fail with a message (and then nothing is written).
struct Output {
  std::string bytes = {};
  std::string warning = {};
  std::string error = {};
};
using Convert = Output (*)(const Input& input);

// Bytes from an argument or an input as a message shows them: control
// characters (0-31, 127, and the C1 controls 128-159 in UTF-8) and bytes that
// are not UTF-8 as \xHH, so that a name can neither drive the terminal nor
// start a line; everything else as it stands.
std::string shown(std::string_view bytes);

// Runs the tool and gives its exit status.
int run(const PictureTool& tool, int argc, char** argv, Convert convert);

}  // namespace pbm
