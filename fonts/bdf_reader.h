// A BDF font (version 2.1, as fonttobdf writes it, FontForge saves it and
// pcf2bdf makes it of X's PCF fonts), read back as its glyphs, each placed in
// the 8 x 16 cell by the font's FONT_ASCENT and FONT_DESCENT and its own BBX.
#pragma once

#include <string>
#include <string_view>

#include "fonts/font_reading.h"

namespace fonts {

// True with the font, or false with what is wrong and on which line. A font
// of ISO10646 (or of ISO8859-1, whose codes are Unicode's first 256) names
// its glyphs' characters by their ENCODING; any other gives positions only.
bool read_bdf(std::string_view text, ReadFont& font, std::string& error);

}  // namespace fonts
