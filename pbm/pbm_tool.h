// What srftopbm and fonttopbm share: a Unix command-line frame that reads one
// file of an exact length and writes a PBM (P4) picture of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pbm {

// How a picture tool presents itself: its name, its input and its usage.
struct PictureTool {
  const char* name;        // for messages: "srftopbm: ..."
  const char* what;        // "an SRF bitmap"
  std::size_t input_size;  // the only length accepted
  const char* usage;       // the --help text
};

// A black-and-white picture, one bit a pixel, rows of whole bytes, the most
// significant bit leftmost, a set bit black.
struct Bitmap {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rows;  // height rows of (width + 7) / 8 bytes

  Bitmap(std::size_t w, std::size_t h) : width(w), height(h), rows((w + 7) / 8 * h) {}
  void set(std::size_t x, std::size_t y) {
    rows[y * ((width + 7) / 8) + x / 8] = static_cast<std::uint8_t>(rows[y * ((width + 7) / 8) + x / 8] | (0x80u >> (x % 8)));
  }
};

// Runs the tool: parses the arguments, reads the input, and writes
// draw(input) to standard output. The exit status.
int run(const PictureTool& tool, int argc, char** argv, Bitmap (*draw)(const std::vector<std::uint8_t>&));

}  // namespace pbm
