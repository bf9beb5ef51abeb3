// The code page that gives a DOS font's 256 positions their characters, for
// the fonts written with a character map (PSF's Unicode table, BDF's
// encodings).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace fonts {

using CodePageTable = std::array<char32_t, 256>;

// A position without a character of its own: its glyph is written, but no
// character leads to it. U+FFFF is no character.
inline constexpr char32_t NO_CHARACTER = 0xFFFF;

struct CodePage {
  std::string_view name;  // as -c takes it: "437"
  const CodePageTable* characters;
  // Its bit in an OpenType font's OS/2 ulCodePageRange, which tells
  // applications which code page the font serves.
  unsigned sfnt_code_page_bit;
};

inline constexpr std::string_view DEFAULT_CODE_PAGE = "437";
// -c none: a font that is not text (tiles, symbols), written by position.
inline constexpr std::string_view NO_CODE_PAGE = "none";
inline constexpr std::string_view CODE_PAGE_NAMES = "437, 850, 852, 860, 863, 865, 866";

// The code page of that name, or nullptr when there is none.
const CodePage* find_code_page(std::string_view name);

// Whether the code page has character c at one of its positions.
bool holds(const CodePage& page, char32_t c);

// A character that text often writes in another form, which a font should
// draw with the same glyph: the same letter or sign under two code points
// (micro sign and Greek mu, Ohm sign and Omega), or the one glyph that DOS
// drew for both (sharp s as Greek beta, the pointers as triangles).
struct Equivalent {
  char32_t held;  // as a code page holds it
  char32_t other;
};
inline constexpr Equivalent EQUIVALENTS[] = {
    {0x00DF, 0x03B2},  // ß as β
    {0x00B5, 0x03BC},  // µ as μ
    {0x03BC, 0x00B5},
    {0x03A9, 0x2126},  // Ω as the Ohm sign
    {0x00C5, 0x212B},  // Å as the Angstrom sign
    {0x03A3, 0x2211},  // Σ as the summation sign
    {0x2219, 0x22C5},  // the bullet operator as the dot operator
    {0x25BA, 0x25B6},  // ► as ▶
    {0x25C4, 0x25C0},  // ◄ as ◀
};

}  // namespace fonts
