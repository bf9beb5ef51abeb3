// The font extractor: the 4096-byte glyph block that follows the 18-byte
// header of a font file, copied unchanged into FONT.BIN.
#pragma once

#include <cstdint>
#include <string_view>

#include "fontgrab/glyph_table.h"

namespace fontgrab {

// The first number of the locations of this run's checks.
inline constexpr std::uint16_t FONTGRAB_LOCATION_FILE = 0x0002;

inline constexpr std::int32_t FONT_HEADER_BYTES = 18;
inline constexpr std::string_view FONT_OUTPUT_NAME = "FONT.BIN";
inline constexpr std::string_view FONTGRAB_BANNER = "GLYPHKIT font file to FONT.BIN (256x16) //  VKO 12/93";
inline constexpr std::string_view FONTGRAB_PROMPT = "Font file: ";

// The whole run; ends the process.
[[noreturn]] void extract_font();

}  // namespace fontgrab
