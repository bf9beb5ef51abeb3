// srftopbm: the 160 x 85 window of an SRF bitmap as a PBM picture, top row
// first, a set bit black.
#include "bitcrop/srf_layout.h"
#include "pbm/pbm_tool.h"

namespace {

pbm::Bitmap draw(const std::vector<std::uint8_t>& srf) {
  pbm::Bitmap picture(bitcrop::WINDOW_COLUMNS, bitcrop::WINDOW_ROWS);
  for (std::size_t y = 0; y < bitcrop::WINDOW_ROWS; ++y) {
    for (std::size_t x = 0; x < bitcrop::WINDOW_COLUMNS; ++x) {
      if (bitcrop::srf_bit(srf.data(), x, y)) picture.set(x, y);
    }
  }
  return picture;
}

constexpr pbm::PictureTool SRFTOPBM{
    "srftopbm", "an SRF bitmap", bitcrop::SRF_BYTES,
    "Usage: srftopbm [FILE]\n"
    "Write the 160x85 window of the SRF bitmap FILE (1700 bytes, as bitcrop\n"
    "makes it) as a PBM picture on standard output. With no FILE, or when FILE\n"
    "is -, read standard input.\n"};

}  // namespace

int main(int argc, char** argv) { return pbm::run(SRFTOPBM, argc, argv, draw); }
