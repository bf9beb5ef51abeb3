// A black-and-white picture as PBM holds it: one bit a pixel, rows of whole
// bytes, the most significant bit leftmost, a set bit black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pbm {

struct Bitmap {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rows;  // height rows of row_bytes() bytes

  Bitmap() = default;
  Bitmap(std::size_t w, std::size_t h) : width(w), height(h), rows(row_bytes_for(w) * h) {}

  static constexpr std::size_t row_bytes_for(std::size_t w) { return (w + 7) / 8; }
  std::size_t row_bytes() const { return row_bytes_for(width); }

  bool get(std::size_t x, std::size_t y) const { return (rows[y * row_bytes() + x / 8] >> (7 - x % 8)) & 1u; }
  void set(std::size_t x, std::size_t y, bool black = true) {
    std::uint8_t& byte = rows[y * row_bytes() + x / 8];
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x % 8));
    byte = static_cast<std::uint8_t>(black ? byte | mask : byte & ~mask);
  }
};

// The picture as a raw PBM file (P4).
inline std::string encode_pbm(const Bitmap& picture) {
  std::string out = "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
  out.append(picture.rows.begin(), picture.rows.end());
  return out;
}

}  // namespace pbm
