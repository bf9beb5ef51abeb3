// The host of the WebAssembly build, on the system interface WASI that a
// browser page's runtime (web/) or any other WASI runtime provides: POSIX's
// file calls without the POSIX host's breaks and waits. No keyboard break
// reaches a WASI program, and no other process shares its handles, so every
// call runs to its end; the errors mean what they mean on POSIX
// (posix_files.cc).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <span>

#include "frame/codes.h"
#include "frame/host.h"
#include "frame/host/posix_files.h"

namespace frame {
namespace {

// A call repeated while a signal interrupts it, as the POSIX host does.
template <typename SystemCall>
auto uninterrupted(SystemCall call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

// A transfer of size bytes in as many calls as the system needs: a short
// count goes on, a zero count ends it short (the end of the input, a full
// medium), and so does an error that the call's table reads as 0.
template <typename Call>
Transfer whole(PosixCall kind, std::size_t size, Call call) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = uninterrupted([&] { return call(done); });
    if (moved < 0) return {posix_error_code(errno, kind), done};
    if (moved == 0) break;
    done += static_cast<std::size_t>(moved);
  }
  return {NO_FAILURE, done};
}


class WasiHost final : public Host {
 public:
  WasiHost(int argc, char** argv) : command_line_(argc, argv) {}

  std::size_t argument_count() override { return command_line_.count(); }
  std::string_view argument(std::size_t index) override { return command_line_.at(index); }
  HandleKind look_at(Handle handle) override { return kind_of(handle); }

  Transfer read_console(Handle handle, void* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = uninterrupted([&] { return ::read(handle, buffer, size); });
      if (got >= 0) return {NO_FAILURE, static_cast<std::size_t>(got)};
      if (errno != EAGAIN && errno != EWOULDBLOCK) return {posix_error_code(errno, PosixCall::OTHER), 0};
      // A standard input that the runtime or whoever started the tool left
      // non-blocking: waited for, as a blocking one is, and as the POSIX
      // host waits.
      pollfd ready{handle, POLLIN, 0};
      if (uninterrupted([&] { return ::poll(&ready, 1, -1); }) < 0) return {posix_error_code(errno, PosixCall::OTHER), 0};
    }
  }

  Transfer read(Handle handle, void* buffer, std::size_t size) override {
    char* bytes = static_cast<char*>(buffer);
    return whole(PosixCall::OTHER, size, [&](std::size_t done) { return ::read(handle, bytes + done, size - done); });
  }

  Transfer write(Handle handle, const void* buffer, std::size_t size) override {
    const char* bytes = static_cast<const char*>(buffer);
    return whole(PosixCall::WRITE, size, [&](std::size_t done) { return ::write(handle, bytes + done, size - done); });
  }

  void write_direct(std::string_view text) override {
    whole(PosixCall::WRITE, text.size(),
          [&](std::size_t done) { return ::write(STANDARD_OUTPUT, text.data() + done, text.size() - done); });
  }

  Opened open(std::string_view name, std::uint8_t access) override {
    Path path{};
    if (!c_name(name, path)) return failed(posix_error_code(ENAMETOOLONG, PosixCall::OPEN, name));
    struct stat info{};
    if (::stat(path.data(), &info) != 0) {
      const int error = errno;
      if (error != ENOENT || !found_ignoring_case(path)) return failed(posix_error_code(error, PosixCall::OPEN, name));
    }
    // A folder is refused here, as POSIX refuses to open one for writing
    // (EISDIR): a runtime may open it and fail only later, another way.
    if (S_ISDIR(info.st_mode)) return failed(posix_error_code(EISDIR, PosixCall::OPEN, name));
    const int handle = uninterrupted([&] { return ::open(path.data(), open_flags(access)); });
    if (handle < 0) return failed(posix_error_code(errno, PosixCall::OPEN, name));
    if (::fstat(handle, &info) != 0) info = {};
    if (S_ISDIR(info.st_mode)) {
      ::close(handle);
      return failed(posix_error_code(EISDIR, PosixCall::OPEN, name));
    }
    return {NO_FAILURE, handle, identity_of(info)};
  }

  // As on POSIX: a new file exclusively; an existing one told apart from the
  // input on the file opened, and emptied only then.
  Opened create(std::string_view name, std::span<const FileIdentity> keep_apart) override {
    Path path{};
    if (!c_name(name, path)) return failed(posix_error_code(ENAMETOOLONG, PosixCall::CREATE, name));
    int handle = uninterrupted([&] { return ::open(path.data(), O_RDWR | O_CREAT | O_EXCL, 0666); });
    if (handle >= 0) return {NO_FAILURE, handle};
    if (errno != EEXIST) return failed(posix_error_code(errno, PosixCall::CREATE, name));
    handle = uninterrupted([&] { return ::open(path.data(), O_RDWR); });
    if (handle < 0) return failed(posix_error_code(errno, PosixCall::CREATE, name));
    struct stat info{};
    if (::fstat(handle, &info) != 0) info = {};
    if (is_one_to_keep_apart(identity_of(info), keep_apart)) {
      ::close(handle);
      return failed(SAME_INPUT_AND_OUTPUT);
    }
    if (S_ISREG(info.st_mode) && info.st_size != 0 && ::ftruncate(handle, 0) != 0) {
      const int error = errno;
      ::close(handle);
      return failed(posix_error_code(error, PosixCall::CREATE, name));
    }
    return {NO_FAILURE, handle, identity_of(info)};
  }

  std::uint16_t seek(Handle handle, std::uint32_t offset) override {
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return posix_error_code(errno, PosixCall::OTHER);
    return NO_FAILURE;
  }

  std::uint16_t close(Handle handle) override {
    if (::close(handle) == 0) return NO_FAILURE;
    return posix_error_code(errno, PosixCall::CLOSE);
  }

  void* allocate(std::size_t size) override { return std::malloc(size); }

  // No break reaches a WASI program, and it has no device to fail with a
  // question to the user.
  void install_handlers(void (*)()) override {}
  void restore_handlers() override {}

  [[noreturn]] void terminate(std::uint8_t status) override { std::exit(status); }

 private:
  CommandLine command_line_;
};

}  // namespace

Host& system_host(int argc, char** argv) {
  static WasiHost instance(argc, argv);
  return instance;
}

}  // namespace frame
