// The screen-window converter: name.raw, a 320 x 200 screen of one byte per
// pixel, to name.srf, a fixed 160 x 85 window of it at one bit per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bitcrop/screen_layout.h"
#include "bitcrop/srf_layout.h"
#include "frame/block_bytes.h"

namespace bitcrop {

// The first number of the locations of this run's checks.
inline constexpr std::uint16_t BITCROP_LOCATION_FILE = 0x0001;

inline constexpr std::string_view SRF_SUFFIX = ".srf";
inline constexpr std::string_view RAW_SUFFIX = ".raw";
inline constexpr std::string_view BITCROP_BANNER = ".RAW to .SRF converter  //  VKO 12/93";
inline constexpr std::string_view BITCROP_USAGE = "Usage:  BITCROP name  (converts name.raw to name.srf)";
inline constexpr std::string_view BITCROP_PROMPT = "File name (no extension): ";

using ScreenImage = std::array<std::uint8_t, RAW_BYTES>;
using SrfBitmap = std::array<std::uint8_t, SRF_BYTES>;

// How pack_window reads the image's pixels: the frame's view of a block
// from allocate, whatever the system keeps such a block in.
using ScreenPixels = frame::BlockBytes;

// Rewrites all of bitmap: a bit is set where the window's interior holds ink
// (a non-zero byte); the window's outermost columns and rows stay clear. Bits
// are placed as srf_bit_index says.
void pack_window(ScreenPixels image, SrfBitmap& bitmap);

// The whole run; ends the process.
[[noreturn]] void convert_screen();

}  // namespace bitcrop
