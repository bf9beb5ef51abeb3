/*
 * Refuses a bad given name through error, but repairs one taken from a file, which never fails.
 */
#include "pbm/font_name.h"

namespace pbm {
namespace {

// Bytes from 0x80 up fail whether char is signed or not.
bool printable(char c) { return c > ' ' && c < 0x7F; }

std::string name_from_file(const std::string& file_name) {
  if (file_name.empty()) return "font";
  // With no slash, npos + 1 wraps to 0 and keeps everything.
  std::string name = file_name.substr(file_name.rfind('/') + 1);
  const std::size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".bin" stays whole, "a.b.bin" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& c : name) {
    if (!printable(c)) c = '_';
  }
  // Empty after a trailing slash, as in "dir/".
  return name.empty() ? "font" : name;
}

}  // namespace

std::string font_name(const Input& input, std::string& error) {
  if (!input.name_given) return name_from_file(input.file_name);
  if (input.name.empty() || input.name.size() > FONT_NAME_MAX) {
    error = "a font name is 1 to " + std::to_string(FONT_NAME_MAX) + " characters (see --help)";
    return {};
  }
  for (const char c : input.name) {
    if (!printable(c)) {
      error = "a font name is printable ASCII without blanks (see --help)";
      return {};
    }
  }
  return input.name;
}

}  // namespace pbm
