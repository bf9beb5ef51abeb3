// The PSF reader on arbitrary bytes, plain or as a gzip stream: it never
// crashes or reads out of bounds, whatever it refuses it says why, and
// whatever it accepts makes a whole glyph table in every code page, by
// position the font's own glyphs.
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/code_pages.h"
#include "fonts/font_reading.h"
#include "fonts/psf_reader.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::FILE* in = bytes.empty() ? std::tmpfile() : ::fmemopen(bytes.data(), bytes.size(), "rb");
  CHECK(in != nullptr);
  std::vector<std::uint8_t> font_bytes;
  std::string error;
  const bool read = fonts::read_font_file(in, font_bytes, error);
  std::fclose(in);
  if (!read) {
    CHECK(!error.empty());
    return 0;
  }
  fonts::ReadFont font;
  if (!fonts::read_psf(font_bytes, font, error)) {
    CHECK(!error.empty());
    return 0;
  }
  for (const char* page : {"437", "850", "866"}) {
    const filter::Output table = fonts::glyph_table_of(font, fonts::find_code_page(page), "f");
    CHECK(table.error.empty() && table.bytes.size() == 4096);
  }
  const filter::Output by_position = fonts::glyph_table_of(font, nullptr, "f");
  CHECK(by_position.bytes.size() == 4096);
  for (std::size_t n = 0; n < 256 && n < font.glyphs.size(); ++n) {
    CHECK(by_position.bytes.compare(n * 16, 16, reinterpret_cast<const char*>(font.glyphs[n].cell.data()), 16) == 0);
  }
  return 0;
}
