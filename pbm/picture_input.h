// How the picture filters that read a PBM picture take their input through
// the filters' harness: the reader makes the picture's rows the input's
// bytes, and picture_of makes them a picture again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "filter/filter_tool.h"
#include "pbm/bitmap.h"
#include "pbm/pbm_reader.h"

namespace pbm {

// A filter::Read for a PBM picture of exactly width x height.
template <std::size_t width, std::size_t height>
bool read_picture(std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& error) {
  Bitmap picture;
  if (!read_pbm(in, width, height, picture, error)) return false;
  bytes = std::move(picture.rows);
  return true;
}

// The picture that read_picture<width, height> took.
inline Bitmap picture_of(const filter::Input& input, std::size_t width, std::size_t height) {
  Bitmap picture(width, height);
  picture.rows = input.bytes;
  return picture;
}

}  // namespace pbm
