// The rule by which the Windows and DOS hosts split the command tail their
// system hands over: held here on every system the tests run on.
#include "frame/host/command_tail.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(std::string_view tail, std::size_t room = 64) {
  std::array<std::string_view, 64> arguments{};
  const std::size_t count = frame::split_command_tail(tail, std::span(arguments).first(room));
  return {arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(CommandTail, AnArgumentIsALongestRunOfCharactersAboveTheBlank) {
  const std::string dos_tail = " " + std::string(126, 'x');  // the longest a DOS tail can be
  const struct {
    const char* why;
    std::string tail;
    std::vector<std::string> arguments;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", "   \t ", {}},
      {"one, blanks around it", "  pic  ", {"pic"}},
      {"a tab separates", "a\tb", {"a", "b"}},
      {"a row of separators is one", "a \t\r\n b", {"a", "b"}},
      {"control characters separate", std::string("a\x01" "b\x1f" "c\0d", 7), {"a", "b", "c", "d"}},
      {"quotes are ordinary characters", "\"my pic\"", {"\"my", "pic\""}},
      {"apostrophes too", "'a b'", {"'a", "b'"}},
      {"codes above 127 are characters", "caf\x82 \xff", {"caf\x82", "\xff"}},
      {"a 127-character DOS tail", dos_tail, {std::string(126, 'x')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split(c.tail), c.arguments) << c.why;
  }
}

TEST(CommandTail, WordsBeyondTheRoomAreDropped) {
  EXPECT_EQ(split("a b c d", 2), (std::vector<std::string>{"a", "b"}));
  std::string many;
  for (int i = 0; i < 70; ++i) many += "w ";
  EXPECT_EQ(split(many).size(), 64u);
}

}  // namespace
