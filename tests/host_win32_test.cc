// The Windows table, row by row, above all the rows that wine cannot
// produce: device errors, a full disk, sharing violations.
#include "frame/host/host_win32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/codes.h"

namespace {

TEST(Win32Errors, EveryErrorHasItsDocumentedCode) {
  constexpr std::uint16_t FULL = 0;
  constexpr std::uint16_t END = 0;
  struct Row {
    unsigned long error;
    std::uint16_t code, read, write;
  };
  const Row rows[] = {
      // The codes as they stand.
      {.error = ERROR_FILE_NOT_FOUND, .code = 2, .read = 2, .write = 2},
      {.error = ERROR_PATH_NOT_FOUND, .code = 3, .read = 3, .write = 3},
      {.error = ERROR_TOO_MANY_OPEN_FILES, .code = 4, .read = 4, .write = 4},
      {.error = ERROR_ACCESS_DENIED, .code = 5, .read = 5, .write = 5},
      {.error = ERROR_INVALID_HANDLE, .code = 6, .read = 6, .write = 6},
      // Numbers the original system reported too keep theirs.
      {.error = ERROR_SHARING_VIOLATION, .code = 32, .read = 32, .write = 32},
      {.error = ERROR_LOCK_VIOLATION, .code = 33, .read = 33, .write = 33},
      {.error = ERROR_FILE_EXISTS, .code = 80, .read = 80, .write = 80},
      // The device errors are the critical-error numbers 0 to 12.
      {.error = ERROR_WRITE_PROTECT, .code = 150, .read = 150, .write = 150},
      {.error = ERROR_BAD_UNIT, .code = 151, .read = 151, .write = 151},
      {.error = ERROR_NOT_READY, .code = 152, .read = 152, .write = 152},
      {.error = ERROR_CRC, .code = 154, .read = 154, .write = 154},
      {.error = ERROR_SEEK, .code = 156, .read = 156, .write = 156},
      {.error = ERROR_SECTOR_NOT_FOUND, .code = 158, .read = 158, .write = 158},
      {.error = ERROR_OUT_OF_PAPER, .code = 159, .read = 159, .write = 159},
      {.error = ERROR_WRITE_FAULT, .code = 160, .read = 160, .write = 160},
      {.error = ERROR_READ_FAULT, .code = 161, .read = 161, .write = 161},
      {.error = ERROR_GEN_FAILURE, .code = 162, .read = 162, .write = 162},
      // A full disk ends a write short; elsewhere it is a directory without room.
      {.error = ERROR_HANDLE_DISK_FULL, .code = 5, .read = 5, .write = FULL},
      {.error = ERROR_DISK_FULL, .code = 5, .read = 5, .write = FULL},
      {.error = ERROR_NOT_ENOUGH_QUOTA, .code = 5, .read = 5, .write = FULL},
      {.error = ERROR_BROKEN_PIPE, .code = 160, .read = END, .write = 160},
      {.error = ERROR_NO_DATA, .code = 160, .read = 160, .write = 160},
      {.error = ERROR_INVALID_NAME, .code = 3, .read = 3, .write = 3},
      {.error = ERROR_BAD_PATHNAME, .code = 3, .read = 3, .write = 3},
      {.error = ERROR_FILENAME_EXCED_RANGE, .code = 3, .read = 3, .write = 3},
      {.error = ERROR_DIRECTORY, .code = 3, .read = 3, .write = 3},
      // The end of a file as a read meets it; a pipe cannot be positioned.
      {.error = ERROR_HANDLE_EOF, .code = 38, .read = END, .write = 38},
      {.error = ERROR_SEEK_ON_DEVICE, .code = 156, .read = 156, .write = 156},
      // Everything the original system never reported.
      {.error = ERROR_IO_DEVICE, .code = 162, .read = 162, .write = 162},
      {.error = ERROR_OPERATION_ABORTED, .code = 162, .read = 162, .write = 162},
      {.error = 256, .code = 162, .read = 162, .write = 162},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(frame::win32_error_code(row.error), row.code) << row.error;
    EXPECT_EQ(frame::win32_error_code(row.error, frame::Win32Call::READ), row.read) << row.error;
    EXPECT_EQ(frame::win32_error_code(row.error, frame::Win32Call::WRITE), row.write) << row.error;
  }
}

// A name given or typed goes into the code page exactly or not at all: what
// the code page lacks becomes '?', which no file name holds, so the name is
// refused instead of opening a look-alike.
TEST(Win32Names, ACharacterTheCodePageLacksNeverBecomesALookAlike) {
  const struct {
    const wchar_t* wide;
    unsigned code_page;
    std::string bytes;
  } cases[] = {
      {L"caf\u00e9", 437, "caf\x82"},
      {L"\u017c\u00f3\u0142w", 437, "?\xa2?w"},  // not zólw
      {L"\u20ac", 437, "?"},
      {L"\u20ac", 1252, "\x80"},
      {L"\u017c", 65001, "\xc5\xbc"},
  };
  for (const auto& c : cases) {
    char out[16];
    const std::size_t length = frame::text_in_code_page(c.wide, c.code_page, out, sizeof out);
    EXPECT_EQ(std::string(out, length), c.bytes) << c.code_page;
  }
}

// What the frame reads of a typed line, 128 bytes a read, when the console
// gave it in these pieces of UTF-16 units.
std::string given(unsigned code_page, std::vector<std::wstring> reads) {
  frame::ConsoleLine line(code_page);
  std::string out;
  for (const std::wstring& units : reads) {
    line.take(units);
    char chunk[128];
    while (const std::size_t count = line.give(chunk, sizeof chunk)) out.append(chunk, count);
  }
  return out;
}

std::string repeated(const std::string& text, std::size_t times, const char* first = "") {
  std::string out = first;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Every character reaches the frame whole: 64 double-byte characters are
// 128 bytes and all kept; an emoji is a pair of units even when a read ends
// between them; a line longer than the frame's 255 bytes is cut at a
// character's edge, never inside one.
TEST(Win32Console, ATypedLineReachesTheFrameWholeInEveryCodePage) {
  const std::wstring hiragana(64, L'\u3042');  // 2 bytes each in code page 932
  const std::wstring emoji = L"\U0001F600";     // a pair of units; 4 bytes in UTF-8
  std::wstring a_and_21;
  a_and_21 += L'a';
  for (int i = 0; i < 21; ++i) a_and_21 += emoji;
  std::wstring hundred;
  for (int i = 0; i < 100; ++i) hundred += emoji;
  const struct {
    const char* why;
    unsigned code_page;
    std::vector<std::wstring> reads;
    std::string bytes;
  } cases[] = {
      {"64 double-byte characters", 932, {hiragana + L"\r\n"}, repeated("\x82\xa0", 64) + "\r\n"},
      {"200 double-byte characters, cut after 127", 932, {std::wstring(200, L'\u3042') + L"\r\n"},
       repeated("\x82\xa0", 127) + "\r\n"},
      {"a and 21 emoji in one read", 65001, {a_and_21 + L"\r\n"}, repeated("\xf0\x9f\x98\x80", 21, "a") + "\r\n"},
      {"a and 21 emoji, a read ending inside a pair", 65001, {a_and_21.substr(0, 42), a_and_21.substr(42) + L"\r\n"},
       repeated("\xf0\x9f\x98\x80", 21, "a") + "\r\n"},
      {"100 emoji, cut after 63", 65001, {hundred + L"\r\n"}, repeated("\xf0\x9f\x98\x80", 63) + "\r\n"},
      {"a character the code page lacks", 437, {L"\u017cw\r\n"}, "?w\r\n"},
      {"a cut line ends, the next is whole", 437, {std::wstring(300, L'x') + L"\r\nab\r\n"},
       std::string(255, 'x') + "\r\nab\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(given(c.code_page, c.reads), c.bytes) << c.why;
  }
}

}  // namespace
