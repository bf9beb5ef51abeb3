// The inputs that the tests feed the tools: one screen image and one font
// file for every test that needs any such input, and the location file
// numbers that the tools give their checks.
#pragma once

#include <cstddef>
#include <string>

namespace test {

// The file numbers in the tools' error lines: each tool numbers its own run,
// the frame its console (the checks inside the name dialogue).
inline constexpr int BITCROP_FILE = 1;
inline constexpr int FONTGRAB_FILE = 2;
inline constexpr int CONSOLE_FILE = 3;

// A 320 x 200 screen with ink on a third of its pixels in an irregular
// pattern (the window's border rows and columns included) and background
// between, so that a wrong byte read or a wrong bit packed shows; size past
// 64000 adds bytes that must be ignored. ink tells two screens apart.
inline std::string screen(char ink = 7, std::size_t size = 64000) {
  std::string bytes(size, '\xff');
  for (std::size_t i = 0; i < 64000 && i < size; ++i) bytes[i] = (i * 7 / 5) % 3 == 0 ? ink : '\0';
  return bytes;
}

// A font file: an 18-byte header, then a glyph block holding every byte
// value (CR, LF and ^Z among them), then whatever follows up to size.
inline std::string font_file(std::size_t size = 4114) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = i < 18 ? 'H' : static_cast<char>((i - 18) * 7 % 256);
  return bytes;
}

}  // namespace test
