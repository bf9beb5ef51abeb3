/*
 * Checks the values of font options and looks them up again in a tool's input. Each check returns
 * an empty string for a good value and a message otherwise. The lookups find a value by its
 * option's key, get a null pointer when the option was not given, and do not check again.
 */
#include "fonts/font_options.h"

namespace fonts {
namespace {

bool printable(char c) { return c > ' ' && c < 0x7F; }

// Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole name is kept. A dot in
// first place does not start an extension: "a/my font.bin" gives "my_font", but ".bin" stays.
std::string name_from_file(const std::string& file_name) {
  if (file_name.empty()) return "font";
  std::string name = file_name.substr(file_name.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) {
    if (!printable(c)) c = '_';
  }
  return name.empty() ? "font" : name;
}

}  // namespace

std::string check_code_page(std::string_view name) {
  if (name == NO_CODE_PAGE || find_code_page(name) != nullptr) return {};
  return "unknown code page " + filter::shown(name) + ": one of " + std::string(CODE_PAGE_NAMES) +
         ", or none (see --help)";
}

std::string check_copyright(std::string_view notice) {
  bool printable = !notice.empty() && notice.size() <= COPYRIGHT_MAX;
  for (const char c : notice) printable = printable && c >= ' ' && c < 0x7F;
  if (printable) return {};
  return "a copyright notice is 1 to " + std::to_string(COPYRIGHT_MAX) +
         " characters of printable ASCII, such as (c) 1993 Name (see --help)";
}

const std::string* copyright_of(const filter::Input& input) { return input.value(COPYRIGHT_OPTION.key); }

const CodePage* code_page_of(const filter::Input& input) {
  const std::string* given = input.value(CODE_PAGE_OPTION.key);
  // "none" passes check_code_page without being looked up, and here it yields the null pointer
  // that callers take as "by position".
  return find_code_page(given != nullptr ? *given : DEFAULT_CODE_PAGE);
}

std::string check_font_name(std::string_view name) {
  if (name.empty() || name.size() > FONT_NAME_MAX) {
    return "a font name is 1 to " + std::to_string(FONT_NAME_MAX) + " characters (see --help)";
  }
  for (const char c : name) {
    if (!printable(c)) return "a font name is printable ASCII without blanks (see --help)";
  }
  return {};
}

std::string font_name(const filter::Input& input) {
  const std::string* given = input.value(NAME_OPTION.key);
  return given != nullptr ? *given : name_from_file(input.file_name);
}

}  // namespace fonts
