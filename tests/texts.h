// The tools' console texts as a user sees them, CR LF and all, and the shape
// of the run-time error line: the one copy for every test, kept apart from
// the tools' own constants so that it checks them.
#pragma once

#include <cstdio>
#include <string>

namespace test {

inline const std::string BITCROP_HEADER =
    ".RAW to .SRF converter  //  VKO 12/93\r\n\r\n"
    "Usage:  BITCROP name  (converts name.raw to name.srf)\r\n\r\n";
inline const std::string BITCROP_PROMPT = "File name (no extension): ";
inline const std::string FONTGRAB_BANNER = "GLYPHKIT font file to FONT.BIN (256x16) //  VKO 12/93\r\n\r\n";
inline const std::string FONTGRAB_PROMPT = "Font file: ";

// The line's start up to its location's line number: the code and the file.
inline std::string error_line_head(unsigned code, unsigned file) {
  char head[32];
  std::snprintf(head, sizeof head, "Runtime error %03u at %04X:", code % 256, file);
  return head;
}

// The whole line, line end included.
inline std::string error_line(unsigned code, unsigned file, unsigned line) {
  char rest[16];
  std::snprintf(rest, sizeof rest, "%04X.\r\n", line);
  return error_line_head(code, file) + rest;
}

}  // namespace test
