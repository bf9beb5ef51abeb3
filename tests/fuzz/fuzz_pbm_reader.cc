// The PBM reader on arbitrary bytes: it never crashes or reads out of
// bounds, and whatever it accepts, written out again as raw PBM, reads back
// as the same picture.
#include <cstdio>
#include <string>

#include "pbm/pbm_reader.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

bool read(const std::string& bytes, std::size_t width, std::size_t height, pbm::Bitmap& picture) {
  std::FILE* in = bytes.empty() ? std::tmpfile() : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  CHECK(in != nullptr);
  std::string error;
  const bool ok = pbm::read_pbm(in, width, height, picture, error);
  std::fclose(in);
  CHECK(ok || !error.empty());
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A small size keeps plain pictures within reach of the fuzzer.
  for (const auto& [width, height] : {std::pair<std::size_t, std::size_t>{3, 2}, {160, 85}}) {
    pbm::Bitmap picture;
    if (!read(bytes, width, height, picture)) continue;
    CHECK(picture.width == width && picture.height == height);
    pbm::Bitmap again;
    CHECK(read(pbm::encode_pbm(picture), width, height, again));
    CHECK(again.rows == picture.rows);
  }
  return 0;
}
