#include "bitcrop/convert_screen.h"

#include "frame/bytefile.h"
#include "frame/console.h"
#include "frame/failure.h"

namespace bitcrop {
namespace {

SrfBitmap srf_bitmap;
frame::ByteFile input_file;
frame::ByteFile output_file;

}  // namespace

// One pass in output order, each column from its bottom row up; only the
// interior's pixels are looked at.
void pack_window(ScreenPixels image, SrfBitmap& bitmap) {
  bitmap.fill(0);
  for (std::size_t c = 1; c < WINDOW_COLUMNS - 1; ++c) {
    const std::size_t x = WINDOW_LEFT + c;
    for (std::size_t n = WINDOW_ROWS - 2; n >= 1; --n) {
      // Branch-free: ink is as likely as not, so a test would mispredict.
      const unsigned ink = image[(WINDOW_TOP + n) * RAW_STRIDE + x] != 0;
      const std::size_t k = srf_bit_index(c, n);
      bitmap[k / 8] = static_cast<std::uint8_t>(bitmap[k / 8] | (ink << (k % 8)));
    }
  }
}

void convert_screen() {
  using namespace frame;
  frame_start(BITCROP_LOCATION_FILE);
  write_line(BITCROP_BANNER);
  check_io();
  write_line("");
  check_io();
  write_line(BITCROP_USAGE);
  check_io();
  write_line("");
  check_io();

  const Text base_name = obtain_name(BITCROP_PROMPT);
  const Text output_name = joined(base_name, SRF_SUFFIX);
  const Text input_name = joined(base_name, RAW_SUFFIX);
  // A base name of 254 or more characters loses both suffixes to the cut, and
  // the bitmap would overwrite the image it came from.
  if (input_name == output_name) run_time_error(SAME_INPUT_AND_OUTPUT);

  auto* image = static_cast<ScreenImage*>(allocate(RAW_BYTES));

  bind_file(input_file, input_name);
  open_existing(input_file, 1);
  check_io();
  read_exact(input_file, image, RAW_BYTES);
  check_io();
  close_file(input_file);
  check_io();

  pack_window(ScreenPixels(image), srf_bitmap);

  // Two names of one file, through a link, must not let the bitmap overwrite
  // the image either.
  bind_file(output_file, output_name);
  create_file(output_file, 1, &input_file);
  check_io();
  write_exact(output_file, srf_bitmap.data(), SRF_BYTES);
  check_io();
  close_file(output_file);
  check_io();

  halt(0);
}

}  // namespace bitcrop
