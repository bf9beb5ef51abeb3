// What the tests of the filters share: a run of a filter, made-up inputs,
// and whether a reader is installed.
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/subprocess.h"

namespace test {

inline Outcome run(const char* program, const TempDir& dir, std::vector<std::string> arguments, std::string input = "") {
  Launch launch;
  launch.arguments = std::move(arguments);
  launch.input = std::move(input);
  return run_tool(program, dir.path(), launch);
}

inline std::string random_bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 23);
  }
  return bytes;
}

// A plain PBM of 160 x 85, all white but for the black pixels listed.
inline std::string plain_window(std::initializer_list<std::pair<int, int>> black) {
  std::string picture = "P1\n# drawn by hand\n160 85\n";
  for (int y = 0; y < 85; ++y) {
    for (int x = 0; x < 160; ++x) {
      bool set = false;
      for (const auto& [bx, by] : black) set = set || (bx == x && by == y);
      picture += set ? '1' : '0';
    }
    picture += '\n';
  }
  return picture;
}

// The 8 x 16 cells of a BDF font by ENCODING, each row a byte, rebuilt from
// each glyph's own bounding box as a reader may have cropped it, with ascent
// rows above the baseline.
inline std::map<int, std::string> bdf_cells(const std::string& bdf, int ascent = 12) {
  std::map<int, std::string> cells;
  std::istringstream in(bdf);
  std::string word;
  int encoding = -1, width = 0, height = 0, left = 0, bottom = 0;
  while (in >> word) {
    if (word == "ENCODING") {
      in >> encoding;
    } else if (word == "BBX") {
      in >> width >> height >> left >> bottom;
    } else if (word == "BITMAP") {
      std::string cell(16, '\0');
      for (int i = 0; i < height; ++i) {
        std::string hex;
        in >> hex;
        const unsigned long bits = std::stoul(hex, nullptr, 16);
        const int y = bottom + height - 1 - i;  // above the baseline is positive
        const int row = ascent - 1 - y;
        for (int j = 0; j < width && row >= 0 && row < 16; ++j) {
          const int x = left + j;
          if (x >= 0 && x < 8 && ((bits >> (static_cast<int>(hex.size()) * 4 - 1 - j)) & 1u)) {
            cell[static_cast<std::size_t>(row)] = static_cast<char>(cell[static_cast<std::size_t>(row)] | (0x80 >> x));
          }
        }
      }
      cells[encoding] = cell;
    }
  }
  return cells;
}

inline bool on_path(const char* command) {
  return std::system(("command -v " + std::string(command) + " >/dev/null 2>&1").c_str()) == 0;
}

// The Unicode table of a PSF version 1 font of 256 glyphs of 16 bytes: the
// characters listed for each glyph, in their order. Empty when the table is
// cut short or runs past the end of the file.
inline std::vector<std::vector<char32_t>> psf_table(const std::string& psf) {
  std::vector<std::vector<char32_t>> table(256);
  std::size_t at = 4 + 4096;
  for (std::size_t n = 0; n < 256; ++n) {
    for (;;) {
      if (at + 2 > psf.size()) return {};
      const char32_t c = static_cast<unsigned char>(psf[at]) | static_cast<unsigned char>(psf[at + 1]) << 8;
      at += 2;
      if (c == 0xFFFF) break;
      table[n].push_back(c);
    }
  }
  if (at != psf.size()) return {};
  return table;
}

// The first character of each glyph of a PSF font's table as UTF-8, 16 to a
// line: drawn in a font of the same glyph table, the text is its sheet.
// U+0000, which no text can hold, stands as U+263A, the glyph at 1.
inline std::string psf_table_text(const std::string& psf) {
  const std::vector<std::vector<char32_t>> table = psf_table(psf);
  std::string text;
  for (std::size_t n = 0; n < table.size(); ++n) {
    unsigned c = table[n].empty() ? 0x263A : table[n][0];
    if (c == 0) c = 0x263A;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
    if (n % 16 == 15 && n != 255) text += '\n';
  }
  return text;
}

// The pixels of a raw PGM picture, a byte each, with its size; grey counts
// those that are neither black nor white. Empty when it is not one.
inline std::string pgm_pixels(const std::string& pgm, int& width, int& height, std::size_t& grey) {
  std::istringstream picture(pgm);
  std::string magic;
  int most = 0;
  picture >> magic >> width >> height >> most;
  picture.get();
  std::string pixels((std::istreambuf_iterator<char>(picture)), std::istreambuf_iterator<char>());
  if (magic != "P5" || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return {};
  grey = 0;
  for (const char p : pixels) grey += p != '\0' && p != '\xff';
  return pixels;
}

// Holds a raw PGM drawing of the sheet (16 glyphs of 8 x 16 across, 16
// down, from the top left, each font pixel a square of scale x scale screen
// pixels, black for a set one) to the glyph table: every screen pixel of the
// sheet black or white as its font pixel, none grey. The failure names how
// many differ, how many are grey and the first positions that differ.
inline ::testing::AssertionResult drawing_holds(const std::string& pgm, const std::string& glyphs, int scale) {
  int width = 0, height = 0;
  std::size_t grey = 0;
  const std::string pixels = pgm_pixels(pgm, width, height, grey);
  const auto k = static_cast<std::size_t>(scale);
  if (pixels.empty() || width < 128 * scale || height < 256 * scale) {
    return ::testing::AssertionFailure() << "not a drawing of the sheet at " << scale << "x: " << width << "x" << height;
  }
  std::size_t differences = 0;
  grey = 0;
  std::set<std::size_t> positions;
  for (std::size_t y = 0; y < 256 * k; ++y) {
    for (std::size_t x = 0; x < 128 * k; ++x) {
      const std::size_t n = y / k / 16 * 16 + x / k / 8, row = y / k % 16, bit = x / k % 8;
      const bool set = (static_cast<unsigned char>(glyphs[n * 16 + row]) & 0x80u >> bit) != 0;
      const char pixel = pixels[y * static_cast<std::size_t>(width) + x];
      grey += pixel != '\0' && pixel != '\xff';
      if (set != (pixel == '\0')) {
        ++differences;
        positions.insert(n);
      }
    }
  }
  if (differences == 0 && grey == 0) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << differences << " pixels differ, " << grey << " grey; positions";
  std::size_t named = 0;
  for (const std::size_t n : positions) {
    if (named++ < 10) failure << " " << n;
  }
  return failure;
}

}  // namespace test
