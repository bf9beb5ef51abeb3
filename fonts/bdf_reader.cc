/*
 * Parses the text of a BDF font into glyph cells 8 pixels wide and 16 high, plus maps from
 * characters and positions to indexes in the glyph list. One Lines object walks the text, and the
 * helpers that read several lines advance it for their caller, so each has to stop on the line
 * that closes its section. The header is read up to CHARS first, because its ascent and descent
 * place the rows of the glyphs that follow. A failure returns false with a message and may leave
 * the font partly filled.
 */
#include "fonts/bdf_reader.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace fonts {
namespace {

constexpr int CELL_WIDTH = static_cast<int>(fontgrab::GLYPH_WIDTH);
constexpr int CELL_HEIGHT = static_cast<int>(fontgrab::GLYPH_HEIGHT);
// Past every real glyph, and small enough that no product overflows.
constexpr long long SIZE_MAX_BDF = 1 << 16;
constexpr long long UNICODE_LAST = 0x10FFFF;

// The file a line at a time, each split into its words.
class Lines {
 public:
  // The words and lines handed out are views into this text, so it must outlive them; words()
  // itself changes with each next().
  explicit Lines(std::string_view text) : text_(text) {}

  // The next line that is neither blank nor a comment; false at the end.
  bool next() {
    while (at_ < text_.size()) {
      std::size_t end = text_.find('\n', at_);
      if (end == std::string_view::npos) end = text_.size();
      line_ = text_.substr(at_, end - at_);
      // For a last line without a newline this lands one past the end, which the loop test takes
      // as finished.
      at_ = end + 1;
      // Blank lines and comments count too, so where() gives the line's number in the file.
      ++number_;
      if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
      split();
      if (!words_.empty() && words_[0] != "COMMENT") return true;
    }
    // Leaves keyword() empty at the end of the text, so a test after a failed next() cannot match
    // a word of an earlier line.
    words_.clear();
    return false;
  }

  const std::vector<std::string_view>& words() const { return words_; }
  std::string_view keyword() const { return words_.empty() ? std::string_view() : words_[0]; }
  // What follows the keyword, as it stands.
  std::string_view rest() const {
    const std::size_t space = line_.find_first_of(" \t");
    if (space == std::string_view::npos) return {};
    const std::size_t start = line_.find_first_not_of(" \t", space);
    return start == std::string_view::npos ? std::string_view() : line_.substr(start);
  }
  std::string where() const { return "line " + std::to_string(number_) + ": "; }

 private:
  void split() {
    words_.clear();
    for (std::size_t i = 0; i < line_.size();) {
      const std::size_t start = line_.find_first_not_of(" \t", i);
      if (start == std::string_view::npos) break;
      std::size_t end = line_.find_first_of(" \t", start);
      if (end == std::string_view::npos) end = line_.size();
      words_.push_back(line_.substr(start, end - start));
      i = end;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
  std::string_view line_;
  std::vector<std::string_view> words_;
};

// The whole word must be a decimal number: "12x", "+5" and a value too large for long long all
// give nullopt.
std::optional<long long> number(std::string_view word) {
  long long value = 0;
  const auto [end, problem] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (problem != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The numbers after the keyword, exactly count of them, each within
// [low, high]; false with the message.
bool numbers_of(const Lines& lines, std::size_t count, long long low, long long high, std::vector<long long>& values,
                std::string& error) {
  const std::vector<std::string_view>& words = lines.words();
  values.clear();
  for (std::size_t i = 1; i < words.size() && i <= count; ++i) {
    const std::optional<long long> value = number(words[i]);
    if (!value || *value < low || *value > high) break;
    values.push_back(*value);
  }
  // A missing or bad number leaves values short, and a surplus one shows in the word count: "BBX 8
  // 16 0 -4 9" yields four values but has six words.
  if (values.size() == count && words.size() == count + 1) return true;
  error = lines.where() + std::string(lines.keyword()) + " needs " + std::to_string(count) + " number" +
          (count == 1 ? "" : "s") + " from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" +
          filter::shown(lines.rest()) + "\"";
  return false;
}

// A property's string value, without its quotes (a quote in it doubled).
std::string unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::string(value);
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    text += value[i];
    // Skips the second quote of a pair, so "a""b" in the file becomes a"b. The loop stops before
    // the closing quote, which keeps value[i + 1] in range.
    if (value[i] == '"' && value[i + 1] == '"') ++i;
  }
  return text;
}

// Changes ASCII letters only, whatever the locale, so that "iso10646" compares equal to
// "ISO10646".
std::string upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The optionals tell a missing ascent or descent from one of 0. registry_given records that a
// registry was stated, even an empty one, and then the font's name is not consulted.
struct Properties {
  std::optional<long long> ascent, descent;
  std::string registry, encoding;
  bool registry_given = false;
};

// Starts after STARTPROPERTIES and consumes ENDPROPERTIES; properties not named here are skipped,
// and a repeated one takes its last value.
bool read_properties(Lines& lines, Properties& properties, std::string& error) {
  while (lines.next() && lines.keyword() != "ENDPROPERTIES") {
    const std::string_view name = lines.keyword();
    if (name == "FONT_ASCENT" || name == "FONT_DESCENT") {
      std::vector<long long> value;
      if (!numbers_of(lines, 1, -SIZE_MAX_BDF, SIZE_MAX_BDF, value, error)) return false;
      (name == "FONT_ASCENT" ? properties.ascent : properties.descent) = value[0];
    } else if (name == "CHARSET_REGISTRY") {
      properties.registry = upper(unquoted(lines.rest()));
      properties.registry_given = true;
    } else if (name == "CHARSET_ENCODING") {
      properties.encoding = upper(unquoted(lines.rest()));
    }
  }
  if (lines.keyword() == "ENDPROPERTIES") return true;
  error = "the properties have no ENDPROPERTIES";
  return false;
}

// The registry and encoding from the font's XLFD name, its last two fields.
void from_font_name(std::string_view name, Properties& properties) {
  const std::size_t last = name.rfind('-');
  // The test for 0 also keeps last - 1 below from wrapping round. A name ending in "-iso10646-1"
  // gives the registry ISO10646 and the encoding 1.
  if (last == std::string_view::npos || last == 0) return;
  const std::size_t before = name.rfind('-', last - 1);
  if (before == std::string_view::npos) return;
  properties.registry = upper(std::string(name.substr(before + 1, last - before - 1)));
  properties.encoding = upper(std::string(name.substr(last + 1)));
  properties.registry_given = true;
}

// What has been seen of one glyph so far. bitmap turns true at the BITMAP line, before any row is
// read; encoding and box must be set by then.
struct Glyph {
  std::string name;
  std::optional<long long> encoding, position;
  std::optional<std::vector<long long>> box;  // width, height, left, bottom
  bool bitmap = false;
  ReadGlyph read;
};

// The rows after BITMAP into the glyph's cell, where the box lets them.
bool read_bitmap(Lines& lines, int ascent, int descent, Glyph& glyph, std::string& error) {
  const auto& box = *glyph.box;
  const int width = static_cast<int>(box[0]), height = static_cast<int>(box[1]);
  const int left = static_cast<int>(box[2]), bottom = static_cast<int>(box[3]);
  // The box is measured from the baseline, with bottom counted upwards. With ascent 12 and descent
  // 4, a box 8 x 16 at 0,-4 just fits: its bottom is at -descent and its top at -4 + 16 = 12.
  const bool fits = left >= 0 && left + width <= CELL_WIDTH && bottom >= -descent && bottom + height <= ascent;
  // A box outside the cell does not fail the font: the misfit is noted and the rows are still
  // checked, but no pixel is stored. A box without area has no pixels to lose, so it gets no note.
  if (!fits && width > 0 && height > 0) {
    glyph.read.misfit = std::to_string(width) + "x" + std::to_string(height) + " pixels at " + std::to_string(left) +
                        "," + std::to_string(bottom) + " (its BBX)";
  }
  // Rows are padded to whole bytes, two digits each: a width of 8 takes 2 digits, a width of 9
  // takes 4.
  const std::size_t digits = static_cast<std::size_t>((width + 7) / 8 * 2);
  for (int i = 0; i < height; ++i) {
    // At the end of the text the next() after the loop fails as well, and the message there
    // reports it.
    if (!lines.next()) break;
    if (lines.keyword() == "ENDCHAR") {
      error = lines.where() + "glyph " + filter::shown(glyph.name) + " ends after " + std::to_string(i) +
              " rows, where its BBX has " + std::to_string(height);
      return false;
    }
    const std::vector<std::string_view>& words = lines.words();
    bool hex = words.size() == 1 && words[0].size() == digits;
    for (std::size_t k = 0; hex && k < digits; ++k) hex = hex_digit(words[0][k]) >= 0;
    if (!hex) {
      error = lines.where() + "row " + std::to_string(i + 1) + " of glyph " + filter::shown(glyph.name) + " is \"" +
              filter::shown(lines.keyword()) + "\", where " + std::to_string(digits) +
              " hex digits are expected for its BBX width of " + std::to_string(width);
      return false;
    }
    if (!fits) continue;
    // Turns baseline coordinates into a row from the top. With ascent 12, a box 8 high at bottom 0
    // starts at row 12 - 0 - 8 = 4 and ends at row 11, just above the baseline; fits keeps the
    // result within 0 to 15.
    const int row = ascent - bottom - height + i;
    for (int j = 0; j < width; ++j) {
      // Each digit holds four pixels, leftmost in its highest bit: pixel 5 is in digit 1, shifted
      // down by 3 - 1 = 2. Padding bits past the width are not looked at.
      if ((hex_digit(words[0][static_cast<std::size_t>(j / 4)]) >> (3 - j % 4) & 1) != 0) {
        glyph.read.cell[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> (left + j));
      }
    }
  }
  // ENDCHAR is consumed here, so the caller goes on at the next STARTCHAR or ENDFONT.
  if (lines.next() && lines.keyword() == "ENDCHAR") return true;
  error = lines.where() + "glyph " + filter::shown(glyph.name) + " does not end with ENDCHAR after the " +
          std::to_string(height) + " rows of its BBX";
  return false;
}

}  // namespace

bool read_bdf(std::string_view text, ReadFont& font, std::string& error) {
  font = {};
  Lines lines(text);
  // Any version that begins with "2." is accepted, not just 2.1.
  if (!lines.next() || lines.keyword() != "STARTFONT" || lines.words().size() != 2 ||
      lines.words()[1].substr(0, 2) != "2.") {
    error = "not a BDF font (it does not start with STARTFONT 2.1)";
    return false;
  }
  Properties properties;
  std::string font_name;
  std::optional<long long> declared;
  std::vector<long long> values;
  // Header lines other than these three are passed over. Properties count only if they come before
  // CHARS, which ends this loop.
  while (!declared && lines.next()) {
    if (lines.keyword() == "FONT") {
      font_name = std::string(lines.rest());
    } else if (lines.keyword() == "STARTPROPERTIES") {
      if (!read_properties(lines, properties, error)) return false;
    } else if (lines.keyword() == "CHARS") {
      if (!numbers_of(lines, 1, 0, 1 << 24, values, error)) return false;
      declared = values[0];
    }
  }
  if (!declared) {
    error = "the font has no CHARS";
    return false;
  }
  for (const auto& [name, value] : {std::pair{"FONT_ASCENT", properties.ascent}, {"FONT_DESCENT", properties.descent}}) {
    if (!value) {
      error = std::string("the font has no ") + name + " property, by which its glyphs are placed in the cell";
      return false;
    }
  }
  const long long ascent = *properties.ascent, descent = *properties.descent;
  // Past this test both values lie between 0 and 16, so the casts to int further down lose
  // nothing.
  if (ascent < 0 || descent < 0 || ascent + descent != CELL_HEIGHT) {
    error = "FONT_ASCENT " + std::to_string(ascent) + " and FONT_DESCENT " + std::to_string(descent) +
            " make cells " + std::to_string(ascent + descent) + " pixels high, where 16 are expected";
    return false;
  }
  // Done after the whole header is read, so the order of FONT and the properties does not matter.
  if (!properties.registry_given) from_font_name(font_name, properties);
  // ISO 8859-1 qualifies because its codes equal the first 256 of Unicode.
  const bool unicode =
      properties.registry == "ISO10646" || (properties.registry == "ISO8859" && properties.encoding == "1");
  // Another character set is no failure: by_character stays empty, with the reason kept here,
  // while glyphs and positions are still read.
  if (!unicode) {
    font.no_characters = properties.registry_given
                             ? "the font's CHARSET_REGISTRY is \"" + filter::shown(properties.registry) +
                                   "\", not ISO10646 (Unicode)"
                             : "the font names no CHARSET_REGISTRY";
  }
  // Held back until all glyphs are read, so that a position given by "ENCODING -1 n" wins even
  // when its glyph comes later.
  std::map<std::size_t, std::size_t> by_encoding;
  bool ended = false;
  while (lines.next()) {
    if (lines.keyword() == "ENDFONT") {
      ended = true;
      break;
    }
    if (lines.keyword() != "STARTCHAR") {
      error = lines.where() + "\"" + filter::shown(lines.keyword()) + "\" where STARTCHAR or ENDFONT is expected";
      return false;
    }
    Glyph glyph;
    glyph.name = std::string(lines.rest());
    const std::string named = "glyph " + filter::shown(glyph.name);
    // Lines with other keywords, such as DWIDTH, are skipped until BITMAP.
    while (!glyph.bitmap && lines.next()) {
      const std::string_view keyword = lines.keyword();
      if (keyword == "ENCODING") {
        const std::size_t count = lines.words().size() == 3 ? 2 : 1;
        if (!numbers_of(lines, count, -1, 1LL << 31, values, error)) return false;
        glyph.encoding = values[0];
        // The second number counts only after -1; in "ENCODING 65 3" it is checked but not used.
        if (count == 2 && values[0] == -1) glyph.position = values[1];
      } else if (keyword == "BBX") {
        if (!numbers_of(lines, 4, -SIZE_MAX_BDF, SIZE_MAX_BDF, values, error)) return false;
        if (values[0] < 0 || values[1] < 0) {
          error = lines.where() + named + " has a BBX of negative size";
          return false;
        }
        glyph.box = values;
      } else if (keyword == "BITMAP") {
        // read_bitmap dereferences the box and the code after it the encoding, so neither may be
        // missing from here on.
        if (!glyph.encoding || !glyph.box) {
          error = lines.where() + named + " has no " + (glyph.encoding ? "BBX" : "ENCODING") + " before its BITMAP";
          return false;
        }
        glyph.bitmap = true;
      } else if (keyword == "STARTCHAR" || keyword == "ENDCHAR" || keyword == "ENDFONT") {
        error = lines.where() + named + " has no BITMAP";
        return false;
      }
    }
    // The text ended inside this glyph; the missing ENDFONT is reported below.
    if (!glyph.bitmap) break;
    if (!read_bitmap(lines, static_cast<int>(ascent), static_cast<int>(descent), glyph, error)) return false;
    const std::size_t n = font.glyphs.size();
    glyph.read.name = glyph.name;
    font.glyphs.push_back(std::move(glyph.read));
    // emplace keeps the first glyph when a code or position repeats; later ones stay in the glyph
    // list only. A glyph with a bare -1 enters no map.
    if (*glyph.encoding >= 0) {
      // Codes past the last Unicode character are still accepted, but serve as positions only.
      if (unicode && *glyph.encoding <= UNICODE_LAST) font.by_character.emplace(static_cast<char32_t>(*glyph.encoding), n);
      by_encoding.emplace(static_cast<std::size_t>(*glyph.encoding), n);
    } else if (glyph.position && *glyph.position >= 0) {
      font.by_position.emplace(static_cast<std::size_t>(*glyph.position), n);
    }
  }
  if (!ended) {
    error = "the font ends without ENDFONT";
    return false;
  }
  // The list holds every glyph read, including misfits and repeated codes, so all of them count
  // towards CHARS.
  if (static_cast<long long>(font.glyphs.size()) != *declared) {
    error = "CHARS says " + std::to_string(*declared) + " glyphs, but the font holds " +
            std::to_string(font.glyphs.size());
    return false;
  }
  // ENCODING -1 n first: the position the font gives a glyph without a
  // code. Then the plain ENCODING, which is where FontForge saves such a
  // glyph, at its slot, also in a Unicode font.
  for (const auto& [position, glyph] : by_encoding) font.by_position.emplace(position, glyph);
  return true;
}

}  // namespace fonts
