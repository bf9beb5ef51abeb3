// fonttottf: a glyph table as a TrueType font whose outlines are its pixels,
// with the 16-pixel bitmap strike inside for the renderers that prefer it:
// a scalable font, which stock desktops (fontconfig refuses fonts of bitmaps
// only), Windows, browsers and office suites all take, and which draws each
// glyph as the pixels it is made of at any size.
#include <array>
#include <cstdint>
#include <string>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/font_options.h"
#include "fonts/glyph_table_sfnt.h"

#ifdef WOFF2
#include <fcntl.h>
#include <unistd.h>
#include <woff2/encode.h>
#endif

namespace {

#ifdef WOFF2
// Debian's encoder reports the sizes on standard error, where a filter speaks
// only of trouble: it writes to the null device meanwhile. The WebAssembly
// build's encoder is built without that report (and WASI has no dup).
template <typename Call>
bool quietly(Call call) {
#if !WOFF2_REPORTS_SIZES
  return call();
#else
  const int errors = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (errors >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  const bool done = call();
  if (errors >= 0 && null >= 0) ::dup2(errors, STDERR_FILENO);
  if (errors >= 0) ::close(errors);
  if (null >= 0) ::close(null);
  return done;
#endif
}
#endif

// --woff2: the same font compressed as a web font.
constexpr filter::ToolOption WOFF2_OPTION{filter::LONG_ONLY + 1, "woff2", "", nullptr, false};
// --aspect: pixels as tall as a 4:3 monitor showed the text modes' pixels.
constexpr filter::ToolOption ASPECT_OPTION{filter::LONG_ONLY + 3, "aspect", "", nullptr, false};
constexpr std::array<filter::ToolOption, 6> OPTIONS{fonts::CODE_PAGE_OPTION, fonts::NAME_OPTION,
                                                     fonts::COPYRIGHT_OPTION, fonts::NINE_OPTION,
                                                     WOFF2_OPTION,           ASPECT_OPTION};

// A pixel's size in font units, the em 16 pixels tall. Square: 64 x 64. With
// --aspect the monitor's ratio, height to width: 1.2 for the 640 x 400 mode's
// 8-pixel cells, 1.35 for the 720 x 400 mode's 9-pixel ones.
fonts::SfntShape shape_of(const filter::Input& input) {
  fonts::SfntShape shape{.outlines = true};
  if (input.value(ASPECT_OPTION.key) == nullptr) return shape;
  // A strike's pixels are square: none, then.
  shape.strikes = 0;
  const bool nine = input.value(fonts::NINE_OPTION.key) != nullptr;
  shape.pixel_width = nine ? 40 : 50;
  shape.pixel_height = nine ? 54 : 60;
  return shape;
}

filter::Output describe(const filter::Input& input) {
  const std::string family = fonts::font_name(input);
  filter::Output sfnt = fonts::glyph_table_sfnt(input, family, shape_of(input));
  if (!sfnt.error.empty() || input.value(WOFF2_OPTION.key) == nullptr) return sfnt;
#ifdef WOFF2
  const std::string& font = sfnt.bytes;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(font.data());
  std::string woff(woff2::MaxWOFF2CompressedSize(bytes, font.size()), '\0');
  std::size_t length = woff.size();
  const bool encoded = quietly([&] {
    return woff2::ConvertTTFToWOFF2(bytes, font.size(), reinterpret_cast<std::uint8_t*>(woff.data()), &length);
  });
  if (!encoded) return {.error = "the WOFF2 encoder refused the font"};
  woff.resize(length);
  return {.bytes = std::move(woff)};
#else
  return {.error = "--woff2: this build has no WOFF2 encoder (it needs Debian's libwoff-dev); "
                   "woff2_compress makes a WOFF2 of the TrueType font"};
#endif
}

constexpr filter::FilterTool FONTTOTTF{
    .name = "fonttottf",
    .usage = "Usage: fonttottf [-c CP | --codepage=CP] [-n NAME | --name=NAME] [--copyright=TEXT]\n"
             "                 [--nine] [--aspect] [--woff2] [FILE]\n"
             "Write the glyph table FILE (4096 bytes, as fontgrab writes FONT.BIN) as a\n"
             "TrueType font on standard output: each of the 256 glyphs of 8x16 as outlines\n"
             "that are its pixels (an em of 16 pixels, every advance 8), with the strike\n"
             "of 16 pixels inside, for desktops, Windows and any program that takes\n"
             "TrueType fonts. Each glyph stands under the Unicode character of DOS code\n"
             "page CP: 437 (the default), 850, 852, 860, 863, 865 or 866, or none to put\n"
             "them at U+F000 to U+F0FF for a font that is not text. The font's family is\n"
             "NAME (1 to 200 characters of printable ASCII, no blanks), or else FILE\n"
             "without its extension. With no FILE, or when FILE is -, read standard input\n"
             "(the font is then named font). With --copyright, the font's copyright notice is\n"
             "TEXT (printable ASCII). With --woff2, write the font as WOFF2, for web pages.\n"
             "With --nine, cells of 9x16 as a VGA drew them; with --aspect, pixels as tall\n"
             "as a 4:3 monitor showed them (1.2 times their width, 1.35 with --nine), and\n"
             "no bitmap strike.\n",
    .what = "a glyph table",
    .input_size = fontgrab::GLYPH_TABLE_BYTES,
    .options = OPTIONS};

}  // namespace

int main(int argc, char** argv) { return filter::run(FONTTOTTF, argc, argv, describe); }
