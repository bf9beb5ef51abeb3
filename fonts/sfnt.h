// The sfnt container of OpenType fonts and the tables the font tools write:
// each table a struct whose fields carry the names that OpenType gives them,
// with its own serialize, so that a field is set by its name and written in
// its place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sfnt {

// Big-endian bytes, as every sfnt field is stored.
class Bytes {
 public:
  Bytes& u8(std::uint8_t v);
  Bytes& u16(std::uint16_t v);
  Bytes& i16(std::int16_t v);
  Bytes& u32(std::uint32_t v);
  Bytes& i64(std::int64_t v);
  Bytes& tag(std::string_view four);
  Bytes& append(std::string_view more);
  const std::string& str() const { return bytes_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// The sum of a table as the directory records it: big-endian 32-bit words,
// the last one padded with zeros.
std::uint32_t checksum(std::string_view bytes);

// Seconds from 1904-01-01, the epoch of head's dates, to 1970-01-01.
inline constexpr std::int64_t SECONDS_1904_TO_1970 = 2082844800;

struct Head {
  std::uint16_t majorVersion = 1;
  std::uint16_t minorVersion = 0;
  std::uint32_t fontRevision = 0x00010000;  // 1.0
  std::uint32_t checksumAdjustment = 0;     // set when the font is put together
  std::uint32_t magicNumber = 0x5F0F3CF5;
  std::uint16_t flags = 0;
  std::uint16_t unitsPerEm = 0;
  std::int64_t created = 0;  // seconds since 1904-01-01
  std::int64_t modified = 0;
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::uint16_t macStyle = 0;
  std::uint16_t lowestRecPPEM = 0;
  std::int16_t fontDirectionHint = 2;
  std::int16_t indexToLocFormat = 0;
  std::int16_t glyphDataFormat = 0;
  std::string serialize() const;
};
// Where checksumAdjustment stands in head.
inline constexpr std::size_t HEAD_CHECKSUM_ADJUSTMENT_OFFSET = 8;

struct Hhea {
  std::uint16_t majorVersion = 1;
  std::uint16_t minorVersion = 0;
  std::int16_t ascender = 0, descender = 0, lineGap = 0;
  std::uint16_t advanceWidthMax = 0;
  std::int16_t minLeftSideBearing = 0, minRightSideBearing = 0, xMaxExtent = 0;
  std::int16_t caretSlopeRise = 1, caretSlopeRun = 0, caretOffset = 0;
  std::int16_t metricDataFormat = 0;
  std::uint16_t numberOfHMetrics = 0;
  std::string serialize() const;
};

// Version 0.5, for fonts without outlines, or 1.0 with TrueType's limits.
struct Maxp {
  std::uint32_t version = 0x00005000;
  std::uint16_t numGlyphs = 0;
  // Version 1.0 only.
  std::uint16_t maxPoints = 0, maxContours = 0, maxCompositePoints = 0, maxCompositeContours = 0;
  std::uint16_t maxZones = 2, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
  std::uint16_t maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
  std::string serialize() const;
};

// Version 4.
struct Os2 {
  std::uint16_t version = 4;
  std::int16_t xAvgCharWidth = 0;
  std::uint16_t usWeightClass = 400;
  std::uint16_t usWidthClass = 5;
  std::uint16_t fsType = 0;
  std::int16_t ySubscriptXSize = 0, ySubscriptYSize = 0, ySubscriptXOffset = 0, ySubscriptYOffset = 0;
  std::int16_t ySuperscriptXSize = 0, ySuperscriptYSize = 0, ySuperscriptXOffset = 0, ySuperscriptYOffset = 0;
  std::int16_t yStrikeoutSize = 0, yStrikeoutPosition = 0;
  std::int16_t sFamilyClass = 0;
  // bFamilyType, bSerifStyle, bWeight, bProportion, bContrast,
  // bStrokeVariation, bArmStyle, bLetterform, bMidline, bXHeight.
  std::array<std::uint8_t, 10> panose{};
  std::array<std::uint32_t, 4> ulUnicodeRange{};  // bits 0-31 in [0], ...
  std::array<char, 4> achVendID{' ', ' ', ' ', ' '};
  std::uint16_t fsSelection = 0;
  std::uint16_t usFirstCharIndex = 0, usLastCharIndex = 0;
  std::int16_t sTypoAscender = 0, sTypoDescender = 0, sTypoLineGap = 0;
  std::uint16_t usWinAscent = 0, usWinDescent = 0;
  std::array<std::uint32_t, 2> ulCodePageRange{};  // bits 0-31 in [0], 32-63 in [1]
  std::int16_t sxHeight = 0, sCapHeight = 0;
  std::uint16_t usDefaultChar = 0, usBreakChar = 32, usMaxContext = 1;
  std::string serialize() const;
};
inline constexpr std::size_t PANOSE_PROPORTION = 3;
inline constexpr std::uint8_t PANOSE_MONOSPACED = 9;
inline constexpr std::uint8_t PANOSE_LATIN_TEXT = 2;

// Version 3: no glyph names.
struct Post {
  std::uint32_t version = 0x00030000;
  std::uint32_t italicAngle = 0;
  std::int16_t underlinePosition = 0, underlineThickness = 0;
  std::uint32_t isFixedPitch = 0;
  std::string serialize() const;
};

// One advance for every glyph (a monospaced font), and each glyph's left side
// bearing.
struct Hmtx {
  std::uint16_t advanceWidth = 0;
  std::vector<std::int16_t> lsbs;  // one for each glyph
  std::string serialize() const;
};

// A TrueType glyph of straight contours: every point on the curve, no
// instructions. Padded to 4 bytes, as the glyf table keeps its glyphs.
struct SimpleGlyph {
  std::vector<std::vector<std::pair<std::int16_t, std::int16_t>>> contours;  // points x, y

  // The bounding box of the points, as the glyph's header holds it.
  struct Box {
    std::int16_t xMin, yMin, xMax, yMax;
  };
  Box box() const;
  std::string serialize() const;
};

// Windows' English (United States) records, in UTF-16: nameID and ASCII text.
struct Name {
  std::vector<std::pair<std::uint16_t, std::string>> records;
  std::string serialize() const;
};

// Format 4 under one encoding record: platform 3, encoding 1 (Unicode BMP)
// or 0 (symbol). Characters of the BMP only, each with its glyph.
struct Cmap {
  std::uint16_t encodingID = 1;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> map;  // character, glyph, any order
  std::string serialize() const;
};

// A strike's line metrics (sbitLineMetrics), for one direction.
struct SbitLineMetrics {
  std::int8_t ascender = 0, descender = 0;
  std::uint8_t widthMax = 0;
  std::int8_t caretSlopeNumerator = 0, caretSlopeDenominator = 0, caretOffset = 0;
  std::int8_t minOriginSB = 0, minAdvanceSB = 0, maxBeforeBL = 0, minAfterBL = 0;
  void put(Bytes& out) const;
};

struct BigGlyphMetrics {
  std::uint8_t height = 0, width = 0;
  std::int8_t horiBearingX = 0, horiBearingY = 0;
  std::uint8_t horiAdvance = 0;
  std::int8_t vertBearingX = 0, vertBearingY = 0;
  std::uint8_t vertAdvance = 0;
  void put(Bytes& out) const;
};

// A bitmap strike in which glyphs startGlyphIndex to endGlyphIndex all have
// bigMetrics and imageSize bytes each (index format 2), stored bit-aligned
// (image format 5) one after the other in imageData.
struct BitmapStrike {
  SbitLineMetrics hori, vert;
  std::uint16_t startGlyphIndex = 0, endGlyphIndex = 0;
  std::uint8_t ppemX = 0, ppemY = 0;
  std::uint8_t bitDepth = 1;
  std::int8_t flags = 1;  // horizontal metrics
  std::uint32_t imageSize = 0;
  BigGlyphMetrics bigMetrics;
  std::string imageData;
};
// The EBLC and EBDT tables of the strikes, in their order.
std::string eblc(const std::vector<BitmapStrike>& strikes);
std::string ebdt(const std::vector<BitmapStrike>& strikes);

// The searchRange, entrySelector and rangeShift that a binary search over
// count entries of size bytes needs, as the directory and cmap 4 hold them.
struct Search {
  std::uint16_t searchRange, entrySelector, rangeShift;
};
Search search_for(std::uint16_t count, std::uint16_t size);

// OS/2's ulUnicodeRange for a font that maps these characters: the bit of
// each Unicode block that holds one of them.
std::array<std::uint32_t, 4> unicode_ranges(const std::vector<char32_t>& characters);

struct Table {
  std::string tag;  // four characters
  std::string data;
};

// The font: the directory (tables sorted by tag, each with its checksum,
// offset and length) and the tables 4-byte aligned, with head's
// checksumAdjustment making the whole font sum to 0xB1B0AFBA. version is
// 0x00010000 for TrueType outlines or bitmaps.
std::string font(std::vector<Table> tables, std::uint32_t version = 0x00010000);

}  // namespace sfnt
