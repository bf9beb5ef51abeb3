// How the POSIX and WebAssembly hosts read an errno and reach a name: one
// table of what each error means to each kind of call.
#include "frame/host/posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "frame/codes.h"

namespace frame {
namespace {

struct ErrorRow {
  int error;
  std::uint16_t open;    // opening an existing file
  std::uint16_t create;  // creating or emptying a file
  std::uint16_t write;   // a transfer to a file; 0: the medium is full, a short count
  std::uint16_t close;   // releasing a handle, where a delayed write-back may fail
  std::uint16_t other;   // reading, positioning
};

constexpr std::uint16_t FULL_MEDIUM = NO_FAILURE;
constexpr std::uint16_t GENERAL = device_failure(GENERAL_FAILURE);
constexpr std::uint16_t PROTECTED = device_failure(WRITE_PROTECTED);
constexpr std::uint16_t NO_UNIT = device_failure(UNKNOWN_UNIT);
[[maybe_unused]] constexpr std::uint16_t NOT_READY = device_failure(DRIVE_NOT_READY);
constexpr std::uint16_t NO_SEEK = device_failure(SEEK_ERROR);
constexpr std::uint16_t FAULT = device_failure(WRITE_FAULT);

// No code may be a multiple of 256, or its exit status would read as success;
// the only zeros are a full medium on a write and an interrupted close.
constexpr ErrorRow ERROR_TABLE[] = {
    // open: PATH_NOT_FOUND instead when the name's directory is missing too.
    {ENOENT, FILE_NOT_FOUND, PATH_NOT_FOUND, FILE_NOT_FOUND, FILE_NOT_FOUND, FILE_NOT_FOUND},
    {ENOTDIR, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ENAMETOOLONG, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {ELOOP, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND, PATH_NOT_FOUND},
    {EMFILE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE},
    {ENFILE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE, NO_HANDLE_FREE},
    {EACCES, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED},
    {EPERM, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED},
    {EISDIR, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED},
    {ETXTBSY, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED},
    // Creating: no room for a directory entry. Closing: a file system that
    // writes back late (NFS, some FUSE ones) found the medium full only now,
    // so the file holds less than was written.
    {ENOSPC, ACCESS_DENIED, ACCESS_DENIED, FULL_MEDIUM, SHORT_WRITE, ACCESS_DENIED},
    {EDQUOT, ACCESS_DENIED, ACCESS_DENIED, FULL_MEDIUM, SHORT_WRITE, ACCESS_DENIED},
    // Writing past the file-size limit (ulimit -f) fills the medium as far as
    // this process may.
    {EFBIG, GENERAL, GENERAL, FULL_MEDIUM, GENERAL, GENERAL},
    {EBADF, INVALID_HANDLE, INVALID_HANDLE, INVALID_HANDLE, INVALID_HANDLE, INVALID_HANDLE},
    // An input on read-only media cannot be opened for writing, as a read-only
    // file cannot; only an output meets the write protection as such.
    {EROFS, ACCESS_DENIED, PROTECTED, PROTECTED, PROTECTED, PROTECTED},
    {ENXIO, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
    {ENODEV, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT, NO_UNIT},
#ifdef ENOTCAPABLE  // WASI's: a name outside the folders the runtime opened for the program is refused
    {ENOTCAPABLE, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED, ACCESS_DENIED},
#endif
#ifdef ENOMEDIUM  // Linux's; WASI has no such error
    {ENOMEDIUM, NOT_READY, NOT_READY, NOT_READY, NOT_READY, NOT_READY},
#endif
    {ESPIPE, NO_SEEK, NO_SEEK, NO_SEEK, NO_SEEK, NO_SEEK},
    {EPIPE, FAULT, FAULT, FAULT, FAULT, FAULT},
    // Reaches the table only from close: Linux has released the handle anyway,
    // and every other call is repeated.
    {EINTR, GENERAL, GENERAL, GENERAL, NO_FAILURE, GENERAL},
};
// EIO and everything not in the table.
constexpr std::uint16_t OTHER_ERROR = GENERAL;

constexpr bool no_code_reads_as_success() {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.open % 256 == 0 || row.create % 256 == 0 || row.other % 256 == 0) return false;
    if (row.write % 256 == 0 && row.write != FULL_MEDIUM) return false;
    if (row.close % 256 == 0 && row.error != EINTR) return false;
  }
  return OTHER_ERROR % 256 != 0;
}
static_assert(no_code_reads_as_success());

}  // namespace

bool c_name(std::string_view name, Path& out) {
  if (name.size() > TEXT_MAX) return false;
  name.copy(out.data(), name.size());
  out[name.size()] = '\0';
  return true;
}

namespace {

bool directory_of_exists(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return true;
  Path directory{};
  if (!c_name(name.substr(0, slash == 0 ? 1 : slash), directory)) return false;
  struct stat info{};
  return ::stat(directory.data(), &info) == 0 && S_ISDIR(info.st_mode);
}

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool found_ignoring_case(Path& path) {
  const std::string_view name(path.data());
  const std::size_t slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  Path directory{};
  if (slash == std::string_view::npos) {
    directory[0] = '.';
  } else {
    name.substr(0, slash == 0 ? 1 : slash).copy(directory.data(), slash == 0 ? 1 : slash);
  }
  DIR* folder = ::opendir(directory.data());
  if (folder == nullptr) return false;
  std::array<char, TEXT_MAX + 1> match{};
  int matches = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (equal_ignoring_ascii_case(entry->d_name, last) && ++matches == 1) {
      std::string_view(entry->d_name).copy(match.data(), last.size());
    }
  }
  ::closedir(folder);
  if (matches != 1) return false;
  std::string_view(match.data(), last.size()).copy(path.data() + (name.size() - last.size()), last.size());
  return true;
}

std::uint16_t posix_error_code(int error, PosixCall call, std::string_view name) {
  for (const ErrorRow& row : ERROR_TABLE) {
    if (row.error != error) continue;
    switch (call) {
      case PosixCall::OPEN:
        // The system gives ENOENT for a missing file and a missing directory alike.
        return error == ENOENT && !directory_of_exists(name) ? std::uint16_t{PATH_NOT_FOUND} : row.open;
      case PosixCall::CREATE: return row.create;
      case PosixCall::WRITE: return row.write;
      case PosixCall::CLOSE: return row.close;
      case PosixCall::OTHER: return row.other;
    }
  }
  return OTHER_ERROR;
}

FileIdentity identity_of(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool is_one_to_keep_apart(const FileIdentity& file, std::span<const FileIdentity> keep_apart) {
  for (const FileIdentity& other : keep_apart) {
    if (file == other) return true;
  }
  return false;
}

int open_flags(std::uint8_t access) { return access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR; }

HandleKind kind_of(Handle handle) {
  struct stat info{};
  if (::fstat(handle, &info) != 0) return {true, {}};
  return {S_ISCHR(info.st_mode), S_ISREG(info.st_mode) ? identity_of(info) : FileIdentity{}};
}

}  // namespace frame
