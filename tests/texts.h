// The tools' console texts as a user sees them, CR LF and all: one copy for
// the end-to-end tests, kept apart from the tools' own constants so that it
// checks them.
#pragma once

#include <string>

namespace test {

inline const std::string BITCROP_HEADER =
    ".RAW to .SRF converter  //  VKO 12/93\r\n\r\n"
    "Usage:  BITCROP name  (converts name.raw to name.srf)\r\n\r\n";
inline const std::string BITCROP_PROMPT = "File name (no extension): ";
inline const std::string FONTGRAB_BANNER = "GLYPHKIT font file to FONT.BIN (256x16) //  VKO 12/93\r\n\r\n";

}  // namespace test
