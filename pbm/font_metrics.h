// Where the font tools put the baseline of an 8 x 16 glyph: 12 rows above it
// and the 4 of the descenders below, in every format they write.
#pragma once

#include "pbm/glyph_sheet.h"

namespace pbm {

inline constexpr int FONT_ASCENT = 12;
inline constexpr int FONT_DESCENT = static_cast<int>(GLYPH_HEIGHT) - FONT_ASCENT;

}  // namespace pbm
