/*
 * Takes a font file from its bytes to a DOS glyph table. The file is read whole and, when it
 * starts as gzip, expanded; a format's own reader then fills a ReadFont, whose maps lead from
 * characters and positions to indexes in its glyphs. The last step looks up a glyph for each table
 * position, and gathers what is lacking into one warning, while a glyph that does not fit ends the
 * work with an error.
 */
#include "fonts/font_reading.h"

#include <algorithm>
#include <optional>

#include "fonts/font_options.h"

#ifdef GZIP
#include <zlib.h>
#endif

namespace fonts {
namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

std::string too_large(const std::string& what) {
  return what + "more than " + std::to_string(FONT_FILE_MAX / MIB) + " MiB, which no font is";
}

bool is_gzip(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// The gzip stream's contents: every member, as gunzip gives them.
bool expand(std::vector<std::uint8_t>& bytes, std::string& error) {
#ifdef GZIP
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    error = "zlib cannot start";
    return false;
  }
  // The buffer starts at four times the input, but at least 64 KiB, and may grow to one byte past
  // the limit. That extra byte tells a stream that is too large from one that expands to exactly
  // FONT_FILE_MAX.
  std::vector<std::uint8_t> expanded(std::min(FONT_FILE_MAX + 1, std::max<std::size_t>(bytes.size() * 4, 1 << 16)));
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  std::size_t made = 0;
  int status;
  for (;;) {
    // Growing may move the buffer, so next_out is set again from made on every turn.
    if (made == expanded.size()) expanded.resize(std::min(expanded.size() * 2, FONT_FILE_MAX + 1));
    stream.next_out = expanded.data() + made;
    stream.avail_out = static_cast<uInt>(expanded.size() - made);
    status = inflate(&stream, Z_NO_FLUSH);
    made = expanded.size() - stream.avail_out;
    if (made > FONT_FILE_MAX) break;
    if (status == Z_STREAM_END) {
      // Another member may follow, as gzip allows.
      if (stream.avail_in < 2 || stream.next_in[0] != 0x1F || stream.next_in[1] != 0x8B) break;
      // The reset leaves next_in and avail_in alone, so the next member is read from where the
      // last one ended and its output is appended at made.
      if ((status = inflateReset(&stream)) != Z_OK) break;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      break;
    } else if (stream.avail_out > 0) {
      // Room for more, but the input is spent before the stream's end.
      status = Z_BUF_ERROR;
      break;
    }
  }
  const std::size_t rest = stream.avail_in;
  inflateEnd(&stream);
  // Size is tested first, since the loop can stop at the limit with status still Z_OK or already
  // Z_STREAM_END.
  if (made > FONT_FILE_MAX) {
    error = too_large("its gzip stream expands to ");
  } else if (status == Z_STREAM_END && rest == 0) {
    expanded.resize(made);
    // The compressed bytes are replaced only on success, and only now that zlib no longer reads
    // from them.
    bytes = std::move(expanded);
    return true;
  } else if (status == Z_STREAM_END) {
    error = "bytes that are not gzip follow its gzip stream";
  } else if (status == Z_BUF_ERROR) {
    error = "its gzip stream ends early (the file is cut short)";
  } else if (status == Z_MEM_ERROR) {
    error = "not enough memory to expand its gzip stream";
  } else {
    error = "its gzip stream is damaged";
  }
  return false;
#else
  (void)bytes;
  error = "a gzip-compressed font, which this build cannot expand: gunzip it first";
  return false;
#endif
}

// Gives exactly that many digits, highest first, dropping anything above them: hex(127, 2) shifts
// by 4, then 0, for "7F".
std::string hex(std::size_t value, int digits) {
  constexpr char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += DIGITS[value >> shift & 15];
  return text;
}

std::string character_name(char32_t c) { return "U+" + hex(c, c > 0xFFFF ? 6 : 4); }

// An optional keeps glyph index 0 apart from a key that is absent.
std::optional<std::size_t> found(const auto& map, const auto& key) {
  const auto at = map.find(key);
  if (at == map.end()) return std::nullopt;
  return at->second;
}

// The glyph of character c: its own, or else the glyph of a form of it that
// text also writes and that the code page does not hold for another position.
std::optional<std::size_t> glyph_for(const ReadFont& font, const CodePage& page, char32_t c) {
  if (const auto glyph = found(font.by_character, c)) return glyph;
  for (const Equivalent& equivalent : EQUIVALENTS) {
    // If the page holds U+00B5 but not U+03BC, a font with only U+03BC lends that glyph. If the
    // page holds both, each must have its own, or the table would show one character in the
    // other's place.
    if (equivalent.held != c || holds(page, equivalent.other)) continue;
    if (const auto glyph = found(font.by_character, equivalent.other)) return glyph;
  }
  return std::nullopt;
}

}  // namespace

bool read_font_file(std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& error) {
  bytes.clear();
  std::uint8_t block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
    // Tested before the block is added, so bytes never grows past the limit.
    if (bytes.size() + got > FONT_FILE_MAX) {
      error = too_large("");
      return false;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  if (std::ferror(in)) return false;  // the harness says why
  return !is_gzip(bytes) || expand(bytes, error);
}

filter::Output glyph_table_of(const ReadFont& font, const CodePage* page, const std::string& label) {
  // Characters are used only when a page is chosen and the font names some; otherwise c is
  // NO_CHARACTER throughout, and all positions go through by_position.
  const bool by_character = page != nullptr && font.no_characters.empty();
  // Starting from zeros is what leaves a lacking glyph blank when the loop skips it.
  std::string table(fontgrab::GLYPH_TABLE_BYTES, '\0');
  std::vector<std::string> lacked_characters, lacked_positions;
  for (std::size_t n = 0; n < fontgrab::GLYPH_COUNT; ++n) {
    const char32_t c = by_character ? (*page->characters)[n] : NO_CHARACTER;
    // A position to which the code page gives no character keeps the
    // font's glyph of that position, so that a table read back is whole.
    const std::optional<std::size_t> glyph = c == NO_CHARACTER ? found(font.by_position, n) : glyph_for(font, *page, c);
    if (!glyph) {
      (c == NO_CHARACTER ? lacked_positions : lacked_characters).push_back(c == NO_CHARACTER ? "0x" + hex(n, 2) : character_name(c));
      continue;
    }
    const ReadGlyph& taken = font.glyphs[*glyph];
    // A misfit matters only here, once a position takes the glyph; the table filled so far is then
    // dropped.
    if (!taken.misfit.empty()) {
      return {.error = label + ": glyph " + filter::shown(taken.name) + " is " + taken.misfit +
                       ", which does not fit the 8x16 cell"};
    }
    std::copy(taken.cell.begin(), taken.cell.end(), table.begin() + static_cast<std::ptrdiff_t>(fontgrab::glyph_row_index(n, 0)));
  }
  std::vector<std::string> notes;
  // With -c none, positions are what was asked for, so this needs no note.
  if (page != nullptr && !by_character) notes.push_back(font.no_characters + ", so its glyphs are taken by position");
  const auto listed = [](const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += " " + name;
    return list;
  };
  if (!lacked_characters.empty()) {
    notes.push_back(std::to_string(lacked_characters.size()) + " character" + (lacked_characters.size() == 1 ? "" : "s") +
                    " of code page " + std::string(page->name) + " not in the font, left blank:" +
                    listed(lacked_characters));
  }
  if (!lacked_positions.empty()) {
    notes.push_back(std::to_string(lacked_positions.size()) + " position" + (lacked_positions.size() == 1 ? "" : "s") +
                    " without a glyph in the font, left blank:" + listed(lacked_positions));
  }
  std::string warning;
  // The label goes before the first note only and "; " between the others; with no notes the
  // warning stays empty.
  for (const std::string& note : notes) warning += (warning.empty() ? label + ": " : "; ") + note;
  return {.bytes = std::move(table), .warning = std::move(warning)};
}

filter::Output glyph_table_from(const filter::Input& input, ReadFontBytes read) {
  ReadFont font;
  std::string error;
  if (!read(input.bytes, font, error)) return {.error = input.label() + ": " + error};
  return glyph_table_of(font, code_page_of(input), input.label());
}

}  // namespace fonts
