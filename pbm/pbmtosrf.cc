// pbmtosrf: a 160 x 85 PBM picture back into a 1700-byte SRF bitmap, black
// as a set bit; the inverse of srftopbm.
#include <string>

#include "bitcrop/srf_layout.h"
#include "filter/filter_tool.h"
#include "pbm/picture_input.h"

namespace {

// True on the outermost ring of the window: x of 0 or 159, y of 0 or 84.
bool on_border(std::size_t x, std::size_t y) {
  return x == 0 || y == 0 || x == bitcrop::WINDOW_COLUMNS - 1 || y == bitcrop::WINDOW_ROWS - 1;
}

// Starts from an all-zero bitmap and sets a bit for each black pixel inside the border, so white
// and border pixels need no write.
filter::Output pack(const filter::Input& input) {
  std::string srf(bitcrop::SRF_BYTES, '\0');
  std::size_t cleared = 0;
  const pbm::Bitmap picture = pbm::picture_of(input, bitcrop::WINDOW_COLUMNS, bitcrop::WINDOW_ROWS);
  for (std::size_t y = 0; y < bitcrop::WINDOW_ROWS; ++y) {
    for (std::size_t x = 0; x < bitcrop::WINDOW_COLUMNS; ++x) {
      if (!picture.get(x, y)) continue;
      // bitcrop never sets these bits, and readers of SRF may rely on it.
      if (on_border(x, y)) {
        // Counted once per pixel, corners included: an all-black picture gives 2 * 160 + 2 * 83 =
        // 486.
        ++cleared;
        continue;
      }
      const std::size_t k = bitcrop::srf_bit_index(x, y);
      // Bits fill a byte from the least significant end, unlike PBM rows: k = 13 is byte 1, mask
      // 0x20. The OR keeps pixels already packed into the same byte.
      srf[k / 8] = static_cast<char>(srf[k / 8] | (1u << (k % 8)));
    }
  }
  filter::Output output{.bytes = std::move(srf)};
  // The bitmap is still returned with the warning, as border pixels are dropped rather than
  // refused.
  if (cleared > 0) {
    output.warning = "cleared " + std::to_string(cleared) + " set pixel" + (cleared == 1 ? "" : "s") +
                     " on the window's outermost rows and columns, which an SRF never holds";
  }
  return output;
}

constexpr filter::FilterTool PBMTOSRF{
    .name = "pbmtosrf",
    .usage = "Usage: pbmtosrf [FILE]\n"
             "Write the 160x85 PBM picture FILE (raw or plain) as a 1700-byte SRF bitmap\n"
             "on standard output, black as a set bit. Set pixels on the outermost rows\n"
             "and columns are cleared, with a warning. With no FILE, or when FILE is -,\n"
             "read standard input.\n",
    .read = pbm::read_picture<bitcrop::WINDOW_COLUMNS, bitcrop::WINDOW_ROWS>};

}  // namespace

int main(int argc, char** argv) { return filter::run(PBMTOSRF, argc, argv, pack); }
