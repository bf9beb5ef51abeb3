// A whole bitcrop run on arbitrary image files: the exact packed window for
// 64000 bytes or more, code 100 and no output for fewer.
#include <string>

#include "bitcrop/convert_screen.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/host_memory.h"
#include "tests/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks a length, near 64000 or far below it; the rest are
  // (offset, offset, value) triples painted into a blank image, so that small
  // inputs reach every pixel.
  const std::size_t length = data[0] < 32 ? data[0] * 2000u : 64000u - 8 + data[0] % 17;
  std::string image(length, '\0');
  for (std::size_t i = 1; i + 2 < size; i += 3) {
    const std::size_t offset = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) % 64000;
    if (offset < length) image[offset] = static_cast<char>(data[i + 2]);
  }

  test::MemoryHost host;
  host.arguments = {"pic"};
  host.files["pic.raw"].bytes = image;
  const int status = host.run(bitcrop::convert_screen);
  if (length < 64000) {
    CHECK(status == 100);
    CHECK(host.files.count("pic.srf") == 0);
  } else {
    CHECK(status == 0);
    const auto expected = test::reference_pack(reinterpret_cast<const std::uint8_t*>(image.data()));
    CHECK(host.files["pic.srf"].bytes == std::string(expected.begin(), expected.end()));
  }
  CHECK(host.files["pic.raw"].bytes == image);
  return 0;
}
