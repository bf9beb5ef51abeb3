/*
 * Builds a font file as a byte string. The table structs write their fields through Bytes, whose
 * methods return the object so that a chain of calls mirrors the layout in the file. The finished
 * tables go to font, which sorts them, writes the directory and last of all patches the checksum
 * adjustment into head. eblc and ebdt must get the same strikes in the same order, because the
 * offsets in one count the image data in the other. Sizes and counts are narrowed to their fields
 * without a check, so callers must keep them in range.
 */
#include "fonts/sfnt.h"

#include <algorithm>
#include <cstdint>

namespace sfnt {

Bytes& Bytes::u8(std::uint8_t v) {
  bytes_ += static_cast<char>(v);
  return *this;
}
// High byte first: 0x1234 is written as 12 34. The wider writers are built on this one and inherit
// its order.
Bytes& Bytes::u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
Bytes& Bytes::i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
Bytes& Bytes::u32(std::uint32_t v) {
  return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v));
}
// The value becomes unsigned before it is split, so a date before 1904 keeps its two's complement
// bits.
Bytes& Bytes::i64(std::int64_t v) {
  const auto bits = static_cast<std::uint64_t>(v);
  return u32(static_cast<std::uint32_t>(bits >> 32)).u32(static_cast<std::uint32_t>(bits));
}
// Exactly four bytes are written: a shorter tag is padded with spaces and a longer one cut. The
// min keeps the pad count from wrapping for a long tag.
Bytes& Bytes::tag(std::string_view four) {
  bytes_.append(four.substr(0, 4));
  bytes_.append(4 - std::min<std::size_t>(four.size(), 4), ' ');
  return *this;
}
Bytes& Bytes::append(std::string_view more) {
  bytes_.append(more);
  return *this;
}

// The sum wraps modulo 2^32. Bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304. The
// cast to unsigned char stops bytes from 0x80 up from spreading their sign over the word.
std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < bytes.size() ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    }
    sum += word;
  }
  return sum;
}

// Finds the largest power of two not above count, which must be at least 1. For 10 entries of 16
// bytes, power is 8 and the result 128, 3 and 32. power * 2 is computed as int, so the loop also
// ends for counts of 32768 and more.
Search search_for(std::uint16_t count, std::uint16_t size) {
  std::uint16_t power = 1, selector = 0;
  while (power * 2 <= count) {
    power = static_cast<std::uint16_t>(power * 2);
    ++selector;
  }
  return {static_cast<std::uint16_t>(power * size), selector, static_cast<std::uint16_t>((count - power) * size)};
}

namespace {

// The blocks of ulUnicodeRange that the characters of the DOS code pages and
// the private range of a symbol font fall in.
struct Block {
  // Both ends are inclusive; bit counts from 0 across all four words of the range field.
  char32_t first, last;
  unsigned bit;
};
constexpr Block BLOCKS[] = {
    {0x0000, 0x007F, 0},  {0x0080, 0x00FF, 1},  {0x0100, 0x017F, 2},  {0x0180, 0x024F, 3},  {0x0250, 0x02AF, 4},
    {0x02B0, 0x02FF, 5},  {0x0300, 0x036F, 6},  {0x0370, 0x03FF, 7},  {0x0400, 0x04FF, 9},  {0x0500, 0x052F, 9},
    {0x2000, 0x206F, 31}, {0x2070, 0x209F, 32}, {0x20A0, 0x20CF, 33}, {0x2100, 0x214F, 35}, {0x2150, 0x218F, 36},
    {0x2190, 0x21FF, 37}, {0x2200, 0x22FF, 38}, {0x2300, 0x23FF, 39}, {0x2400, 0x243F, 40}, {0x2460, 0x24FF, 42},
    {0x2500, 0x257F, 43}, {0x2580, 0x259F, 44}, {0x25A0, 0x25FF, 45}, {0x2600, 0x26FF, 46}, {0x2700, 0x27BF, 47},
    {0xE000, 0xF8FF, 60},
};

}  // namespace

std::array<std::uint32_t, 4> unicode_ranges(const std::vector<char32_t>& characters) {
  std::array<std::uint32_t, 4> ranges{};
  for (const char32_t c : characters) {
    for (const Block& block : BLOCKS) {
      // Bit 43, for U+2500, lands in word 1 as bit 11. Repeated characters change nothing, and a
      // character outside the listed blocks sets no bit.
      if (c >= block.first && c <= block.last) ranges[block.bit / 32] |= 1u << (block.bit % 32);
    }
  }
  return ranges;
}

// The order of the calls is the table's layout. The three fields before checksumAdjustment take 2
// + 2 + 4 bytes, which is HEAD_CHECKSUM_ADJUSTMENT_OFFSET; font patches at that offset, so the two
// must change together.
std::string Head::serialize() const {
  Bytes b;
  b.u16(majorVersion).u16(minorVersion).u32(fontRevision).u32(checksumAdjustment).u32(magicNumber);
  b.u16(flags).u16(unitsPerEm).i64(created).i64(modified);
  b.i16(xMin).i16(yMin).i16(xMax).i16(yMax).u16(macStyle).u16(lowestRecPPEM);
  b.i16(fontDirectionHint).i16(indexToLocFormat).i16(glyphDataFormat);
  return b.take();
}

std::string Hhea::serialize() const {
  Bytes b;
  b.u16(majorVersion).u16(minorVersion).i16(ascender).i16(descender).i16(lineGap).u16(advanceWidthMax);
  b.i16(minLeftSideBearing).i16(minRightSideBearing).i16(xMaxExtent);
  b.i16(caretSlopeRise).i16(caretSlopeRun).i16(caretOffset);
  for (int reserved = 0; reserved < 4; ++reserved) b.i16(0);
  // Hmtx writes a single long metric, so numberOfHMetrics has to be set to 1 to go with it; its
  // default is 0.
  b.i16(metricDataFormat).u16(numberOfHMetrics);
  return b.take();
}

std::string Maxp::serialize() const {
  Bytes b;
  b.u32(version).u16(numGlyphs);
  // Version 0.5 ends after numGlyphs, at 6 bytes; the 13 limits bring version 1.0 to 32. With any
  // other version value the limits are left out as well.
  if (version == 0x00010000) {
    b.u16(maxPoints).u16(maxContours).u16(maxCompositePoints).u16(maxCompositeContours);
    b.u16(maxZones).u16(maxTwilightPoints).u16(maxStorage).u16(maxFunctionDefs).u16(maxInstructionDefs);
    b.u16(maxStackElements).u16(maxSizeOfInstructions).u16(maxComponentElements).u16(maxComponentDepth);
  }
  return b.take();
}

std::string Os2::serialize() const {
  Bytes b;
  b.u16(version).i16(xAvgCharWidth).u16(usWeightClass).u16(usWidthClass).u16(fsType);
  b.i16(ySubscriptXSize).i16(ySubscriptYSize).i16(ySubscriptXOffset).i16(ySubscriptYOffset);
  b.i16(ySuperscriptXSize).i16(ySuperscriptYSize).i16(ySuperscriptXOffset).i16(ySuperscriptYOffset);
  b.i16(yStrikeoutSize).i16(yStrikeoutPosition).i16(sFamilyClass);
  for (const std::uint8_t digit : panose) b.u8(digit);
  for (const std::uint32_t bits : ulUnicodeRange) b.u32(bits);
  // The array has no terminating zero, so the view is given its length.
  b.tag({achVendID.data(), achVendID.size()});
  b.u16(fsSelection).u16(usFirstCharIndex).u16(usLastCharIndex);
  b.i16(sTypoAscender).i16(sTypoDescender).i16(sTypoLineGap).u16(usWinAscent).u16(usWinDescent);
  b.u32(ulCodePageRange[0]).u32(ulCodePageRange[1]);
  b.i16(sxHeight).i16(sCapHeight).u16(usDefaultChar).u16(usBreakChar).u16(usMaxContext);
  return b.take();
}

std::string Post::serialize() const {
  Bytes b;
  b.u32(version).u32(italicAngle).i16(underlinePosition).i16(underlineThickness).u32(isFixedPitch);
  // minMemType42, maxMemType42, minMemType1, maxMemType1: not known
  for (int unknown = 0; unknown < 4; ++unknown) b.u32(0);
  return b.take();
}

std::string Hmtx::serialize() const {
  // One long metric; the other glyphs take its advance and list only their
  // bearings.
  Bytes b;
  // The first bearing completes the long metric, so lsbs must follow glyph order from glyph 0.
  // Three glyphs take 2 + 3 * 2 = 8 bytes.
  b.u16(advanceWidth);
  for (const std::int16_t lsb : lsbs) b.i16(lsb);
  return b.take();
}

SimpleGlyph::Box SimpleGlyph::box() const {
  // The limits start inverted, so the first point replaces all four. Without points they are
  // returned as they are, with the minimum above the maximum.
  Box box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
  for (const auto& contour : contours) {
    for (const auto& [x, y] : contour) {
      box = {std::min(box.xMin, x), std::min(box.yMin, y), std::max(box.xMax, x), std::max(box.yMax, y)};
    }
  }
  return box;
}

std::string SimpleGlyph::serialize() const {
  constexpr std::uint8_t ON_CURVE_POINT = 0x01;
  const Box bounds = box();
  Bytes b;
  b.i16(static_cast<std::int16_t>(contours.size())).i16(bounds.xMin).i16(bounds.yMin).i16(bounds.xMax).i16(bounds.yMax);
  std::size_t points = 0;
  for (const auto& contour : contours) {
    points += contour.size();
    // The index of the contour's last point, counted through the whole glyph: contours of 4 and 6
    // points give 3 and 9. Each contour needs at least one point, or points - 1 does not name one
    // of its own.
    b.u16(static_cast<std::uint16_t>(points - 1));  // endPtsOfContours
  }
  b.u16(0);  // instructionLength
  // The flag sets neither the short-vector nor the same-as-before bits, which is why each
  // coordinate below takes a full 16-bit step.
  for (std::size_t i = 0; i < points; ++i) b.u8(ON_CURVE_POINT);
  // Coordinates as 16-bit steps from the point before, x then y.
  for (const int axis : {0, 1}) {
    // Starts again at 0 for each axis but runs on from contour to contour: if one ends at x = 100
    // and the next begins at 300, the step is 200.
    std::int16_t last = 0;
    for (const auto& contour : contours) {
      for (const auto& [x, y] : contour) {
        const std::int16_t value = axis == 0 ? x : y;
        b.i16(static_cast<std::int16_t>(value - last));
        last = value;
      }
    }
  }
  std::string bytes = b.take();
  // One contour of four points takes 10 + 2 + 2 + 4 + 16 = 34 bytes and gets 2 zeros. The outer
  // remainder makes the padding 0 when the length is already a multiple of 4.
  bytes.append((4 - bytes.size() % 4) % 4, '\0');
  return bytes;
}

// The texts gather in strings while the records are written, so each offset counts from the start
// of the string storage. That begins after the 6-byte header and 12 bytes a record, at 30 for two
// records. Records keep the order given, and the format wants them sorted by nameID.
std::string Name::serialize() const {
  constexpr std::uint16_t WINDOWS = 3, UNICODE_BMP = 1, ENGLISH_US = 0x409;
  Bytes strings;
  Bytes b;
  const auto count = static_cast<std::uint16_t>(records.size());
  b.u16(0).u16(count).u16(static_cast<std::uint16_t>(6 + 12 * count));
  for (const auto& [id, text] : records) {
    const auto offset = static_cast<std::uint16_t>(strings.str().size());
    for (const char c : text) strings.u16(static_cast<unsigned char>(c));
    const auto length = static_cast<std::uint16_t>(strings.str().size() - offset);
    b.u16(WINDOWS).u16(UNICODE_BMP).u16(ENGLISH_US).u16(id).u16(length).u16(offset);
  }
  b.append(strings.str());
  return b.take();
}

std::string Cmap::serialize() const {
  // One segment for each character (a DOS code page's characters are not in
  // runs), and the closing segment at 0xFFFF.
  std::vector<std::pair<std::uint16_t, std::uint16_t>> sorted = map;
  // Format 4 is searched by endCode, so the segments must ascend. A copy is sorted because the
  // method is const.
  std::sort(sorted.begin(), sorted.end());
  const auto segments = static_cast<std::uint16_t>(sorted.size() + 1);
  const Search search = search_for(segments, 2);
  Bytes sub;
  // The length is 14 bytes of fields, 2 of reservedPad and four 2-byte arrays: 256 characters make
  // 257 segments and 2072 bytes.
  sub.u16(4).u16(static_cast<std::uint16_t>(16 + segments * 8)).u16(0);  // format, length, language
  sub.u16(static_cast<std::uint16_t>(segments * 2)).u16(search.searchRange).u16(search.entrySelector);
  sub.u16(search.rangeShift);
  for (const auto& [character, glyph] : sorted) sub.u16(character);  // endCode
  sub.u16(0xFFFF).u16(0);                                            // reservedPad
  for (const auto& [character, glyph] : sorted) sub.u16(character);  // startCode
  sub.u16(0xFFFF);
  // The delta is taken modulo 65536: glyph 196 for U+2500 stores 0xDBC4, and adding 0x2500 wraps
  // back to 196.
  for (const auto& [character, glyph] : sorted) sub.u16(static_cast<std::uint16_t>(glyph - character));  // idDelta
  // The closing segment's delta takes 0xFFFF to glyph 0, the missing glyph.
  sub.u16(1);
  // An offset of 0 means that the glyph comes from idDelta alone, so no glyph array follows.
  for (std::uint16_t i = 0; i < segments; ++i) sub.u16(0);  // idRangeOffset
  Bytes b;
  b.u16(0).u16(1).u16(3).u16(encodingID).u32(12);
  b.append(sub.str());
  return b.take();
}

// Writes 12 bytes with the padding. eblc counts on that: two of these and 24 bytes of other fields
// make its BITMAP_SIZE of 48.
void SbitLineMetrics::put(Bytes& out) const {
  out.u8(static_cast<std::uint8_t>(ascender)).u8(static_cast<std::uint8_t>(descender)).u8(widthMax);
  out.u8(static_cast<std::uint8_t>(caretSlopeNumerator)).u8(static_cast<std::uint8_t>(caretSlopeDenominator));
  out.u8(static_cast<std::uint8_t>(caretOffset)).u8(static_cast<std::uint8_t>(minOriginSB));
  out.u8(static_cast<std::uint8_t>(minAdvanceSB)).u8(static_cast<std::uint8_t>(maxBeforeBL));
  out.u8(static_cast<std::uint8_t>(minAfterBL)).u8(0).u8(0);  // pad1, pad2
}

void BigGlyphMetrics::put(Bytes& out) const {
  out.u8(height).u8(width).u8(static_cast<std::uint8_t>(horiBearingX)).u8(static_cast<std::uint8_t>(horiBearingY));
  out.u8(horiAdvance).u8(static_cast<std::uint8_t>(vertBearingX)).u8(static_cast<std::uint8_t>(vertBearingY));
  out.u8(vertAdvance);
}

std::string eblc(const std::vector<BitmapStrike>& strikes) {
  // These sizes must match what is written below, as the offsets are computed from them ahead of
  // the data. With two strikes the index arrays stand at 8 + 2 * 48 = 104 and at 104 + 28 = 132.
  constexpr std::uint32_t HEADER = 8, BITMAP_SIZE = 48, SUBTABLE_ARRAY = 8, SUBTABLE = 8 + 4 + 8;
  const auto count = static_cast<std::uint32_t>(strikes.size());
  Bytes b;
  b.u16(2).u16(0).u32(count);  // version 2.0, numSizes
  for (std::uint32_t i = 0; i < count; ++i) {
    const BitmapStrike& strike = strikes[i];
    // BitmapSize: indexSubTableArrayOffset, indexTablesSize,
    // numberOfIndexSubTables, colorRef
    b.u32(HEADER + BITMAP_SIZE * count + (SUBTABLE_ARRAY + SUBTABLE) * i).u32(SUBTABLE_ARRAY + SUBTABLE).u32(1).u32(0);
    strike.hori.put(b);
    strike.vert.put(b);
    b.u16(strike.startGlyphIndex).u16(strike.endGlyphIndex).u8(strike.ppemX).u8(strike.ppemY).u8(strike.bitDepth);
    b.u8(static_cast<std::uint8_t>(strike.flags));
  }
  std::uint32_t image_offset = 4;  // past EBDT's header
  for (const BitmapStrike& strike : strikes) {
    // IndexSubTableArray: firstGlyphIndex, lastGlyphIndex,
    // additionalOffsetToIndexSubtable
    b.u16(strike.startGlyphIndex).u16(strike.endGlyphIndex).u32(SUBTABLE_ARRAY);
    // IndexSubHeader (indexFormat, imageFormat, imageDataOffset), then
    // imageSize and bigMetrics
    b.u16(2).u16(5).u32(image_offset).u32(strike.imageSize);
    strike.bigMetrics.put(b);
    // If the first strike holds 4096 bytes, the second one's images start at 4100. imageData must
    // therefore be exactly imageSize bytes for each glyph of the strike.
    image_offset += static_cast<std::uint32_t>(strike.imageData.size());
  }
  return b.take();
}

std::string ebdt(const std::vector<BitmapStrike>& strikes) {
  Bytes b;
  b.u16(2).u16(0);  // version 2.0
  for (const BitmapStrike& strike : strikes) b.append(strike.imageData);
  return b.take();
}

std::string font(std::vector<Table> tables, std::uint32_t version) {
  std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const auto count = static_cast<std::uint16_t>(tables.size());
  const Search search = search_for(count, 16);
  Bytes directory;
  directory.u32(version).u16(count).u16(search.searchRange).u16(search.entrySelector).u16(search.rangeShift);
  // The data starts after the 12-byte header and 16 bytes a table: at 172 for ten tables.
  std::uint32_t offset = 12 + 16u * count;
  std::string data;
  std::size_t head_at = 0;
  for (const Table& table : tables) {
    // The tables must include head, since the position found here is where the adjustment is
    // written at the end.
    if (table.tag == "head") head_at = offset + HEAD_CHECKSUM_ADJUSTMENT_OFFSET;
    // The recorded length leaves out the padding; the checksum is the same with or without those
    // zeros.
    directory.tag(table.tag).u32(checksum(table.data)).u32(offset).u32(static_cast<std::uint32_t>(table.data.size()));
    data += table.data;
    data.append((4 - table.data.size() % 4) % 4, '\0');
    offset = 12 + 16u * count + static_cast<std::uint32_t>(data.size());
  }
  std::string whole = directory.take() + data;
  // head's own checksum is taken with the adjustment at 0, as it is here.
  const std::uint32_t adjustment = 0xB1B0AFBAu - checksum(whole);
  // Written high byte first. The field lies on a 4-byte boundary, so it is one whole word of the
  // sum and adds exactly the adjustment to it.
  for (int i = 0; i < 4; ++i) whole[head_at + static_cast<std::size_t>(i)] = static_cast<char>(adjustment >> (24 - 8 * i));
  return whole;
}

}  // namespace sfnt
