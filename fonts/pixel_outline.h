// A glyph's pixels as outlines: the squares of its set pixels merged into
// closed contours along the pixel grid, so that any renderer fills exactly
// those squares. In y-up font coordinates, outer contours run clockwise and
// holes counter-clockwise (the filled side always on the right), as TrueType
// fills them; two pixels that touch only at a corner stay two contours.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace fonts {

struct Point {
  int x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

using Contour = std::vector<Point>;  // its corners in order, closed implicitly

// The contours of a glyph width pixels wide whose rows stand from the top,
// (width + 7) / 8 bytes each, the leftmost pixel the most significant bit; a
// pixel is pixel_width x pixel_height units, and the glyph's top edge stands
// at y = top.
std::vector<Contour> pixel_outline(std::string_view rows, int width, int pixel_width, int pixel_height, int top);

}  // namespace fonts
