// The operating system as the frame sees it: the handful of services that the
// console and file operations need. It is abstract so that tests can swap in a
// double that fails any call on demand; nothing in the frame calls the system
// directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/codes.h"

namespace frame {

using Handle = int;

inline constexpr Handle STANDARD_INPUT = 0;
inline constexpr Handle STANDARD_OUTPUT = 1;
inline constexpr Handle STANDARD_ERROR = 2;

// Codes are the frame's failure codes (codes.h), never the system's own
// numbers: a host translates its errors before it answers.
struct Transfer {
  std::uint16_t code;  // 0 when the call succeeded
  std::size_t count;   // bytes moved; meaningful only when code is 0
};

// Which file a name reached, whatever the name: two names of one file (a
// link) give equal identities. All zero when the host cannot tell.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
  bool known() const { return device != 0 || node != 0; }
};

// What a look at a handle tells.
struct HandleKind {
  bool character_device;  // also when the host cannot tell
  FileIdentity identity;  // of the ordinary file the handle is open on; all zero otherwise
};

struct Opened {
  std::uint16_t code;  // 0 when the call succeeded
  Handle handle;
  // Of the file opened; on a failure, of the file the name reached where the
  // host can still tell it (another handle refused to share it).
  FileIdentity identity{};
};

class Host {
 public:
  virtual ~Host() = default;

  // The program's arguments, each element whole; index < argument_count().
  virtual std::size_t argument_count() = 0;
  virtual std::string_view argument(std::size_t index) = 0;

  // Whether the handle is a character device, and which file it is open on.
  virtual HandleKind look_at(Handle handle) = 0;

  // One read of up to size bytes from a console handle; count 0 at the end.
  virtual Transfer read_console(Handle handle, void* buffer, std::size_t size) = 0;

  // One logical transfer: short only at the end of the file (read) or on a
  // full medium (write), never because the system split the request.
  virtual Transfer read(Handle handle, void* buffer, std::size_t size) = 0;
  virtual Transfer write(Handle handle, const void* buffer, std::size_t size) = 0;

  // Puts text straight on standard output, past every buffer. Failures are
  // dropped: nothing is left to report them to.
  virtual void write_direct(std::string_view text) = 0;

  // Opens an existing file; access: 0 read only, 1 write only, 2 read and
  // write. The name holds no NUL. On failure the code, and no handle.
  virtual Opened open(std::string_view name, std::uint8_t access) = 0;
  // Creates an ordinary file, or empties an existing one, for reading and
  // writing. The name holds no NUL. When it reaches one of the files of
  // keep_apart, SAME_INPUT_AND_OUTPUT and that file untouched; on any failure
  // an existing file stays as it was.
  virtual Opened create(std::string_view name, std::span<const FileIdentity> keep_apart) = 0;
  // Moves to a byte offset from the start, with no check against the length.
  virtual std::uint16_t seek(Handle handle, std::uint32_t offset) = 0;
  // Releases the handle, also when it reports a failure.
  virtual std::uint16_t close(Handle handle) = 0;

  // A block of size bytes that is never given back, or nullptr when there is no room.
  virtual void* allocate(std::size_t size) = 0;

  // Breaks from the keyboard (Ctrl-C). While installed, a break calls
  // on_break, which ends the run and never returns, at one of the host calls:
  // the next one to start that looks for one first (on POSIX every call but
  // a write, which moves its bytes first), or the one that waits when the
  // break comes (for input, for a FIFO's peer, for room in a pipe). Where it
  // runs is the host's: on the main stack once the wait was left (POSIX,
  // whose signal handler only notes the break and leaves the wait), on the
  // console's handler thread while the main thread waits (Windows), or inside
  // the break interrupt that DOS raises in its console services (DOS). So the
  // frame keeps its state consistent at every host call. A write that is
  // moving bytes may be finished first; one that cannot move any is left.
  // A break that comes while a run is already ending calls on_break again,
  // which then ends the run at once.
  virtual void install_handlers(void (*on_break)()) = 0;
  // The run is ending, its write-out done. A break noted during the
  // write-out is taken here. From here on nothing is left but the error line
  // and the end, and a break may end the process at once: with the break's
  // status (POSIX, which keeps its handler, since putting the default back
  // first would let a late break kill the process), or as the system's own
  // handling does (Windows, DOS).
  virtual void restore_handlers() = 0;

  // Ends the process with the status; never returns.
  [[noreturn]] virtual void terminate(std::uint8_t status) = 0;
};

// The host that every frame operation uses; use_host must have named one.
Host& host();
void use_host(Host& replacement);

// The real host of the system the program was built for, for a program's main.
Host& system_host(int argc, char** argv);

}  // namespace frame
