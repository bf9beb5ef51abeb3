// A console font of 512 glyphs, gzip-compressed as Debian ships it, into a
// glyph table: expanded, read and mapped through a code page, from bytes in
// memory, as psftofont does after reading the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fonts/code_pages.h"
#include "fonts/font_reading.h"
#include "fonts/psf_reader.h"

namespace {

constexpr const char* FONT = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";  // console-setup-linux

void BM_ConsoleFontToGlyphTable(benchmark::State& state) {
  std::FILE* file = std::fopen(FONT, "rb");
  if (file == nullptr) {
    state.SkipWithError("the console font is not installed (console-setup-linux)");
    return;
  }
  std::string stored;
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) stored.append(block, got);
  std::fclose(file);
  const fonts::CodePage* page = fonts::find_code_page("850");
  std::size_t glyphs = 0;
  for (auto _ : state) {
    std::FILE* in = ::fmemopen(stored.data(), stored.size(), "rb");
    std::vector<std::uint8_t> bytes;
    std::string error;
    fonts::ReadFont font;
    if (!fonts::read_font_file(in, bytes, error) || !fonts::read_psf(bytes, font, error)) {
      std::fclose(in);
      state.SkipWithError(error.c_str());
      return;
    }
    std::fclose(in);
    const filter::Output table = fonts::glyph_table_of(font, page, FONT);
    benchmark::DoNotOptimize(table.bytes.data());
    glyphs = font.glyphs.size();
  }
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_ConsoleFontToGlyphTable)->Unit(benchmark::kMicrosecond);

}  // namespace
