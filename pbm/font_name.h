// The name that the font tools give a font: -n's, or else its file's.
#pragma once

#include <cstddef>
#include <string>

#include "pbm/pbm_tool.h"

namespace pbm {

// X allows 255 characters for a whole font name; the name is one field of
// it, beside about 50 characters of the others.
inline constexpr std::size_t FONT_NAME_MAX = 200;

// The name given with -n (1 to FONT_NAME_MAX characters of printable ASCII
// without blanks), or else the last part of the file's name without its
// extension, anything not printable made '_' ("font" for standard input).
// Empty, with the message in error, when the name given cannot be one.
std::string font_name(const Input& input, std::string& error);

}  // namespace pbm
