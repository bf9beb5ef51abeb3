// What psftofont and bdftofont share: a font read back as its glyphs, each
// placed in the glyph table's 8 x 16 cell, with what leads to each (the
// characters the font names, the positions it gives), and the glyph table
// that a code page makes of them: position n takes the glyph of the code
// page's character at n, as the font tools write the table the other way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "filter/filter_tool.h"
#include "fontgrab/glyph_table.h"
#include "fonts/code_pages.h"

namespace fonts {

// A font file, or what its gzip stream expands to, is refused past this:
// Debian's largest console fonts are a few hundred kilobytes.
inline constexpr std::size_t FONT_FILE_MAX = std::size_t{64} << 20;

using GlyphCell = std::array<std::uint8_t, fontgrab::GLYPH_HEIGHT>;

struct ReadGlyph {
  std::string name;  // as a message names it: "uni2302", "glyph 127"
  GlyphCell cell{};  // its rows from the top, the leftmost pixel in the top bit
  // Why it does not fit the 8 x 16 cell ("9x16 at 0,-4"), or empty; said
  // only when the glyph is taken, since a font may hold wider glyphs for
  // characters that no code page has.
  std::string misfit = {};
};

struct ReadFont {
  std::vector<ReadGlyph> glyphs;
  // Each character the font names, to its first glyph that names it.
  std::map<char32_t, std::size_t> by_character;
  // Each position the font gives a glyph of its own (a PSF font's index, a
  // BDF font's ENCODING -1 n or its plain ENCODING), to that glyph.
  std::map<std::size_t, std::size_t> by_position;
  // Why the font names no characters ("it has no Unicode table"), or empty
  // when it names them.
  std::string no_characters = {};
};

// A filter::Read for a font file: its bytes as they stand, or as its gzip
// stream expands them; at most FONT_FILE_MAX either way.
bool read_font_file(std::FILE* in, std::vector<std::uint8_t>& bytes, std::string& error);

// A reader of one format: true with the font, or false with what is wrong
// and where.
using ReadFontBytes = bool (*)(std::span<const std::uint8_t> bytes, ReadFont& font, std::string& error);

// The glyph table of the font that read makes of the input's bytes, in the
// code page of -c (437 when none is given; -c none by position); a font that
// read refuses is refused with its reason, after the input's name.
filter::Output glyph_table_from(const filter::Input& input, ReadFontBytes read);

// The glyph table of the font in code page page (nullptr: -c none, by
// position), every message beginning with label: an error when a glyph
// taken does not fit the cell, a warning that names what the font lacks.
filter::Output glyph_table_of(const ReadFont& font, const CodePage* page, const std::string& label);

}  // namespace fonts
