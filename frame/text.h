// The name string: up to TEXT_MAX eight-bit characters with their length, in
// a fixed block, so that no text operation ever obtains memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame {

inline constexpr std::size_t TEXT_MAX = 255;

class Text {
 public:
  constexpr Text() = default;
  // Longer sources are cut to their first TEXT_MAX characters.
  constexpr Text(std::string_view source) { append(source); }

  constexpr void append(std::string_view tail) {
    for (char c : tail) {
      if (!push_back(c)) return;
    }
  }
  // False, and nothing stored, when the text is already full.
  constexpr bool push_back(char c) {
    if (length_ == TEXT_MAX) return false;
    chars_[length_++] = c;
    return true;
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool full() const { return length_ == TEXT_MAX; }
  constexpr std::string_view view() const { return {chars_.data(), length_}; }
  constexpr operator std::string_view() const { return view(); }

  friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }

 private:
  std::size_t length_ = 0;
  std::array<char, TEXT_MAX> chars_{};
};

// a followed by b, cut to TEXT_MAX.
constexpr Text joined(std::string_view a, std::string_view b) {
  Text result(a);
  result.append(b);
  return result;
}

}  // namespace frame
