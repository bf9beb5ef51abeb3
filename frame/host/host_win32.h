// The Windows host, for the program's system_host and for the test builds
// that wrap it; and how it turns a system error number into a frame code,
// exposed so that a test can hold the table to its documented codes, above
// all the rows that no emulator produces.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame {

class Host;
Host& win32_host();

// The console's control handler, which install_handlers puts in place
// (BOOL WINAPI, as SetConsoleCtrlHandler takes it): a test build calls it as
// the console does, on a thread of its own.
int __stdcall console_break(unsigned long event);
// Whether the handler has noted a break that the run has not taken yet.
bool break_noted();

enum class Win32Call { READ, WRITE, OTHER };

// The code for error in call. For READ, 0 means the end of the input (a pipe
// whose writer has gone), for WRITE that the medium is full: the transfer
// ends short, with no error.
std::uint16_t win32_error_code(unsigned long error, Win32Call call = Win32Call::OTHER);

// A wide text in the code page, exactly: a character that the code page
// cannot hold becomes '?', which no file name may hold, never a look-alike
// ("best fit" would make ż a z and open another file). The length written,
// at most size; 0 when nothing could be converted.
std::size_t text_in_code_page(std::wstring_view wide, unsigned code_page, char* out, std::size_t size);

// A typed line on its way from the console, which gives UTF-16 units, to the
// frame, which takes bytes of the code page a read at a time. Each character
// goes whole: a pair of units is never parted (a high unit that ends one read
// waits for its pair), nor are the bytes of a double-byte or UTF-8
// character. A line longer than the frame keeps is cut at a character's
// edge: a character that would take it past TEXT_MAX bytes is dropped, and
// so is the rest of the line up to its end.
class ConsoleLine {
 public:
  // The most units one console read asks for.
  static constexpr std::size_t READ_UNITS = 512;

  explicit ConsoleLine(unsigned code_page) : code_page_(code_page) {}

  // Takes what one console read gave, at most READ_UNITS units.
  void take(std::wstring_view units);
  // Moves up to size bytes of what was taken; the count.
  std::size_t give(char* out, std::size_t size);
  bool empty() const { return start_ == end_; }

 private:
  void put(std::wstring_view character);

  unsigned code_page_;
  wchar_t held_ = 0;
  std::size_t line_bytes_ = 0;  // bytes of the current line given so far
  bool cut_ = false;            // the current line was cut: drop up to its end
  // A UTF-8 character takes at most 3 bytes a unit, and one held unit more.
  std::array<char, 3 * (READ_UNITS + 1)> bytes_{};
  std::size_t start_ = 0, end_ = 0;
};

}  // namespace frame
