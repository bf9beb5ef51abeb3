// The redirections of standard output that harm one of the run's own files
// on DOS, which cannot tell that standard output is that file: each is a row
// of the README's table and of the DOS test table that measures what it does,
// so that the two cannot part.
#pragma once

namespace test {

inline constexpr const char* HARMFUL_DOS_REDIRECTIONS[] = {
    "BITCROP PIC >> PIC.RAW",    "BITCROP PIC > PIC.RAW",      "BITCROP PIC > PIC.SRF",
    "BITCROP PIC >> PIC.SRF",    "FONTGRAB F.GKF > FONT.BIN",  "FONTGRAB F.GKF >> FONT.BIN",
};

}  // namespace test
