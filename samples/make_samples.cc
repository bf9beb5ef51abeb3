// Writes the bundled samples into a folder: sample.raw, a 320 x 200 screen
// with a picture in the converter's window and noise outside it, and
// sample.fnt, a font file with an 18-byte header and a 4096-byte glyph block.
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool save(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

std::vector<unsigned char> screen() {
  std::vector<unsigned char> pixels(320 * 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool in_window = x >= 73 && x <= 232 && y >= 41 && y <= 125;
      unsigned char value = 0;
      if (!in_window) {
        value = static_cast<unsigned char>((x * 7 + y * 13) % 5 == 0 ? 9 : 0);
      } else {
        // A ring around the window's centre and a diagonal band through it.
        const double dx = (x - 152.5) / 70.0, dy = (y - 83.0) / 36.0;
        const double r = dx * dx + dy * dy;
        const bool ring = r < 1.0 && r > 0.7;
        const bool band = (x - 73) - 2 * (y - 41) > 40 && (x - 73) - 2 * (y - 41) < 52;
        value = static_cast<unsigned char>(ring ? 15 : band ? 200 : 0);
      }
      pixels[static_cast<std::size_t>(y * 320 + x)] = value;
    }
  }
  return pixels;
}

// 3 x 5 digits 0 to F, one row a string of three bits.
constexpr const char* HEX_DIGITS[16][5] = {
    {"111", "101", "101", "101", "111"}, {"010", "110", "010", "010", "111"}, {"111", "001", "111", "100", "111"},
    {"111", "001", "011", "001", "111"}, {"101", "101", "111", "001", "001"}, {"111", "100", "111", "001", "111"},
    {"111", "100", "111", "101", "111"}, {"111", "001", "010", "010", "010"}, {"111", "101", "111", "101", "111"},
    {"111", "101", "111", "001", "111"}, {"010", "101", "111", "101", "101"}, {"110", "101", "110", "101", "110"},
    {"011", "100", "100", "100", "011"}, {"110", "101", "101", "101", "110"}, {"111", "100", "110", "100", "111"},
    {"111", "100", "110", "100", "100"},
};

std::vector<unsigned char> font() {
  const std::string header = "SAMPLE GLYPHS v1\x1a";  // 17 bytes and a NUL: 18
  std::vector<unsigned char> bytes(header.begin(), header.end());
  bytes.push_back(0);
  for (int glyph = 0; glyph < 256; ++glyph) {
    // A frame holding the glyph's number in hexadecimal, high digit over low.
    for (int row = 0; row < 16; ++row) {
      unsigned bits = 0;
      if (row == 0 || row == 15) {
        bits = 0xFF;
      } else {
        bits = 0x81;
        const int digit_row = row <= 7 ? row - 2 : row - 9;
        const int digit = row <= 7 ? glyph >> 4 : glyph & 15;
        if (digit_row >= 0 && digit_row < 5) {
          for (int x = 0; x < 3; ++x) {
            if (HEX_DIGITS[digit][digit_row][x] == '1') bits |= 0x80u >> (3 + x);
          }
        }
      }
      bytes.push_back(static_cast<unsigned char>(bits));
    }
  }
  for (int i = 0; i < 64; ++i) bytes.push_back(0xEE);  // never read
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  if (!save(folder + "/sample.raw", screen()) || !save(folder + "/sample.fnt", font())) {
    std::perror("make_samples");
    return 1;
  }
  return 0;
}
