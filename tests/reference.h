// Slow, obviously right versions of what the tools compute, for tests and
// fuzzers to compare with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace test {

// The SRF bitmap of a 64000-byte image, bit by bit from its pixel.
inline std::array<std::uint8_t, 1700> reference_pack(const std::uint8_t* image) {
  std::array<std::uint8_t, 1700> bitmap{};
  for (std::size_t k = 0; k < 13600; ++k) {
    const std::size_t x = 73 + k / 85;
    const std::size_t y = 125 - k % 85;
    const bool interior = x > 73 && x < 232 && y > 41 && y < 125;
    if (interior && image[y * 320 + x] != 0) bitmap[k / 8] = static_cast<std::uint8_t>(bitmap[k / 8] | (1 << (k % 8)));
  }
  return bitmap;
}

// The line rule over a whole input, one line per call.
class ReferenceLines {
 public:
  explicit ReferenceLines(std::string_view input) : input_(input) {}
  std::string next() {
    std::string line;
    while (line.size() < 255 && pos_ < input_.size() && input_[pos_] != '\r' && input_[pos_] != '\x1a') {
      line += input_[pos_++];
    }
    while (pos_ < input_.size() && input_[pos_] != '\x1a') {
      if (input_[pos_++] == '\r') {
        if (pos_ < input_.size() && input_[pos_] == '\n') ++pos_;
        break;
      }
    }
    return line;
  }
  std::size_t position() const { return pos_; }

 private:
  std::string_view input_;
  std::size_t pos_ = 0;
};

}  // namespace test
