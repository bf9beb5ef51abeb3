// Reads one PBM picture (raw P4 or plain P1, comments allowed where netpbm
// allows them) of a size fixed by the caller. The header's numbers are
// checked before any pixel is read, and nothing is allocated by what the
// input says, so a huge or hostile header costs nothing.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "pbm/bitmap.h"

namespace pbm {

// True with the picture in out (width x height) when in holds such a PBM;
// otherwise false with the reason in error. Bytes after the picture are not
// read.
bool read_pbm(std::FILE* in, std::size_t width, std::size_t height, Bitmap& out, std::string& error);

}  // namespace pbm
