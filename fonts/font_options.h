// The options that the font tools add to the filters' own: the code page of
// the glyph table's positions (-c) and the font's name (-n), with the rules
// for each, written once for every tool.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "filter/filter_tool.h"
#include "fonts/code_pages.h"

namespace fonts {

// X allows 255 characters for a whole font name; the name is one field of
// it, beside about 50 characters of the others.
inline constexpr std::size_t FONT_NAME_MAX = 200;

// The message for a code page that is not one, or empty.
std::string check_code_page(std::string_view name);

// The message for a copyright notice that cannot be one, or empty.
std::string check_copyright(std::string_view notice);

inline constexpr std::size_t COPYRIGHT_MAX = 1000;

inline constexpr filter::ToolOption CODE_PAGE_OPTION{'c', "codepage", "a code page", check_code_page};
// The message for a font name that cannot be one, or empty.
std::string check_font_name(std::string_view name);

inline constexpr filter::ToolOption NAME_OPTION{'n', "name", "a font name", check_font_name};
inline constexpr filter::ToolOption COPYRIGHT_OPTION{filter::LONG_ONLY, "copyright", "a copyright notice",
                                                      check_copyright};
// --nine: cells 9 pixels wide, as a VGA drew them (glyph_cells.h).
inline constexpr filter::ToolOption NINE_OPTION{filter::LONG_ONLY + 2, "nine", "", nullptr, false};
// The console font has no name and carries no notice.
inline constexpr std::array<filter::ToolOption, 2> CONSOLE_FONT_OPTIONS{CODE_PAGE_OPTION, NINE_OPTION};
inline constexpr std::array<filter::ToolOption, 4> NAMED_FONT_OPTIONS{CODE_PAGE_OPTION, NAME_OPTION,
                                                                       COPYRIGHT_OPTION, NINE_OPTION};

// The font readers take a code page alone.
inline constexpr std::array<filter::ToolOption, 1> FONT_READER_OPTIONS{CODE_PAGE_OPTION};

// The code page given with -c, 437 when none was; nullptr for -c none.
const CodePage* code_page_of(const filter::Input& input);

// The copyright notice given (printable ASCII), or nullptr.
const std::string* copyright_of(const filter::Input& input);

// The name given with -n (1 to FONT_NAME_MAX characters of printable ASCII
// without blanks, as check_font_name holds it before the input is read), or
// else the last part of the file's name without its extension, anything not
// printable made '_' ("font" for standard input).
std::string font_name(const filter::Input& input);

}  // namespace fonts
