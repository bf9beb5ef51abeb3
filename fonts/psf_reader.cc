/*
 * Turns the bytes of a PSF font into a ReadFont, picking the version's reader by the leading magic
 * bytes. Each reader checks header and sizes before take_glyphs copies the cells, then walks the
 * Unicode table with one running offset, one entry for each glyph in glyph order. Characters that
 * stand alone in an entry are registered for their glyph; sequences are read past. A font without
 * a table still succeeds, with the reason in no_characters. On failure error holds the message,
 * and font may already hold glyphs.
 */
#include "fonts/psf_reader.h"

#include <algorithm>
#include <string_view>

namespace fonts {
namespace {

// Version 1: magic, mode, bytes per glyph (its height: rows of 8 pixels).
// Mode bit 0: 512 glyphs instead of 256; bit 1: a Unicode table follows,
// and bit 2 that it holds sequences. Each glyph's entry in the table: its
// characters in 16 bits, then after 0xFFFE its sequences, ended by 0xFFFF.
constexpr std::uint8_t PSF1_MAGIC[] = {0x36, 0x04};
constexpr std::size_t PSF1_HEADER = 4;
constexpr unsigned PSF1_512 = 0x01, PSF1_HAS_TABLE = 0x02, PSF1_HAS_SEQUENCES = 0x04;
constexpr char32_t PSF1_SEQUENCE = 0xFFFE, PSF1_END = 0xFFFF;
// Version 2: magic, then seven 32-bit fields; the table in UTF-8, 0xFE
// before the sequences, 0xFF ending each glyph's entry.
constexpr std::uint8_t PSF2_MAGIC[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::size_t PSF2_HEADER = 32;
constexpr std::uint32_t PSF2_HAS_TABLE = 0x01;
constexpr std::uint8_t PSF2_SEQUENCE = 0xFE, PSF2_END = 0xFF;

constexpr std::size_t CELL_BYTES = fontgrab::GLYPH_HEIGHT;  // a row of 8 pixels is a byte

// The size is compared first, so input shorter than the magic, or empty, gives false without being
// read past its end.
bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Little-endian: 10 00 00 00 gives 16. The caller must have checked that four bytes stand at at.
// The top byte is widened to unsigned before its shift, since a promoted int would reach its sign
// bit.
std::uint32_t get_32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The code point of the UTF-8 character of length length at bytes.
char32_t decoded(const std::uint8_t* bytes, std::size_t length) {
  if (length == 1) return bytes[0];
  // The mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. E2 82 AC gives 2, then 0x82, then 0x20AC.
  char32_t c = bytes[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (bytes[i] & 0x3F);
  return c;
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::string glyph_name(std::size_t n) { return "glyph " + std::to_string(n); }

// Rows must hold at least count * CELL_BYTES bytes; both readers check that before they call. A
// glyph's position is its index in the font.
void take_glyphs(std::span<const std::uint8_t> rows, std::size_t count, ReadFont& font) {
  font.glyphs.resize(count);
  for (std::size_t n = 0; n < count; ++n) {
    font.glyphs[n].name = glyph_name(n);
    std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(n * CELL_BYTES), CELL_BYTES, font.glyphs[n].cell.begin());
    font.by_position.emplace(n, n);
  }
}

void name_character(ReadFont& font, char32_t c, std::size_t n) { font.by_character.emplace(c, n); }

std::string wrong_size(std::size_t width, std::size_t height) {
  return "glyphs of " + std::to_string(width) + "x" + std::to_string(height) + ", where 8x16 are expected";
}

bool read_psf1(std::span<const std::uint8_t> bytes, ReadFont& font, std::string& error) {
  if (bytes.size() < PSF1_HEADER) {
    error = "the PSF header is cut short: " + std::to_string(bytes.size()) + " bytes of 4";
    return false;
  }
  const unsigned mode = bytes[2];
  const std::size_t height = bytes[3];
  const std::size_t count = mode & PSF1_512 ? 512 : 256;
  // This must come before the size arithmetic, which takes CELL_BYTES as the size of a glyph.
  if (height != fontgrab::GLYPH_HEIGHT) {
    error = wrong_size(8, height);
    return false;
  }
  // The table follows the glyphs directly: at 4 + 256 * 16 = 4100, or at 8196 with 512 glyphs.
  const std::size_t table = PSF1_HEADER + count * CELL_BYTES;
  if (bytes.size() < table) {
    error = "the glyphs are cut short: " + std::to_string(bytes.size() - PSF1_HEADER) + " bytes of " +
            std::to_string(count * CELL_BYTES) + " for " + std::to_string(count) + " glyphs";
    return false;
  }
  take_glyphs(bytes.subspan(PSF1_HEADER), count, font);
  if ((mode & (PSF1_HAS_TABLE | PSF1_HAS_SEQUENCES)) == 0) {
    font.no_characters = "the font has no Unicode table";
    return true;
  }
  std::size_t at = table;
  for (std::size_t n = 0; n < count; ++n) {
    for (bool sequences = false;;) {
      // A unit takes two bytes, so a single leftover byte also counts as a table cut short.
      if (at + 2 > bytes.size()) {
        error = "the Unicode table ends within the entry of " + glyph_name(n);
        return false;
      }
      const char32_t c = bytes[at] | bytes[at + 1] << 8;
      at += 2;
      if (c == PSF1_END) break;
      if (c == PSF1_SEQUENCE) {
        sequences = true;  // what follows are characters only together
      } else if (is_surrogate(c)) {
        // Surrogates are refused inside sequences too, as this test comes before the one on
        // sequences. The offset is at - 2 because at has already moved past the unit.
        error = "the Unicode table gives " + glyph_name(n) + " a surrogate, which is no character, at byte " +
                std::to_string(at - 2);
        return false;
      } else if (!sequences) {
        name_character(font, c, n);
      }
    }
  }
  return true;
}

bool read_psf2(std::span<const std::uint8_t> bytes, ReadFont& font, std::string& error) {
  if (bytes.size() < PSF2_HEADER) {
    error = "the PSF header is cut short: " + std::to_string(bytes.size()) + " bytes of 32";
    return false;
  }
  const std::uint32_t version = get_32(bytes, 4), header = get_32(bytes, 8), flags = get_32(bytes, 12);
  const std::uint64_t count = get_32(bytes, 16), glyph_bytes = get_32(bytes, 20);
  const std::uint64_t height = get_32(bytes, 24), width = get_32(bytes, 28);
  if (version != 0) {
    error = "PSF version 2." + std::to_string(version) + ", where 2.0 is the one there is";
    return false;
  }
  // A header longer than 32 bytes is accepted and its extra bytes skipped. The upper bound keeps
  // bytes.size() - header below from wrapping around.
  if (header < PSF2_HEADER || header > bytes.size()) {
    error = "the header says it is " + std::to_string(header) + " bytes, which is " +
            (header < PSF2_HEADER ? "less than 32" : "past the end of the file");
    return false;
  }
  // Each at most 32 bits: the products cannot overflow 64.
  if (glyph_bytes != height * ((width + 7) / 8)) {
    error = "the header says a glyph is " + std::to_string(glyph_bytes) + " bytes, where " + std::to_string(width) +
            "x" + std::to_string(height) + " pixels take " + std::to_string(height * ((width + 7) / 8));
    return false;
  }
  // Past this check glyph_bytes equals CELL_BYTES, which lets take_glyphs step through the rows
  // without being told a size.
  if (width != fontgrab::GLYPH_WIDTH || height != fontgrab::GLYPH_HEIGHT) {
    error = wrong_size(width, height);
    return false;
  }
  // This also bounds count by the file's size before take_glyphs allocates for it. A count of 0
  // passes and gives a font without glyphs.
  if (count * glyph_bytes > bytes.size() - header) {
    error = "the glyphs are cut short: " + std::to_string(bytes.size() - header) + " bytes of " +
            std::to_string(count * glyph_bytes) + " for " + std::to_string(count) + " glyphs";
    return false;
  }
  take_glyphs(bytes.subspan(header), count, font);
  if ((flags & PSF2_HAS_TABLE) == 0) {
    font.no_characters = "the font has no Unicode table";
    return true;
  }
  std::size_t at = header + count * glyph_bytes;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (std::size_t n = 0; n < count; ++n) {
    for (bool sequences = false;;) {
      // The equality test needs at to land exactly on the end, so utf8_length must not return more
      // than the bytes left.
      if (at == bytes.size()) {
        error = "the Unicode table ends within the entry of " + glyph_name(n);
        return false;
      }
      // 0xFF and 0xFE occur nowhere in UTF-8, so both markers can be tested before the bytes are
      // taken as a character.
      if (bytes[at] == PSF2_END) {
        ++at;
        break;
      }
      if (bytes[at] == PSF2_SEQUENCE) {
        sequences = true;
        ++at;
        continue;
      }
      const std::size_t length = filter::utf8_length(text.substr(at));
      if (length == 0) {
        error = "the Unicode table holds bytes that are not UTF-8 at byte " + std::to_string(at) + ", in the entry of " +
                glyph_name(n);
        return false;
      }
      if (!sequences) name_character(font, decoded(bytes.data() + at, length), n);
      at += length;
    }
  }
  return true;
}

}  // namespace

// The font is reset first, so nothing from an earlier read remains in it; error is written on
// failure and left alone on success.
bool read_psf(std::span<const std::uint8_t> bytes, ReadFont& font, std::string& error) {
  font = {};
  if (starts_with(bytes, PSF1_MAGIC)) return read_psf1(bytes, font, error);
  if (starts_with(bytes, PSF2_MAGIC)) return read_psf2(bytes, font, error);
  error = "not a PSF console font (it starts with neither 36 04 nor 72 B5 4A 86)";
  return false;
}

}  // namespace fonts
