// The real host: POSIX calls, with every errno turned into a frame code in one
// place (translate).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "frame/failure.h"
#include "frame/host.h"
#include "frame/text.h"

namespace frame {
namespace {

struct ErrorRow {
  int error;
  std::uint16_t code;         // for opening, positioning, transfers and closing
  std::uint16_t create_code;  // for creating a file
};

// No entry may be a multiple of 256: its exit status would read as success.
constexpr std::array<ErrorRow, 19> ERROR_TABLE{{
    {ENOENT, FILE_NOT_FOUND, PATH_NOT_FOUND},  // open: PATH_NOT_FOUND when a directory is missing
    {ENOTDIR, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ENAMETOOLONG, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ELOOP, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {EMFILE, NO_HANDLE_FREE, NO_HANDLE_FREE},
    {ENFILE, NO_HANDLE_FREE, NO_HANDLE_FREE},
    {EACCES, ACCESS_DENIED, ACCESS_DENIED},
    {EPERM, ACCESS_DENIED, ACCESS_DENIED},
    {EISDIR, ACCESS_DENIED, ACCESS_DENIED},
    {ETXTBSY, ACCESS_DENIED, ACCESS_DENIED},
    {ENOSPC, ACCESS_DENIED, ACCESS_DENIED},  // no room for a directory entry
    {EDQUOT, ACCESS_DENIED, ACCESS_DENIED},
    {EBADF, INVALID_HANDLE, INVALID_HANDLE},
    {EROFS, device_failure(WRITE_PROTECTED), device_failure(WRITE_PROTECTED)},
    {ENXIO, device_failure(UNKNOWN_UNIT), device_failure(UNKNOWN_UNIT)},
    {ENODEV, device_failure(UNKNOWN_UNIT), device_failure(UNKNOWN_UNIT)},
    {ENOMEDIUM, device_failure(DRIVE_NOT_READY), device_failure(DRIVE_NOT_READY)},
    {ESPIPE, device_failure(SEEK_ERROR), device_failure(SEEK_ERROR)},
    {EPIPE, device_failure(WRITE_FAULT), device_failure(WRITE_FAULT)},
}};
// EIO and everything not in the table.
constexpr std::uint16_t OTHER_ERROR = device_failure(GENERAL_FAILURE);

constexpr bool no_code_reads_as_success() {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.code % 256 == 0 || row.create_code % 256 == 0) return false;
  }
  return OTHER_ERROR % 256 != 0;
}
static_assert(no_code_reads_as_success());

enum class Operation { OTHER, CREATE };

std::uint16_t translate(int error, Operation operation = Operation::OTHER) {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.error == error) return operation == Operation::CREATE ? row.create_code : row.code;
  }
  return OTHER_ERROR;
}

volatile sig_atomic_t break_requested = 0;

extern "C" void note_break(int) { break_requested = 1; }

// A name as the system takes it. False for one that it would read as another
// name: an embedded NUL would cut it short.
bool c_name(std::string_view name, std::array<char, TEXT_MAX + 1>& out) {
  if (name.size() > TEXT_MAX || name.find('\0') != std::string_view::npos) return false;
  name.copy(out.data(), name.size());
  out[name.size()] = '\0';
  return true;
}

bool directory_of_exists(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return true;
  std::array<char, TEXT_MAX + 1> directory{};
  if (!c_name(name.substr(0, slash == 0 ? 1 : slash), directory)) return false;
  struct stat info{};
  return ::stat(directory.data(), &info) == 0 && S_ISDIR(info.st_mode);
}

class PosixHost final : public Host {
 public:
  PosixHost(int argc, char** argv) : argc_(argc), argv_(argv) {}

  std::size_t argument_count() override { return argc_ > 1 ? static_cast<std::size_t>(argc_ - 1) : 0; }
  std::string_view argument(std::size_t index) override { return argv_[index + 1]; }

  bool is_character_device(Handle handle) override {
    struct stat info{};
    return ::fstat(handle, &info) != 0 || S_ISCHR(info.st_mode);
  }

  Transfer read_console(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    // A terminal ends a typed line with a lone line feed; the reader wants a
    // carriage return first, as a console delivers it, or it would wait for
    // another line to see what follows the carriage return. Reading half the
    // room leaves space for the inserted bytes.
    const bool terminal = is_terminal(handle);
    const std::size_t ask = terminal ? size / 2 : size;
    char* bytes = static_cast<char*>(buffer);
    for (;;) {
      const ssize_t got = ::read(handle, bytes, ask);
      if (got >= 0) {
        return {NO_FAILURE, terminal ? carriage_returns_added(bytes, static_cast<std::size_t>(got))
                                     : static_cast<std::size_t>(got)};
      }
      if (errno != EINTR) return {translate(errno), 0};
      take_break();
    }
  }

  Transfer read(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    char* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(handle, bytes + done, size - done);
      if (got > 0) {
        done += static_cast<std::size_t>(got);
      } else if (got == 0) {
        break;
      } else if (errno == EINTR) {
        take_break();
      } else {
        return {translate(errno), done};
      }
    }
    return {NO_FAILURE, done};
  }

  Transfer write(Handle handle, const void* buffer, std::size_t size) override {
    take_break();
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t put = ::write(handle, bytes + done, size - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else if (put == 0 || errno == ENOSPC || errno == EDQUOT) {
        break;  // a full medium is a short count, not an error
      } else if (errno == EINTR) {
        take_break();
      } else {
        return {translate(errno), done};
      }
    }
    return {NO_FAILURE, done};
  }

  void write_direct(std::string_view text) override {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t put = ::write(STANDARD_OUTPUT, text.data() + done, text.size() - done);
      if (put > 0) {
        done += static_cast<std::size_t>(put);
      } else if (put == 0 || errno != EINTR) {
        return;
      }
    }
  }

  Opened open_existing(std::string_view name, std::uint8_t access) override {
    take_break();
    std::array<char, TEXT_MAX + 1> path{};
    if (!c_name(name, path)) return {FILE_NOT_FOUND, -1};
    const int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    const Opened opened = open_retrying(path.data(), flags | O_CLOEXEC, Operation::OTHER);
    if (opened.code == FILE_NOT_FOUND && !directory_of_exists(name)) return {PATH_NOT_FOUND, -1};
    return opened;
  }

  Opened create(std::string_view name) override {
    take_break();
    std::array<char, TEXT_MAX + 1> path{};
    if (!c_name(name, path)) return {PATH_NOT_FOUND, -1};
    return open_retrying(path.data(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, Operation::CREATE);
  }

  std::uint16_t seek(Handle handle, std::uint32_t offset) override {
    take_break();
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return translate(errno);
    return NO_FAILURE;
  }

  std::uint16_t close(Handle handle) override {
    take_break();
    // Linux releases the handle even when close is interrupted, so no retry.
    if (::close(handle) != 0 && errno != EINTR) return translate(errno);
    return NO_FAILURE;
  }

  void* allocate(std::size_t size) override { return std::malloc(size); }

  void install_handlers(void (*on_break)()) override {
    on_break_ = on_break;
    break_requested = 0;
    struct sigaction action{};
    action.sa_handler = note_break;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read must return to notice the break
    ::sigaction(SIGINT, &action, &saved_interrupt_);
    // A write to a closed pipe must fail with a code, not end the process unreported.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &saved_pipe_);
  }

  void restore_handlers() override {
    on_break_ = nullptr;
    ::sigaction(SIGINT, &saved_interrupt_, nullptr);
    ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
  }

  [[noreturn]] void terminate(std::uint8_t status) override { std::exit(status); }

 private:
  void take_break() {
    if (break_requested && on_break_ != nullptr) {
      break_requested = 0;
      on_break_();
    }
  }

  bool is_terminal(Handle handle) {
    if (terminal_input_ < 0) terminal_input_ = ::isatty(handle) ? 1 : 0;
    return terminal_input_ == 1;
  }

  // Turns every lone line feed into a carriage return and a line feed, in place.
  static std::size_t carriage_returns_added(char* bytes, std::size_t count) {
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < count; ++i) feeds += bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
    std::size_t to = count + feeds;
    for (std::size_t from = count; from-- > 0;) {
      bytes[--to] = bytes[from];
      if (bytes[from] == '\n' && (from == 0 || bytes[from - 1] != '\r')) bytes[--to] = '\r';
    }
    return count + feeds;
  }

  Opened open_retrying(const char* path, int flags, Operation operation) {
    for (;;) {
      const int handle = ::open(path, flags, 0666);
      if (handle >= 0) return {NO_FAILURE, handle};
      if (errno != EINTR) return {translate(errno, operation), -1};
      take_break();
    }
  }

  int argc_;
  char** argv_;
  int terminal_input_ = -1;
  void (*on_break_)() = nullptr;
  struct sigaction saved_interrupt_{};
  struct sigaction saved_pipe_{};
};

Host* current = nullptr;

}  // namespace

Host& host() { return *current; }
void use_host(Host& replacement) { current = &replacement; }

Host& posix_host(int argc, char** argv) {
  static PosixHost instance(argc, argv);
  return instance;
}

}  // namespace frame
