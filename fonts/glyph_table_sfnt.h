// The sfnt font of a glyph table, as fonttootb and fonttottf write it.
#pragma once

#include <string>

#include "filter/filter_tool.h"

namespace fonts {

// What the font holds and how its pixels are drawn.
struct SfntShape {
  bool outlines = false;  // TrueType outlines that are the pixels
  bool strike = true;     // the 16-pixel bitmap strike
  // A pixel's size in font units; the em is 16 pixels tall.
  int pixel_width = 64;
  int pixel_height = 64;
};

// The OpenType font of input's glyph cells (8 or, with --nine, 9 wide) under
// family.
std::string glyph_table_sfnt(const filter::Input& input, const std::string& family, const SfntShape& shape);

}  // namespace fonts
