// Where the font tools put the baseline of an 8 x 16 glyph: 12 rows above it
// and the 4 of the descenders below, in every format they write.
#pragma once

#include "fontgrab/glyph_table.h"

namespace fonts {

inline constexpr int FONT_ASCENT = 12;
inline constexpr int FONT_DESCENT = static_cast<int>(fontgrab::GLYPH_HEIGHT) - FONT_ASCENT;

}  // namespace fonts
