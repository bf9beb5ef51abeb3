// srftopbm: the 160 x 85 window of an SRF bitmap as a PBM picture, top row
// first, a set bit black.
#include "bitcrop/srf_layout.h"
#include "pbm/pbm_tool.h"

namespace {

pbm::Output draw(const pbm::Input& input) {
  pbm::Bitmap picture(bitcrop::WINDOW_COLUMNS, bitcrop::WINDOW_ROWS);
  for (std::size_t y = 0; y < bitcrop::WINDOW_ROWS; ++y) {
    for (std::size_t x = 0; x < bitcrop::WINDOW_COLUMNS; ++x) {
      if (bitcrop::srf_bit(input.bytes.data(), x, y)) picture.set(x, y);
    }
  }
  return {.bytes = pbm::encode_pbm(picture)};
}

constexpr pbm::PictureTool SRFTOPBM{
    .name = "srftopbm",
    .usage = "Usage: srftopbm [FILE]\n"
             "Write the 160x85 window of the SRF bitmap FILE (1700 bytes, as bitcrop\n"
             "makes it) as a PBM picture on standard output. With no FILE, or when FILE\n"
             "is -, read standard input.\n",
    .what = "an SRF bitmap",
    .input_size = bitcrop::SRF_BYTES};

}  // namespace

int main(int argc, char** argv) { return pbm::run(SRFTOPBM, argc, argv, draw); }
