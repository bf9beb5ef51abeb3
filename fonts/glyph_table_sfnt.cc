// The sfnt font of a glyph table that fonttootb and fonttottf write: its 256
// glyphs of 8 x 16 (9 x 16 with --nine) as bitmap strikes of 16 pixels and
// its multiples, each under the Unicode character of its code page (or with
// -c none under U+F000 + its position, the private range of symbol fonts),
// and for TrueType also as outlines that are the pixels; .notdef, glyph 0, a
// hollow box.
#include "fonts/glyph_table_sfnt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "fontgrab/glyph_table.h"
#include "fonts/code_pages.h"
#include "fonts/font_metrics.h"
#include "fonts/font_options.h"
#include "fonts/glyph_cells.h"
#include "fonts/pixel_outline.h"
#include "fonts/sfnt.h"

namespace fonts {
namespace {

using fontgrab::GLYPH_COUNT;
using fontgrab::GLYPH_HEIGHT;

constexpr int ASCENT = FONT_ASCENT;
constexpr int DESCENT = FONT_DESCENT;
constexpr int HEIGHT = static_cast<int>(GLYPH_HEIGHT);
constexpr std::uint16_t GLYPHS = GLYPH_COUNT + 1;  // glyph 0 is .notdef, glyph n + 1 position n
constexpr char32_t SYMBOL_BASE = 0xF000;
// .notdef's box: from the top of the capitals to the baseline's row below.
constexpr int NOTDEF_TOP = 2, NOTDEF_BOTTOM = 13;
// OS/2's ulCodePageRange bit of a symbol font.
constexpr unsigned SYMBOL_CODE_PAGE_BIT = 31;

// The character of each position: its code page's, or with -c none U+F000 +
// the position.
std::array<char32_t, GLYPH_COUNT> characters_of(const CodePage* page) {
  std::array<char32_t, GLYPH_COUNT> characters{};
  for (std::size_t n = 0; n < GLYPH_COUNT; ++n) {
    characters[n] = page != nullptr ? (*page->characters)[n] : SYMBOL_BASE + n;
  }
  return characters;
}

// The fonts' dates: SOURCE_DATE_EPOCH where the caller sets it, as Debian's
// reproducible builds do, or else the tool's own build time; never before
// 1970, let alone the format's epoch of 1904. A value that is not a decimal
// number of seconds that head's dates can hold is refused: a date made of it
// would be wrong.
constexpr std::int64_t LAST_DATE = std::numeric_limits<std::int64_t>::max() - sfnt::SECONDS_1904_TO_1970;

bool font_date(std::int64_t& date, std::string& error) {
  std::int64_t seconds = BUILD_TIME;
  const char* given = std::getenv("SOURCE_DATE_EPOCH");
  if (given != nullptr && *given != '\0') {
    seconds = 0;
    for (const char* c = given; *c != '\0'; ++c) {
      if (*c < '0' || *c > '9' || seconds > (LAST_DATE - (*c - '0')) / 10) {
        error = "SOURCE_DATE_EPOCH " + filter::shown(given) + " is not a whole number of seconds from 0 to " +
                std::to_string(LAST_DATE);
        return false;
      }
      seconds = seconds * 10 + (*c - '0');
    }
  }
  date = seconds + sfnt::SECONDS_1904_TO_1970;
  return true;
}

// The PostScript name (name ID 6): at most 63 characters of printable ASCII
// without the ten that PostScript reserves.
std::string postscript_name(const std::string& family) {
  std::string name;
  for (const char c : family) {
    if (c > ' ' && c < 127 && std::string_view("[](){}<>/%").find(c) == std::string_view::npos) name += c;
  }
  if (name.empty()) name = "font";
  constexpr std::string_view STYLE = "-Regular";
  return name.substr(0, 63 - STYLE.size()) + std::string(STYLE);
}

// What every table of one font shares: its glyphs' pixels and its units. A
// pixel is shape.pixel_width x shape.pixel_height font units, the em 16
// pixels tall. With square pixels of 64 units an em is 1024 units, an
// advance of 8 pixels exactly 512, and a reader that scales the metrics to
// 16 pixels finds whole pixels.
struct FontGlyphs {
  const GlyphCells& cells;
  const SfntShape& shape;
  int width;  // of a cell, in pixels

  std::int16_t units(int pixels) const { return static_cast<std::int16_t>(pixels * shape.pixel_height); }
  std::int16_t across(int pixels) const { return static_cast<std::int16_t>(pixels * shape.pixel_width); }
  std::int16_t advance() const { return across(width); }
  std::uint16_t units_per_em() const { return static_cast<std::uint16_t>(HEIGHT * shape.pixel_height); }

  // Each glyph's pixels: .notdef a hollow box, as fonts draw a character
  // they lack, then the cells.
  bool pixel(std::uint16_t glyph, int line, int x) const {
    if (glyph > 0) return cells.set(glyph - 1u, static_cast<std::size_t>(line), static_cast<std::size_t>(x));
    return line >= NOTDEF_TOP && line <= NOTDEF_BOTTOM && x >= 1 && x <= width - 2 &&
           (line == NOTDEF_TOP || line == NOTDEF_BOTTOM || x == 1 || x == width - 2);
  }

  // A glyph's rows of whole bytes, the leftmost pixel the most significant
  // bit.
  std::string rows_of(std::uint16_t glyph) const {
    std::string rows(GLYPH_HEIGHT * cells.row_bytes(), '\0');
    for (int line = 0; line < HEIGHT; ++line) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(line) * cells.row_bytes() + static_cast<std::size_t>(x) / 8;
        if (pixel(glyph, line, x)) rows[at] = static_cast<char>(rows[at] | 0x80 >> (x % 8));
      }
    }
    return rows;
  }
};

// The characters mapped (each position's but those without one) to glyph
// n + 1, in Windows' symbol encoding for -c none, else Unicode's BMP.
sfnt::Cmap cmap_of(const std::array<char32_t, GLYPH_COUNT>& characters, bool symbol) {
  sfnt::Cmap cmap;
  cmap.encodingID = symbol ? 0 : 1;
  for (std::size_t n = 0; n < characters.size(); ++n) {
    if (characters[n] == NO_CHARACTER) continue;
    cmap.map.emplace_back(static_cast<std::uint16_t>(characters[n]), static_cast<std::uint16_t>(n + 1));
  }
  return cmap;
}

// The strikes at 16, 32, 48 pixels...: every glyph of width x 16 pixels,
// each pixel k x k at 16k, with the same metrics, its rows bit-aligned, the
// leftmost pixel the most significant bit.
std::vector<sfnt::BitmapStrike> strikes_of(const FontGlyphs& glyphs) {
  std::vector<sfnt::BitmapStrike> strikes;
  const int width = glyphs.width;
  for (int k = 1; k <= glyphs.shape.strikes; ++k) {
    sfnt::BitmapStrike strike;
    for (sfnt::SbitLineMetrics* line : {&strike.hori, &strike.vert}) {
      line->ascender = static_cast<std::int8_t>(ASCENT * k);
      line->descender = static_cast<std::int8_t>(-DESCENT * k);
      line->widthMax = static_cast<std::uint8_t>(width * k);
      line->maxBeforeBL = static_cast<std::int8_t>(ASCENT * k);
      line->minAfterBL = static_cast<std::int8_t>(-DESCENT * k);
    }
    strike.hori.caretSlopeNumerator = 1;
    strike.vert.caretSlopeDenominator = 1;
    strike.startGlyphIndex = 0;
    strike.endGlyphIndex = GLYPHS - 1;
    strike.ppemX = strike.ppemY = static_cast<std::uint8_t>(HEIGHT * k);
    const int image_width = width * k, image_height = HEIGHT * k;
    strike.imageSize = static_cast<std::uint32_t>((image_width * image_height + 7) / 8);
    strike.bigMetrics = {.height = static_cast<std::uint8_t>(image_height),
                         .width = static_cast<std::uint8_t>(image_width),
                         .horiBearingY = static_cast<std::int8_t>(ASCENT * k),
                         .horiAdvance = static_cast<std::uint8_t>(image_width),
                         .vertAdvance = static_cast<std::uint8_t>(image_height)};
    for (std::uint16_t glyph = 0; glyph < GLYPHS; ++glyph) {
      std::string bits(strike.imageSize, '\0');
      for (int line = 0; line < image_height; ++line) {
        for (int x = 0; x < image_width; ++x) {
          const auto at = static_cast<std::size_t>(line * image_width + x);
          if (glyphs.pixel(glyph, line / k, x / k)) bits[at / 8] = static_cast<char>(bits[at / 8] | 0x80 >> (at % 8));
        }
      }
      strike.imageData += bits;
    }
    strikes.push_back(std::move(strike));
  }
  return strikes;
}

sfnt::Head head_of(const FontGlyphs& glyphs, std::int64_t date) {
  sfnt::Head head;
  head.flags = 0x000B;  // baseline and left side bearing at 0, sizes in whole pixels
  head.unitsPerEm = glyphs.units_per_em();
  head.created = head.modified = date;
  head.yMin = glyphs.units(-DESCENT);
  head.xMax = glyphs.advance();
  head.yMax = glyphs.units(ASCENT);
  head.lowestRecPPEM = HEIGHT;
  return head;
}

sfnt::Hhea hhea_of(const FontGlyphs& glyphs) {
  sfnt::Hhea hhea;
  hhea.ascender = glyphs.units(ASCENT);
  hhea.descender = glyphs.units(-DESCENT);
  hhea.advanceWidthMax = static_cast<std::uint16_t>(glyphs.advance());
  hhea.numberOfHMetrics = 1;
  return hhea;
}

// The metrics and the classification, with the characters mapped and the
// code page served (page nullptr: a symbol font).
sfnt::Os2 os2_of(const FontGlyphs& glyphs, const sfnt::Cmap& cmap, const CodePage* page) {
  std::vector<char32_t> mapped;
  for (const auto& [character, glyph] : cmap.map) mapped.push_back(character);
  const auto [first, last] = std::minmax_element(mapped.begin(), mapped.end());
  const std::int16_t advance = glyphs.advance();
  sfnt::Os2 os2;
  os2.xAvgCharWidth = advance;
  os2.ySubscriptXSize = os2.ySuperscriptXSize = advance;
  os2.ySubscriptYSize = os2.ySuperscriptYSize = static_cast<std::int16_t>(glyphs.units_per_em() / 2);
  os2.ySubscriptYOffset = glyphs.units(2);
  os2.ySuperscriptYOffset = glyphs.units(6);
  os2.yStrikeoutSize = glyphs.units(1);
  os2.yStrikeoutPosition = glyphs.units(5);
  os2.panose[0] = sfnt::PANOSE_LATIN_TEXT;
  os2.panose[sfnt::PANOSE_PROPORTION] = sfnt::PANOSE_MONOSPACED;
  os2.ulUnicodeRange = sfnt::unicode_ranges(mapped);
  os2.achVendID = {'m', 'i', 's', 'c'};
  os2.fsSelection = 0x0040;  // regular
  os2.usFirstCharIndex = static_cast<std::uint16_t>(*first);
  os2.usLastCharIndex = static_cast<std::uint16_t>(*last);
  os2.sTypoAscender = glyphs.units(ASCENT);
  os2.sTypoDescender = glyphs.units(-DESCENT);
  os2.usWinAscent = static_cast<std::uint16_t>(glyphs.units(ASCENT));
  os2.usWinDescent = static_cast<std::uint16_t>(glyphs.units(DESCENT));
  const unsigned page_bit = page == nullptr ? SYMBOL_CODE_PAGE_BIT : page->sfnt_code_page_bit;
  os2.ulCodePageRange[page_bit / 32] |= 1u << (page_bit % 32);
  os2.sxHeight = glyphs.units(7);
  os2.sCapHeight = glyphs.units(10);
  return os2;
}

sfnt::Post post_of(const FontGlyphs& glyphs) {
  sfnt::Post post;
  post.underlinePosition = glyphs.units(-DESCENT);
  post.underlineThickness = glyphs.units(1);
  post.isFixedPitch = 1;
  return post;
}

sfnt::Name name_of(const std::string& family, const std::string* copyright) {
  sfnt::Name name{.records = {{1, family},
                              {2, "Regular"},
                              {3, family + " Regular"},
                              {4, family + " Regular"},
                              {5, "Version 1.0"},
                              {6, postscript_name(family)}}};
  if (copyright != nullptr) name.records.insert(name.records.begin(), {0, *copyright});
  return name;
}

// The glyf and loca tables: each glyph's set pixels as rectangles of the
// pixel's units, merged into contours, every point on the curve and no
// instructions; with square pixels at 16 pixels a pixel's 64 units are
// exactly a pixel, and at any size the squares fill as the pixels. The
// tables that describe the glyphs' extremes (head's box, hhea's bearings and
// extent, hmtx's bearings, maxp's counts) are those of the glyphs that have
// contours; .notdef always has one.
std::vector<sfnt::Table> outlines_of(const FontGlyphs& glyphs, sfnt::Head& head, sfnt::Hhea& hhea, sfnt::Hmtx& hmtx,
                                     sfnt::Maxp& maxp) {
  sfnt::Bytes glyf, loca;
  maxp.version = 0x00010000;
  maxp.maxZones = 1;
  head.indexToLocFormat = 1;  // 32-bit offsets
  const std::int16_t advance = glyphs.advance();
  bool any = false;
  for (std::uint16_t glyph = 0; glyph < GLYPHS; ++glyph) {
    loca.u32(static_cast<std::uint32_t>(glyf.str().size()));
    const std::vector<Contour> contours = pixel_outline(glyphs.rows_of(glyph), glyphs.width, glyphs.shape.pixel_width,
                                                        glyphs.shape.pixel_height, glyphs.units(ASCENT));
    if (contours.empty()) continue;
    sfnt::SimpleGlyph simple;
    std::uint16_t points = 0;
    for (const Contour& contour : contours) {
      std::vector<std::pair<std::int16_t, std::int16_t>> corners;
      for (const Point& p : contour) corners.emplace_back(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y));
      simple.contours.push_back(std::move(corners));
      points = static_cast<std::uint16_t>(points + contour.size());
    }
    glyf.append(simple.serialize());
    const sfnt::SimpleGlyph::Box box = simple.box();
    hmtx.lsbs[glyph] = box.xMin;
    maxp.maxPoints = std::max(maxp.maxPoints, points);
    maxp.maxContours = std::max(maxp.maxContours, static_cast<std::uint16_t>(contours.size()));
    const auto right_bearing = static_cast<std::int16_t>(advance - box.xMax);
    head.xMin = any ? std::min(head.xMin, box.xMin) : box.xMin;
    head.yMin = any ? std::min(head.yMin, box.yMin) : box.yMin;
    head.xMax = any ? std::max(head.xMax, box.xMax) : box.xMax;
    head.yMax = any ? std::max(head.yMax, box.yMax) : box.yMax;
    hhea.minLeftSideBearing = any ? std::min(hhea.minLeftSideBearing, box.xMin) : box.xMin;
    hhea.minRightSideBearing = any ? std::min(hhea.minRightSideBearing, right_bearing) : right_bearing;
    hhea.xMaxExtent = any ? std::max(hhea.xMaxExtent, box.xMax) : box.xMax;
    any = true;
  }
  loca.u32(static_cast<std::uint32_t>(glyf.str().size()));
  return {{"glyf", glyf.take()}, {"loca", loca.take()}};
}

}  // namespace

filter::Output glyph_table_sfnt(const filter::Input& input, const std::string& family, const SfntShape& shape) {
  std::int64_t date = 0;
  std::string error;
  if (!font_date(date, error)) return {.error = error};
  const GlyphCells cells = cells_of(input);
  const FontGlyphs glyphs{cells, shape, cells.width};
  const CodePage* page = code_page_of(input);
  const sfnt::Cmap cmap = cmap_of(characters_of(page), page == nullptr);
  sfnt::Head head = head_of(glyphs, date);
  sfnt::Hhea hhea = hhea_of(glyphs);
  sfnt::Hmtx hmtx{.advanceWidth = static_cast<std::uint16_t>(glyphs.advance()),
                  .lsbs = std::vector<std::int16_t>(GLYPHS, 0)};
  sfnt::Maxp maxp{.numGlyphs = GLYPHS};
  std::vector<sfnt::Table> tables;
  if (shape.outlines) tables = outlines_of(glyphs, head, hhea, hmtx, maxp);
  const std::vector<sfnt::BitmapStrike> strikes = strikes_of(glyphs);
  if (!strikes.empty()) {
    tables.push_back({"EBDT", sfnt::ebdt(strikes)});
    tables.push_back({"EBLC", sfnt::eblc(strikes)});
  } else {
    head.flags = 0x0003;  // baseline and left side bearing at 0; no whole-pixel sizes
    head.lowestRecPPEM = 8;
  }
  for (sfnt::Table& table : std::vector<sfnt::Table>{{"OS/2", os2_of(glyphs, cmap, page).serialize()},
                                                     {"cmap", cmap.serialize()},
                                                     {"head", head.serialize()},
                                                     {"hhea", hhea.serialize()},
                                                     {"hmtx", hmtx.serialize()},
                                                     {"maxp", maxp.serialize()},
                                                     {"name", name_of(family, copyright_of(input)).serialize()},
                                                     {"post", post_of(glyphs).serialize()}}) {
    tables.push_back(std::move(table));
  }
  return {.bytes = sfnt::font(std::move(tables))};
}

}  // namespace fonts
