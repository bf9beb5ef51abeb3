// The real host on POSIX systems. Every errno becomes a frame code in one
// place, posix_error_code (posix_files.cc), which owns every decision about
// what an error means; the calls themselves only pass errno on.
#include "frame/host/host_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "frame/codes.h"
#include "frame/host.h"
#include "frame/text.h"

volatile sig_atomic_t frame_break_requested = 0;

namespace frame {
namespace {

// Breaks. The handler only notes a break, and leaves the wait that the run
// stands in, if any, by a jump to the point that wait set up; the break is
// then taken on the main stack (take_break), where the frame's state is
// consistent, and on_break ends the run there, once.
//
// Why not SIGINT blocked outside one masked ppoll, as an event loop does it:
// the run waits in calls that no poll can stand for. Opening a FIFO waits for
// its peer, and a read or write on a handle shared with other processes may
// wait after poll said ready (another process took the bytes or the room);
// such a handle cannot be made non-blocking without changing it for them too.
// Every such call is async-signal-safe, so leaving it by a jump is sound.
//
// A write is left only when its output takes no bytes (a reader that never
// reads): text on its way is not dropped because a break came, and the break
// is taken when the write is done.
//
// What the design rests on:
// - The tools run one thread. The C library's wrappers of the calls that
//   wait are then bare system calls that hold no lock, so a jump out of one
//   leaves nothing half done; a second thread could hold the allocator's or
//   the library's locks across the jump.
// - poll's POLLOUT promises room for PIPE_BUF bytes (a free slot of a pipe),
//   and no more: each write call moves at most that much (MOST_PER_WRITE),
//   so one that poll found room for goes through without waiting. Every
//   block the tools write (the console's text, a bitmap, a glyph table) fits
//   one such call.
// Set only by a jump, which leaves SIGINT blocked as the handler had it.
volatile sig_atomic_t break_blocked = 0;
// Set once restore_handlers begins, before its last look at the flag: from
// then on the handler ends the process at once with the break's status.
volatile sig_atomic_t run_over = 0;
volatile sig_atomic_t wait_handle = -1;
volatile sig_atomic_t wait_is_write = 0;
std::atomic<sigjmp_buf*> wait_point{nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free, "shared with the SIGINT handler");
void (*on_break)() = nullptr;  // never read by the handler

constexpr std::size_t MOST_PER_WRITE = PIPE_BUF;

// Whether a write to handle would move bytes now, or fail at once.
bool takes_bytes(int handle) {
  pollfd room{handle, POLLOUT, 0};
  return ::poll(&room, 1, 0) > 0;
}

bool break_leaves(int handle, bool write) { return frame_break_requested && (!write || !takes_bytes(handle)); }

// Ends the run for a noted break; on_break never returns. Once the frame has
// restored the handlers the run is already ending, and ends with the break's
// status at once.
[[noreturn]] void end_for_break() {
  frame_break_requested = 0;
  if (break_blocked) {
    // A stalled write-out in the end sequence must meet the next break.
    break_blocked = 0;
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  }
  if (on_break != nullptr) on_break();
  std::exit(BREAK_REQUEST & 0xFF);
}

void take_break() {
  if (frame_break_requested) end_for_break();
}

extern "C" void note_break(int) {
  if (run_over) ::_exit(BREAK_REQUEST & 0xFF);
  const int saved_errno = errno;
  frame_break_requested = 1;
  sigjmp_buf* point = wait_point.load(std::memory_order_relaxed);
  if (point != nullptr && break_leaves(wait_handle, wait_is_write)) {
    wait_point.store(nullptr, std::memory_order_relaxed);
    siglongjmp(*point, 1);
  }
  errno = saved_errno;
}

enum class Wait { FOR_DATA_OR_PEER, FOR_ROOM };

// One system call that may wait, left for a break. The jump point is armed
// before the last look at the flag: a break before the look is seen by it, one
// after it jumps, so none is noted and then waited past.
template <typename SystemCall>
auto waited_once(int handle, Wait wait, SystemCall call) -> decltype(call()) {
  sigjmp_buf point;
  if (sigsetjmp(point, 0) != 0) {
    break_blocked = 1;
    end_for_break();
  }
  wait_handle = handle;
  wait_is_write = wait == Wait::FOR_ROOM;
  wait_point.store(&point, std::memory_order_relaxed);
  // The compiler keeps the stores above before the look; the handler runs on
  // this thread, so no fence for other processors is needed.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (break_leaves(handle, wait == Wait::FOR_ROOM)) {
    wait_point.store(nullptr, std::memory_order_relaxed);
    end_for_break();
  }
  const auto result = call();
  std::atomic_signal_fence(std::memory_order_seq_cst);
  wait_point.store(nullptr, std::memory_order_relaxed);
  return result;
}

// The same, repeated when another signal (or a break during a write that
// goes on) interrupted the call.
template <typename SystemCall>
auto waited(int handle, Wait wait, SystemCall call) {
  for (;;) {
    const auto result = waited_once(handle, wait, call);
    if (result >= 0 || errno != EINTR) return result;
  }
}

// Calls on a name, not on a handle: a break leaves them at once.
template <typename SystemCall>
auto waited(SystemCall call) {
  return waited(-1, Wait::FOR_DATA_OR_PEER, call);
}

// A handle that the process shares with others, one of which made it
// non-blocking, answers "not ready" instead of waiting: wait here then, in a
// wait that a break ends like any other. False for any other error.
bool ready_again(int handle, short events) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{handle, events, 0};
  const Wait wait = events == POLLOUT ? Wait::FOR_ROOM : Wait::FOR_DATA_OR_PEER;
  return waited(handle, wait, [&] { return ::poll(&ready, 1, -1); }) >= 0;
}

// A transfer of size bytes in as many calls as the system needs: a short
// count goes on, a zero count ends it short (the end of the input, a full
// medium), and so does an error that the call's table reads as 0 (a full
// medium on a write). call(done) moves what is left after done bytes.
template <typename Call>
Transfer whole(int handle, short events, PosixCall kind, std::size_t size, Call call) {
  const Wait wait = events == POLLOUT ? Wait::FOR_ROOM : Wait::FOR_DATA_OR_PEER;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t moved = waited(handle, wait, [&] { return call(done); });
    if (moved < 0) {
      if (ready_again(handle, events)) continue;
      return {posix_error_code(errno, kind), done};
    }
    if (moved == 0) break;
    done += static_cast<std::size_t>(moved);
  }
  return {NO_FAILURE, done};
}

int access_mode(std::uint8_t access) { return access == 0 ? R_OK : access == 1 ? W_OK : R_OK | W_OK; }

class PosixHost final : public Host {
 public:
  PosixHost(int argc, char** argv) : command_line_(argc, argv) {}

  std::size_t argument_count() override { return command_line_.count(); }
  std::string_view argument(std::size_t index) override { return command_line_.at(index); }
  HandleKind look_at(Handle handle) override { return kind_of(handle); }

  Transfer read_console(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    // A terminal ends a typed line with a lone line feed; the reader wants a
    // carriage return first, as a console delivers it, or it would wait for
    // another line to see what follows the carriage return. Reading half the
    // room leaves space for the inserted bytes.
    const bool terminal = is_terminal(handle);
    char* bytes = static_cast<char*>(buffer);
    ssize_t got;
    while ((got = waited(handle, Wait::FOR_DATA_OR_PEER,
                         [&] { return ::read(handle, bytes, terminal ? size / 2 : size); })) < 0) {
      if (!ready_again(handle, POLLIN)) return {posix_error_code(errno, PosixCall::OTHER), 0};
    }
    const auto count = static_cast<std::size_t>(got);
    return {NO_FAILURE, terminal ? carriage_returns_added(bytes, count) : count};
  }

  Transfer read(Handle handle, void* buffer, std::size_t size) override {
    take_break();
    char* bytes = static_cast<char*>(buffer);
    return whole(handle, POLLIN, PosixCall::OTHER, size, [&](std::size_t done) {
      return ::read(handle, bytes + done, size - done);
    });
  }

  // No look at a break first: a write is left only when its output takes no
  // bytes (waited_once), and a break noted before it is taken after it.
  Transfer write(Handle handle, const void* buffer, std::size_t size) override {
    const char* bytes = static_cast<const char*>(buffer);
    return whole(handle, POLLOUT, PosixCall::WRITE, size, [&](std::size_t done) {
      return ::write(handle, bytes + done, std::min(size - done, MOST_PER_WRITE));
    });
  }

  void write_direct(std::string_view text) override {
    whole(STANDARD_OUTPUT, POLLOUT, PosixCall::WRITE, text.size(), [&](std::size_t done) {
      return ::write(STANDARD_OUTPUT, text.data() + done, std::min(text.size() - done, MOST_PER_WRITE));
    });
  }

  Opened open(std::string_view name, std::uint8_t access) override {
    take_break();
    Path path{};
    if (!c_name(name, path)) return failed(posix_error_code(ENAMETOOLONG, PosixCall::OPEN, name));
    struct stat info{};
    if (waited([&] { return ::stat(path.data(), &info); }) != 0) {
      const int error = errno;
      if (error != ENOENT || !found_ignoring_case(path) || waited([&] { return ::stat(path.data(), &info); }) != 0) {
        return failed(posix_error_code(error, PosixCall::OPEN, name));
      }
    }
    int flags = open_flags(access);
    if (S_ISFIFO(info.st_mode)) {
      // Held open for writing as well, a FIFO would count this process as its
      // writer and never end. The access asked for still decides.
      if (::faccessat(AT_FDCWD, path.data(), access_mode(access), AT_EACCESS) != 0) {
        return failed(posix_error_code(errno, PosixCall::OPEN, name));
      }
      if (access == 2) flags = O_RDONLY;
    }
    const int handle = waited([&] { return ::open(path.data(), flags | O_CLOEXEC); });
    if (handle < 0) return failed(posix_error_code(errno, PosixCall::OPEN, name));
    // The identity of what was opened, not of what the name reached a moment
    // before: another process may have renamed a file over it in between.
    if (::fstat(handle, &info) != 0) info = {};
    return {NO_FAILURE, handle, identity_of(info)};
  }

  Opened create(std::string_view name, std::span<const FileIdentity> keep_apart) override {
    take_break();
    Path path{};
    if (!c_name(name, path)) return failed(posix_error_code(ENAMETOOLONG, PosixCall::CREATE, name));
    // Most outputs are new. A file made here and now is neither the input
    // nor a FIFO, so it needs no further look.
    int handle = waited([&] { return ::open(path.data(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (handle >= 0) return {NO_FAILURE, handle};
    if (errno != EEXIST) return failed(posix_error_code(errno, PosixCall::CREATE, name));
    // A FIFO is written as a shell writes into one: opened for writing only,
    // it waits for its reader instead of swallowing the bytes into a pipe
    // that nobody reads.
    struct stat info{};
    const bool fifo = waited([&] { return ::stat(path.data(), &info); }) == 0 && S_ISFIFO(info.st_mode);
    // Opening a FIFO waits for its reader, which never comes when the FIFO is
    // the input itself (a link to it): tell that by the name's look, before
    // the open.
    if (fifo && is_one_to_keep_apart(identity_of(info), keep_apart)) return failed(SAME_INPUT_AND_OUTPUT);
    // Told apart from the input on the file actually opened, and emptied
    // only after that, so that a link made to the input in the meantime
    // still keeps every byte.
    const bool apart = !keep_apart.empty();
    const int flags = fifo ? O_WRONLY : apart ? O_RDWR | O_CREAT : O_RDWR | O_CREAT | O_TRUNC;
    handle = waited([&] { return ::open(path.data(), flags | O_CLOEXEC, 0666); });
    if (handle < 0) return failed(posix_error_code(errno, PosixCall::CREATE, name));
    if (!apart) return {NO_FAILURE, handle};
    if (::fstat(handle, &info) != 0) info = {};
    if (is_one_to_keep_apart(identity_of(info), keep_apart)) {
      ::close(handle);
      return failed(SAME_INPUT_AND_OUTPUT);
    }
    if (S_ISREG(info.st_mode) && info.st_size != 0 && waited([&] { return ::ftruncate(handle, 0); }) != 0) {
      const int error = errno;
      ::close(handle);
      return failed(posix_error_code(error, PosixCall::CREATE, name));
    }
    return {NO_FAILURE, handle, identity_of(info)};
  }

  std::uint16_t seek(Handle handle, std::uint32_t offset) override {
    take_break();
    if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return posix_error_code(errno, PosixCall::OTHER);
    return NO_FAILURE;
  }

  std::uint16_t close(Handle handle) override {
    take_break();
    // Not repeated: the system releases the handle even when close is interrupted.
    if (waited_once(handle, Wait::FOR_DATA_OR_PEER, [&] { return ::close(handle); }) == 0) return NO_FAILURE;
    return posix_error_code(errno, PosixCall::CLOSE);
  }

  void* allocate(std::size_t size) override { return std::malloc(size); }

  void install_handlers(void (*break_handler)()) override {
    on_break = break_handler;
    frame_break_requested = 0;
    run_over = 0;
    // A shell starts background jobs with SIGINT ignored: a Ctrl-C meant for
    // the foreground must not end them.
    struct sigaction inherited{};
    ::sigaction(SIGINT, nullptr, &inherited);
    if (inherited.sa_handler != SIG_IGN) {
      struct sigaction action{};
      action.sa_handler = note_break;
      // SIGINT stays blocked while the handler runs, so a burst cannot enter
      // it twice; a jump out of it leaves it blocked until end_for_break.
      sigemptyset(&action.sa_mask);
      // No SA_RESTART: an interrupted call must come back to be repeated
      // through waited.
      action.sa_flags = 0;
      ::sigaction(SIGINT, &action, nullptr);
    }
    // A write to a closed pipe, or past the file-size limit, must fail with a
    // code instead of ending the process unreported. Both stay ignored until
    // the process ends, as the error line still comes after restore_handlers.
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
  }

  // The run is ending: a break noted during its write-out ends it now, and
  // one from here on ends it with the break's status at once. The handler
  // stays: the process ends next, and a default action put back before that
  // would let a late break kill it.
  void restore_handlers() override {
    // Before the last look: a break after it must not be noted and then
    // lost, so the handler ends the process itself from here on.
    run_over = 1;
    take_break();
    on_break = nullptr;
  }

  // Always on the main stack: the handler never ends the run itself.
  [[noreturn]] void terminate(std::uint8_t status) override { std::exit(status); }

 private:
  bool is_terminal(Handle handle) {
    if (terminal_handle_ != handle) {
      terminal_handle_ = handle;
      terminal_ = ::isatty(handle) == 1;
    }
    return terminal_;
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

  CommandLine command_line_;
  Handle terminal_handle_ = -1;
  bool terminal_ = false;
};

}  // namespace

Host& system_host(int argc, char** argv) {
  static PosixHost instance(argc, argv);
  return instance;
}

}  // namespace frame
