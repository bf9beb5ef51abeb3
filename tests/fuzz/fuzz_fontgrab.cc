// A whole fontgrab run on arbitrary font files: bytes 18 to 4113 copied
// exactly, or code 100 and no FONT.BIN for a shorter file.
#include <string>

#include "fontgrab/extract_font.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/host_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks a length around 4114 or below it; the rest is the
  // content, repeated to fill it.
  const std::size_t length = data[0] < 64 ? data[0] * 64u : 4114u - 8 + data[0] % 17;
  std::string font(length, '\0');
  for (std::size_t i = 0; i < length; ++i) font[i] = static_cast<char>(data[1 + i % (size - 1)] + i / (size - 1));

  test::MemoryHost host;
  host.arguments = {"font.fnt"};
  host.files["font.fnt"].bytes = font;
  const int status = host.run(fontgrab::extract_font);
  if (length < 4114) {
    CHECK(status == 100);
    CHECK(host.files.count("FONT.BIN") == 0);
  } else {
    CHECK(status == 0);
    CHECK(host.files["FONT.BIN"].bytes == font.substr(18, 4096));
  }
  CHECK(host.files["font.fnt"].bytes == font);
  return 0;
}
