// The operating system as the frame sees it: the handful of services that the
// console and file operations need. It is abstract so that tests can swap in a
// double that fails any call on demand; nothing in the frame calls POSIX
// directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frame {

using Handle = int;

inline constexpr Handle STANDARD_INPUT = 0;
inline constexpr Handle STANDARD_OUTPUT = 1;
inline constexpr Handle STANDARD_ERROR = 2;

// Codes are the frame's failure codes (see failure.h), never errno values:
// a host translates its own errors before it answers.
struct Transfer {
  std::uint16_t code;  // 0 when the call succeeded
  std::size_t count;   // bytes moved; meaningful only when code is 0
};

struct Opened {
  std::uint16_t code;  // 0 when the call succeeded
  Handle handle;
};

class Host {
 public:
  virtual ~Host() = default;

  // The program's arguments, each element whole, index from 0.
  virtual std::size_t argument_count() = 0;
  virtual std::string_view argument(std::size_t index) = 0;

  // True when the handle is a character device, or when the host cannot tell.
  virtual bool is_character_device(Handle handle) = 0;

  // One read of up to size bytes from a console handle; count 0 at the end.
  virtual Transfer read_console(Handle handle, void* buffer, std::size_t size) = 0;

  // One logical transfer: short only at the end of the file (read) or on a
  // full medium (write), never because the system split the request.
  virtual Transfer read(Handle handle, void* buffer, std::size_t size) = 0;
  virtual Transfer write(Handle handle, const void* buffer, std::size_t size) = 0;

  // Puts text straight on standard output, past every buffer. Failures are
  // dropped: nothing is left to report them to.
  virtual void write_direct(std::string_view text) = 0;

  // access: 0 read only, 1 write only, 2 read and write.
  virtual Opened open_existing(std::string_view name, std::uint8_t access) = 0;
  // Creates an ordinary file, or empties an existing one, for reading and writing.
  virtual Opened create(std::string_view name) = 0;
  // Moves to a byte offset from the start, with no check against the length.
  virtual std::uint16_t seek(Handle handle, std::uint32_t offset) = 0;
  virtual std::uint16_t close(Handle handle) = 0;

  // A block of size bytes that is never given back, or nullptr when there is no room.
  virtual void* allocate(std::size_t size) = 0;

  // While installed, a break from the keyboard calls on_break from inside the
  // host's next service (or the one it interrupts); the host's own handling
  // comes back with restore_handlers.
  virtual void install_handlers(void (*on_break)()) = 0;
  virtual void restore_handlers() = 0;

  [[noreturn]] virtual void terminate(std::uint8_t status) = 0;
};

// The host that every frame operation uses.
Host& host();
void use_host(Host& replacement);

// The real one, for a program's main.
Host& posix_host(int argc, char** argv);

}  // namespace frame
