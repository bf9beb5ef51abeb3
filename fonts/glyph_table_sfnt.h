// The sfnt font of a glyph table, as fonttootb and fonttottf write it.
#pragma once

#include <string>

#include "filter/filter_tool.h"

namespace fonts {

// The OpenType font of input under family: the 16-pixel bitmap strike and,
// with outlines, TrueType outlines that are its pixels.
std::string glyph_table_sfnt(const filter::Input& input, const std::string& family, bool outlines);

}  // namespace fonts
