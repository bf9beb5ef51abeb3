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

std::vector<unsigned char> font() {
  const std::string header = "SAMPLE GLYPHS v1\x1a";  // 17 bytes and a NUL: 18
  std::vector<unsigned char> bytes(header.begin(), header.end());
  bytes.push_back(0);
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int row = 0; row < 16; ++row) {
      // A box whose inside shows the glyph number in binary, high nibble over low.
      unsigned char bits = 0;
      if (row == 1 || row == 14) bits = 0x7E;
      else if (row >= 2 && row <= 13) bits = static_cast<unsigned char>(0x42 | ((row < 8 ? glyph >> 4 : glyph & 15) << 2));
      bytes.push_back(bits);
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
