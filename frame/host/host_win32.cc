// The real host on Windows, the heir of the console the tools were written
// for: its error numbers are the codes as they stand, its names ignore case,
// and a program gets its command tail as one text. Every system error
// becomes a frame code in one place, win32_error_code.
#include <windows.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "frame/host/host_win32.h"

#include "frame/codes.h"
#include "frame/host/command_tail.h"
#include "frame/host.h"
#include "frame/text.h"

namespace frame {
namespace {

// What the table holds for a write that found the medium full, and for a read
// that met the end of a pipe or of the input: no error, the transfer ends
// short.
constexpr std::uint16_t FULL_MEDIUM = NO_FAILURE;
constexpr std::uint16_t END_OF_INPUT = NO_FAILURE;

struct ErrorRow {
  DWORD error;
  std::uint16_t code;   // for every call but a transfer
  std::uint16_t read;   // for a read
  std::uint16_t write;  // for a write
};

constexpr std::uint16_t FAULT = device_failure(WRITE_FAULT);

// The numbers up to LAST_DOS_ERROR are those the original system reported
// itself, and they are the codes as they stand, but for the rows here.
constexpr DWORD LAST_DOS_ERROR = 88;
constexpr std::array<ErrorRow, 11> ERROR_TABLE{{
    // A full disk: a directory without room for the name, or a short write.
    {ERROR_HANDLE_DISK_FULL, ACCESS_DENIED, ACCESS_DENIED, FULL_MEDIUM},
    {ERROR_DISK_FULL, ACCESS_DENIED, ACCESS_DENIED, FULL_MEDIUM},
    {ERROR_NOT_ENOUGH_QUOTA, ACCESS_DENIED, ACCESS_DENIED, FULL_MEDIUM},
    // A pipe whose other end has gone: a writer finds no reader, a reader
    // the end of its input.
    {ERROR_BROKEN_PIPE, FAULT, END_OF_INPUT, FAULT},
    {ERROR_NO_DATA, FAULT, FAULT, FAULT},
    {ERROR_HANDLE_EOF, ERROR_HANDLE_EOF, END_OF_INPUT, ERROR_HANDLE_EOF},
    // A name the system cannot take cannot name a path that exists.
    {ERROR_INVALID_NAME, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ERROR_BAD_PATHNAME, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ERROR_FILENAME_EXCED_RANGE, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ERROR_DIRECTORY, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    // A handle with no position to move to (a pipe); the host asks the
    // system for every other handle.
    {ERROR_SEEK_ON_DEVICE, device_failure(SEEK_ERROR), device_failure(SEEK_ERROR), device_failure(SEEK_ERROR)},
}};
// Everything else the original system never reported.
constexpr std::uint16_t OTHER_ERROR = device_failure(GENERAL_FAILURE);

constexpr bool no_code_reads_as_success() {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.code % 256 == 0) return false;
    if (row.read % 256 == 0 && row.read != END_OF_INPUT) return false;
    if (row.write % 256 == 0 && row.write != FULL_MEDIUM) return false;
  }
  return OTHER_ERROR % 256 != 0 && LAST_DOS_ERROR < 256;
}
static_assert(no_code_reads_as_success());

// The code page of every text the frame holds: the console's, so that a name
// typed at the prompt, one given on the command line and the file functions
// agree on what each 8-bit character is.
UINT text_code_page() {
  const UINT console = GetConsoleCP();
  return console != 0 ? console : GetOEMCP();
}

// A name for the wide file functions; false when it cannot be one.
bool wide_name(std::string_view name, std::array<wchar_t, 2 * TEXT_MAX + 2>& out) {
  if (name.empty()) return false;
  const int length = MultiByteToWideChar(text_code_page(), 0, name.data(), static_cast<int>(name.size()), out.data(),
                                         static_cast<int>(out.size() - 1));
  if (length <= 0) return false;
  out[static_cast<std::size_t>(length)] = L'\0';
  return true;
}

// Held by the main thread except while it waits inside the system, so that
// the break handler, which runs on a thread of its own, ends the run only
// where the main thread could have met the break itself.
CRITICAL_SECTION frame_lock;
class Waiting {
 public:
  Waiting() { LeaveCriticalSection(&frame_lock); }
  ~Waiting() { EnterCriticalSection(&frame_lock); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

volatile LONG break_requested = 0;
HANDLE break_event = nullptr;
void (*on_break)() = nullptr;

void take_break() {
  if (on_break != nullptr && InterlockedExchange(&break_requested, 0) != 0) on_break();
}

// The command tail as the original system handed it over: everything after
// the program's name.
std::string_view command_tail(std::array<char, 4 * 32768>& buffer) {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') ++line;
    if (*line == L'"') ++line;
  } else {
    while (*line > L' ') ++line;
  }
  const std::size_t length = text_in_code_page(line, text_code_page(), buffer.data(), buffer.size());
  return std::string_view(buffer.data(), length);
}

// A transfer of size bytes in as many calls as the system needs, each a wait
// that the break handler may end: a zero count, or an error that the call's
// column reads as 0 (the end of the input, a full medium), ends it short.
// call(done, moved) moves what is left after done bytes.
template <typename Call>
Transfer whole(std::size_t size, Win32Call kind, Call call) {
  std::size_t done = 0;
  while (done < size) {
    DWORD moved = 0;
    BOOL ok;
    {
      Waiting waiting;
      ok = call(done, moved);
    }
    if (!ok) {
      const std::uint16_t code = win32_error_code(GetLastError(), kind);
      if (code == NO_FAILURE) break;
      return {code, done};
    }
    if (moved == 0) break;
    done += moved;
    take_break();
  }
  return {NO_FAILURE, done};
}

class Win32Host final : public Host {
 public:
  Win32Host() : argument_count_(split_command_tail(command_tail(tail_), arguments_)) {}

  std::size_t argument_count() override { return argument_count_; }
  std::string_view argument(std::size_t index) override { return arguments_[index]; }

  HandleKind look_at(Handle handle) override {
    const HANDLE h = system_handle(handle);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return {true, {}};
    const DWORD type = GetFileType(h);
    return {type == FILE_TYPE_CHAR || type == FILE_TYPE_UNKNOWN, type == FILE_TYPE_DISK ? identity_of(h) : FileIdentity{}};
  }

  Transfer read_console(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    const HANDLE h = system_handle(handle);
    DWORD mode = 0;
    const bool console = GetConsoleMode(h, &mode) != 0;
    DWORD got = 0;
    BOOL ok = TRUE;
    if (console) {
      // Read as typed and put into the code page here, exactly: the
      // console's own conversion would give a look-alike for a character
      // that the code page lacks. Read until a whole character is there.
      if (!typed_line_) typed_line_.emplace(text_code_page());
      while (typed_line_->empty()) {
        std::array<wchar_t, ConsoleLine::READ_UNITS> typed{};
        DWORD units = 0;
        {
          Waiting waiting;
          ok = ReadConsoleW(h, typed.data(), static_cast<DWORD>(typed.size()), &units, nullptr);
        }
        if (!ok || units == 0) break;
        typed_line_->take({typed.data(), units});
      }
      got = static_cast<DWORD>(typed_line_->give(static_cast<char*>(buffer), size));
    } else {
      Waiting waiting;
      ok = ReadFile(h, buffer, static_cast<DWORD>(size), &got, nullptr);
    }
    const DWORD error = ok ? 0 : GetLastError();
    // A console read that Ctrl-C cut short ends empty before the break
    // handler has run: wait for it rather than read it as the end of input.
    if (got == 0 && console) {
      {
        Waiting waiting;
        WaitForSingleObject(break_event, 250);
      }
      take_break();
    }
    if (!ok) return {win32_error_code(error, Win32Call::READ), 0};
    return {NO_FAILURE, got};
  }

  // A file gives the whole block in one request; a pipe may need more.
  Transfer read(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    const HANDLE h = system_handle(handle);
    char* bytes = static_cast<char*>(buffer);
    return whole(size, Win32Call::READ, [&](std::size_t done, DWORD& got) {
      return ReadFile(h, bytes + done, static_cast<DWORD>(size - done), &got, nullptr);
    });
  }

  Transfer write(Handle handle, const void* buffer, std::size_t size) override {
    take_break();
    const HANDLE h = system_handle(handle);
    const char* bytes = static_cast<const char*>(buffer);
    return whole(size, Win32Call::WRITE, [&](std::size_t done, DWORD& put) {
      return WriteFile(h, bytes + done, static_cast<DWORD>(size - done), &put, nullptr);
    });
  }

  void write_direct(std::string_view text) override {
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    whole(text.size(), Win32Call::WRITE, [&](std::size_t done, DWORD& put) {
      return WriteFile(h, text.data() + done, static_cast<DWORD>(text.size() - done), &put, nullptr);
    });
  }

  Opened open(std::string_view name, std::uint8_t access) override {
    take_break();
    const DWORD rights = access == 0 ? GENERIC_READ : access == 1 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
    return open_handle(name, rights, OPEN_EXISTING, {}, FILE_NOT_FOUND);
  }

  Opened create(std::string_view name, std::span<const FileIdentity> keep_apart) override {
    take_break();
    // Opened without emptying it: it may turn out to be the input under
    // another name, and then it must keep every byte.
    return open_handle(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, keep_apart, PATH_NOT_FOUND);
  }

  std::uint16_t seek(Handle handle, std::uint32_t offset) override {
    take_break();
    const HANDLE h = system_handle(handle);
    // A pipe has no position to move to, and the system does not always say
    // so; every other handle (a file, the null device) is asked.
    if (GetFileType(h) == FILE_TYPE_PIPE) return win32_error_code(ERROR_SEEK_ON_DEVICE);
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (!SetFilePointerEx(h, to, nullptr, FILE_BEGIN)) return win32_error_code(GetLastError());
    return NO_FAILURE;
  }

  std::uint16_t close(Handle handle) override {
    take_break();
    const HANDLE h = system_handle(handle);
    if (handle >= FIRST_FILE_HANDLE && handle < FIRST_FILE_HANDLE + static_cast<Handle>(files_.size())) {
      files_[static_cast<std::size_t>(handle - FIRST_FILE_HANDLE)] = nullptr;
    }
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return INVALID_HANDLE;
    if (CloseHandle(h)) return NO_FAILURE;
    return win32_error_code(GetLastError());
  }

  void* allocate(std::size_t size) override { return std::malloc(size); }

  void install_handlers(void (*break_handler)()) override {
    InitializeCriticalSection(&frame_lock);
    EnterCriticalSection(&frame_lock);
    break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    on_break = break_handler;
    InterlockedExchange(&break_requested, 0);
    SetConsoleCtrlHandler(console_break, TRUE);
    // The critical-error handler's work: a device that is not ready fails the
    // call at once with its code instead of asking the user.
    saved_error_mode_ = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  }

  // A Ctrl-C from here on gets the system's own handling; one that the
  // handler noted before, during the write-out or just after it, ends the
  // run here with the break's status.
  void restore_handlers() override {
    SetConsoleCtrlHandler(console_break, FALSE);
    take_break();
    on_break = nullptr;
    SetErrorMode(saved_error_mode_);
  }

  [[noreturn]] void terminate(std::uint8_t status) override { ExitProcess(status); }

 private:
  std::optional<ConsoleLine> typed_line_;

  // Handles 0 to 4 are the standard handles, as on the original system;
  // files get the numbers from 5.
  static constexpr Handle FIRST_FILE_HANDLE = 5;

  HANDLE system_handle(Handle handle) const {
    switch (handle) {
      case STANDARD_INPUT: return GetStdHandle(STD_INPUT_HANDLE);
      case STANDARD_OUTPUT: return GetStdHandle(STD_OUTPUT_HANDLE);
      case STANDARD_ERROR: return GetStdHandle(STD_ERROR_HANDLE);
      default: break;
    }
    const auto slot = static_cast<std::size_t>(handle - FIRST_FILE_HANDLE);
    return handle >= FIRST_FILE_HANDLE && slot < files_.size() ? files_[slot] : nullptr;
  }

  // The file's volume and index, both plus one so that neither is zero.
  static FileIdentity identity_of(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return {};
    return {info.dwVolumeSerialNumber + 1ull,
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow) + 1ull};
  }

  // The identity of the file a name reaches, by an open for its attributes
  // only, which no other handle's sharing refuses.
  static FileIdentity identity_of_name(const wchar_t* path) {
    const HANDLE h = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    const FileIdentity identity = GetFileType(h) == FILE_TYPE_DISK ? identity_of(h) : FileIdentity{};
    CloseHandle(h);
    return identity;
  }

  Opened open_handle(std::string_view name, DWORD rights, DWORD disposition, std::span<const FileIdentity> keep_apart,
                     std::uint16_t unnamed_code) {
    std::array<wchar_t, 2 * TEXT_MAX + 2> path{};
    if (!wide_name(name, path)) return {unnamed_code, -1};
    std::size_t slot = 0;
    while (slot < files_.size() && files_[slot] != nullptr) ++slot;
    if (slot == files_.size()) return {NO_HANDLE_FREE, -1};
    HANDLE h;
    {
      Waiting waiting;
      h = CreateFileW(path.data(), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Another handle that shares no writing (a caller's >> onto this very
      // file) refuses the open; which file the name reached still tells
      // whether the console text would land in it.
      if (error != ERROR_SHARING_VIOLATION) return {win32_error_code(error), -1};
      const FileIdentity reached = identity_of_name(path.data());
      for (const FileIdentity& other : keep_apart) {
        if (reached.known() && reached == other) return {SAME_INPUT_AND_OUTPUT, -1};
      }
      return {win32_error_code(error), -1, reached};
    }
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    const FileIdentity identity = disk ? identity_of(h) : FileIdentity{};
    for (const FileIdentity& other : keep_apart) {
      if (identity.known() && identity == other) {
        CloseHandle(h);
        return {SAME_INPUT_AND_OUTPUT, -1};
      }
    }
    LARGE_INTEGER size{};
    const bool emptying = disposition == OPEN_ALWAYS && disk && GetFileSizeEx(h, &size) && size.QuadPart != 0;
    if (emptying && !SetEndOfFile(h)) {
      const DWORD error = GetLastError();
      CloseHandle(h);
      return {win32_error_code(error), -1};
    }
    files_[slot] = h;
    return {NO_FAILURE, FIRST_FILE_HANDLE + static_cast<Handle>(slot), identity};
  }

  std::array<char, 4 * 32768> tail_{};
  std::array<std::string_view, 64> arguments_{};
  std::size_t argument_count_ = 0;
  std::array<HANDLE, 8> files_{};
  UINT saved_error_mode_ = 0;
};

}  // namespace

BOOL WINAPI console_break(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&break_requested, 1);
  SetEvent(break_event);
  EnterCriticalSection(&frame_lock);
  take_break();  // ends the process, unless the main thread already took the break
  LeaveCriticalSection(&frame_lock);
  return TRUE;
}

bool break_noted() { return InterlockedCompareExchange(&break_requested, 0, 0) != 0; }


std::size_t text_in_code_page(std::wstring_view wide, unsigned code_page, char* out, std::size_t size) {
  if (wide.empty()) return 0;
  // UTF-8 holds every character, and takes no flags.
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* unheld = code_page == CP_UTF8 ? nullptr : "?";
  const int length = WideCharToMultiByte(code_page, flags, wide.data(), static_cast<int>(wide.size()), out,
                                         static_cast<int>(size), unheld, nullptr);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void ConsoleLine::take(std::wstring_view units) {
  if (start_ == end_) start_ = end_ = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const wchar_t unit = units[i];
    if (held_ != 0) {
      const wchar_t pair[2] = {held_, unit};
      held_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        put({pair, 2});
        continue;
      }
      put({pair, 1});  // a lone high unit: the code page's '?' or nothing
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      held_ = unit;
    } else {
      put({&unit, 1});
    }
  }
}

void ConsoleLine::put(std::wstring_view character) {
  if (character[0] == L'\r' || character[0] == L'\n') {
    line_bytes_ = 0;
    cut_ = false;
  } else if (cut_) {
    return;
  }
  std::array<char, 8> converted{};
  const std::size_t length = text_in_code_page(character, code_page_, converted.data(), converted.size());
  if (line_bytes_ + length > TEXT_MAX) {
    cut_ = true;
    return;
  }
  if (end_ + length > bytes_.size()) return;  // cannot happen: a read is at most READ_UNITS
  for (std::size_t k = 0; k < length; ++k) bytes_[end_++] = converted[k];
  if (character[0] != L'\r' && character[0] != L'\n') line_bytes_ += length;
}

std::size_t ConsoleLine::give(char* out, std::size_t size) {
  std::size_t count = 0;
  while (count < size && start_ < end_) out[count++] = bytes_[start_++];
  return count;
}

std::uint16_t win32_error_code(unsigned long error, Win32Call call) {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.error != error) continue;
    switch (call) {
      case Win32Call::READ: return row.read;
      case Win32Call::WRITE: return row.write;
      case Win32Call::OTHER: return row.code;
    }
  }
  // The device errors, write protection to general failure, are the
  // critical-error numbers 0 to 12.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    return device_failure(static_cast<std::uint8_t>(error - ERROR_WRITE_PROTECT));
  }
  if (error >= 1 && error <= LAST_DOS_ERROR) return static_cast<std::uint16_t>(error);
  return OTHER_ERROR;
}

Host& win32_host() {
  static Win32Host instance;
  return instance;
}

}  // namespace frame
