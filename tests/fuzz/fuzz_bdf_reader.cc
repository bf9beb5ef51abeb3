// The BDF reader on arbitrary text: it never crashes or reads out of bounds,
// whatever it refuses it says why, and whatever it accepts makes a glyph
// table in every code page or names the glyph that does not fit.
#include <string>
#include <string_view>

#include "fonts/bdf_reader.h"
#include "fonts/code_pages.h"
#include "fonts/font_reading.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fonts::ReadFont font;
  std::string error;
  if (!fonts::read_bdf(text, font, error)) {
    CHECK(!error.empty());
    return 0;
  }
  for (const char* page : {"437", "852", "none"}) {
    const filter::Output table = fonts::glyph_table_of(font, fonts::find_code_page(page), "f");
    CHECK(table.error.empty() ? table.bytes.size() == 4096 : table.bytes.empty());
  }
  return 0;
}
