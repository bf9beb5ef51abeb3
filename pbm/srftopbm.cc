// srftopbm: the 160 x 85 window of an SRF bitmap as a PBM picture, top row
// first, a set bit black.
#include "bitcrop/srf_layout.h"
#include "filter/filter_tool.h"
#include "pbm/bitmap.h"

namespace {

filter::Output draw(const filter::Input& input) {
  pbm::Bitmap picture(bitcrop::WINDOW_COLUMNS, bitcrop::WINDOW_ROWS);
  for (std::size_t y = 0; y < bitcrop::WINDOW_ROWS; ++y) {
    for (std::size_t x = 0; x < bitcrop::WINDOW_COLUMNS; ++x) {
      if (bitcrop::srf_bit(input.bytes.data(), x, y)) picture.set(x, y);
    }
  }
  return {.bytes = pbm::encode_pbm(picture)};
}

constexpr filter::FilterTool SRFTOPBM{
    .name = "srftopbm",
    .usage = "Usage: srftopbm [FILE]\n"
             "Write the 160x85 window of the SRF bitmap FILE (1700 bytes, as bitcrop\n"
             "makes it) as a PBM picture on standard output. With no FILE, or when FILE\n"
             "is -, read standard input.\n",
    .what = "an SRF bitmap",
    .input_size = bitcrop::SRF_BYTES};

}  // namespace

int main(int argc, char** argv) { return filter::run(SRFTOPBM, argc, argv, draw); }
