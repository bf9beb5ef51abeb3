// The sfnt font of a glyph table, as fonttootb and fonttottf write it.
#pragma once

#include <string>

#include "filter/filter_tool.h"

namespace fonts {

// What the font holds and how its pixels are drawn.
struct SfntShape {
  bool outlines = false;  // TrueType outlines that are the pixels
  int strikes = 1;        // bitmap strikes at 16, 32, ... pixels, each pixel 1 x 1, 2 x 2, ...
  // A pixel's size in font units; the em is 16 pixels tall.
  int pixel_width = 64;
  int pixel_height = 64;
};

// The bitmap font's strikes (fonttootb): 16, 32 and 48 pixels, the sizes at
// which desktops set text (12, 24 and 36 pt at 96 dots per inch), each drawn
// pixel for pixel rather than scaled.
inline constexpr int BITMAP_FONT_STRIKES = 3;

// The OpenType font of input's glyph cells (8 or, with --nine, 9 wide) under
// family, dated from SOURCE_DATE_EPOCH; or the message why not.
filter::Output glyph_table_sfnt(const filter::Input& input, const std::string& family, const SfntShape& shape);

}  // namespace fonts
