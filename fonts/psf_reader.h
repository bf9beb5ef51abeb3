// A PSF console font, version 1 or 2, as Linux's setfont loads it, read back
// as its glyphs and the characters that its Unicode table gives each.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "fonts/font_reading.h"

namespace fonts {

// True with the font, or false with what is wrong and where; glyphs other
// than 8 x 16 are refused, naming their size.
bool read_psf(std::span<const std::uint8_t> bytes, ReadFont& font, std::string& error);

}  // namespace fonts
