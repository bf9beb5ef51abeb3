#include "fonts/pixel_outline.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fonts::Contour;
using fonts::Point;

// Twice the signed area: negative for a contour that runs clockwise with y up.
long twice_area(const Contour& contour) {
  long sum = 0;
  for (std::size_t i = 0; i < contour.size(); ++i) {
    const Point& a = contour[i];
    const Point& b = contour[(i + 1) % contour.size()];
    sum += static_cast<long>(a.x) * b.y - static_cast<long>(b.x) * a.y;
  }
  return sum;
}

// The nonzero winding number of the contours around (x, y), as a renderer
// that fills TrueType outlines counts it.
int winding(const std::vector<Contour>& contours, double x, double y) {
  int count = 0;
  for (const Contour& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const Point& a = contour[i];
      const Point& b = contour[(i + 1) % contour.size()];
      if (a.x != b.x || (a.y <= y) == (b.y <= y) || a.x <= x) continue;  // a vertical edge to the right
      count += b.y > a.y ? 1 : -1;
    }
  }
  return count;
}

std::vector<Contour> outline(std::string rows) {
  return fonts::pixel_outline(rows, 8, 64, 64, 64 * static_cast<int>(rows.size()));
}

TEST(PixelOutline, SquaresMergeIntoClockwiseContoursWithHolesTheOtherWay) {
  const struct {
    const char* why;
    std::string rows;
    std::vector<int> corners;  // of each contour
    std::vector<int> turning;  // -1 clockwise, +1 counter-clockwise
  } cases[] = {
      {"one pixel", "\x80", {4}, {-1}},
      {"a row of three", "\xe0", {4}, {-1}},
      {"an L", std::string("\x80\xc0", 2), {6}, {-1}},
      {"two pixels touching at a corner", std::string("\x80\x40", 2), {4, 4}, {-1, -1}},
      {"the other diagonal", std::string("\x40\x80", 2), {4, 4}, {-1, -1}},
      {"a ring", std::string("\xe0\xa0\xe0", 3), {4, 4}, {-1, 1}},
      {"nothing", std::string(16, '\0'), {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<Contour> contours = outline(c.rows);
    ASSERT_EQ(contours.size(), c.corners.size());
    for (std::size_t i = 0; i < contours.size(); ++i) {
      EXPECT_EQ(static_cast<int>(contours[i].size()), c.corners[i]);
      EXPECT_EQ(twice_area(contours[i]) < 0 ? -1 : 1, c.turning[i]);
    }
  }
}

// Any glyph: every corner on the pixel grid, no two corners of a contour in
// a straight line with the next, and a renderer that fills by the nonzero
// rule covers exactly the set pixels, each once.
TEST(PixelOutline, AnyGlyphIsFilledExactlyWhereItsPixelsAreSet) {
  unsigned seed = 7;
  for (int glyph = 0; glyph < 300; ++glyph) {
    std::string rows(16, '\0');
    for (char& row : rows) {
      seed = seed * 1103515245u + 12345u;
      row = static_cast<char>(seed >> 16);
    }
    const std::vector<Contour> contours = outline(rows);
    for (const Contour& contour : contours) {
      for (std::size_t i = 0; i < contour.size(); ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % contour.size()];
        const Point& c = contour[(i + 2) % contour.size()];
        EXPECT_EQ(a.x % 64, 0);
        EXPECT_EQ(a.y % 64, 0);
        EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << "edges run along the grid";
        EXPECT_FALSE((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) << "a corner where it does not turn";
      }
    }
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) {
        const bool set = (static_cast<unsigned char>(rows[row]) & (0x80u >> column)) != 0;
        const int count = winding(contours, column * 64 + 32, (16 - row) * 64 - 32);
        ASSERT_EQ(count, set ? -1 : 0) << "glyph " << glyph << ", row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace
