#include "fonts/pixel_outline.h"

#include <iterator>
#include <map>

namespace fonts {
namespace {

// Grid corners as (column, row) from the glyph's top left; a direction as a
// step on that grid, y growing downwards here.
struct Corner {
  int column, row;
  friend auto operator<=>(const Corner&, const Corner&) = default;
};
struct Step {
  int dx, dy;
  friend bool operator==(const Step&, const Step&) = default;
};

// The step after in, turned right: on this y-down grid (dx, dy) becomes
// (-dy, dx).
constexpr Step right_of(Step in) { return {-in.dy, in.dx}; }

}  // namespace

std::vector<Contour> pixel_outline(std::string_view rows, int width, int pixel_width, int pixel_height, int top) {
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  const int height = static_cast<int>(rows.size() / row_bytes);
  const auto set = [&](int column, int row) {
    if (column < 0 || column >= width || row < 0 || row >= height) return false;
    const auto byte = static_cast<unsigned char>(rows[static_cast<std::size_t>(row) * row_bytes + column / 8]);
    return (byte & (0x80u >> (column % 8))) != 0;
  };
  // Every side of a set pixel that borders an unset one, directed so that
  // the pixel lies on its right as the contour runs clockwise on the screen:
  // along the top to the right, down the right side, back along the bottom,
  // up the left side. More than one edge may leave a corner.
  std::multimap<Corner, Step> edges;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!set(column, row)) continue;
      if (!set(column, row - 1)) edges.emplace(Corner{column, row}, Step{1, 0});
      if (!set(column + 1, row)) edges.emplace(Corner{column + 1, row}, Step{0, 1});
      if (!set(column, row + 1)) edges.emplace(Corner{column + 1, row + 1}, Step{-1, 0});
      if (!set(column - 1, row)) edges.emplace(Corner{column, row + 1}, Step{0, -1});
    }
  }
  // Each contour starts at the first corner left (the leftmost, then the
  // topmost), which is always a true corner of it, and keeps only the corners
  // where it turns.
  std::vector<Contour> contours;
  while (!edges.empty()) {
    const Corner start = edges.begin()->first;
    const Step first_step = edges.begin()->second;
    edges.erase(edges.begin());
    std::vector<Corner> corners{start};
    Corner at = start;
    Step step = first_step;
    for (;;) {
      at = {at.column + step.dx, at.row + step.dy};
      // Where two edges leave a corner, two pixels touch only there: turning
      // right keeps each with its own contour. Back at the start, the first
      // edge is one of them.
      auto [first, last] = edges.equal_range(at);
      const bool back = at == start;
      const long options = std::distance(first, last) + (back ? 1 : 0);
      const Step wanted = right_of(step);
      if (back && (options == 1 || first_step == wanted)) break;
      auto next = first;
      while (options > 1 && next != last && !(next->second == wanted)) ++next;
      if (next == last) next = first;
      if (next == last) break;  // cannot happen: every contour closes
      if (!(next->second == step)) corners.push_back(at);
      step = next->second;
      edges.erase(next);
    }
    Contour contour;
    for (const Corner& corner : corners) {
      contour.push_back({corner.column * pixel_width, top - corner.row * pixel_height});
    }
    contours.push_back(std::move(contour));
  }
  return contours;
}

}  // namespace fonts
