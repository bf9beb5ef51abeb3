#include "filter/filter_tool.h"

#include <gtest/gtest.h>

namespace {

// What a message shows of the bytes it repeats: nothing that can act on a
// terminal or start a line, and every character of UTF-8 text as it stands.
TEST(Shown, ControlsAndBytesThatAreNotUtf8AreEscapedTheRestStands) {
  struct {
    std::string bytes, shown;
  } cases[] = {
      {"pic.srf", "pic.srf"},
      {"my pic (1).srf", "my pic (1).srf"},
      {"a\\b", "a\\b"},
      {"\x1b]0;owned\a\x1b[2J\rfake: ok\nz", "\\x1b]0;owned\\x07\\x1b[2J\\x0dfake: ok\\x0az"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\x1f\x7f", "\\x09\\x1f\\x7f"},
      {"caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x96\x91 \xf0\x9f\x98\x80"},
      // C1 controls in UTF-8: U+009B is a CSI to some terminals; U+00A0 is text.
      {"\xc2\x9b\x32J \xc2\x85 \xc2\xa0", "\\xc2\\x9b2J \\xc2\\x85 \xc2\xa0"},
      // Not UTF-8: a lone byte of another code page, a stray continuation
      // byte, an overlong form, a surrogate, past U+10FFFF, cut short.
      {"caf\xe9", "caf\\xe9"},
      {"\x80x", "\\x80x"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"\xe2\x96", "\\xe2\\x96"},
      // A bad third or fourth byte ends the sequence there: the control it
      // is never passes as part of a character.
      {"\xe2\x96\x1b[2J", "\\xe2\\x96\\x1b[2J"},
      {"\xf0\x9f\x1b[2J", "\\xf0\\x9f\\x1b[2J"},
      {"\xf0\x9f\x98\x1b[2J", "\\xf0\\x9f\\x98\\x1b[2J"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filter::shown(c.bytes), c.shown) << c.shown;
  }
}

}  // namespace
