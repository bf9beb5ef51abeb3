// What the hosts on POSIX's file calls share, the POSIX host and the
// WebAssembly one (WASI): how an errno becomes a frame code, how a name
// reaches the file system, which file a handle is open on, and the
// command line.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "frame/host.h"
#include "frame/text.h"

namespace frame {

// The kind of call that failed; some errors mean different things to each.
enum class PosixCall { OPEN, CREATE, WRITE, CLOSE, OTHER };

// The code for error in call. For OPEN the name tells a missing file (2) from
// a missing directory (3). For WRITE, 0 means the medium is full: the
// transfer ends short, with no error; for CLOSE a full medium is
// SHORT_WRITE, since the file already holds less than was written.
std::uint16_t posix_error_code(int error, PosixCall call, std::string_view name = {});

using Path = std::array<char, TEXT_MAX + 1>;

// A name as the system takes it; false for one longer than any the frame
// forms.
bool c_name(std::string_view name, Path& out);

// The original file system ignored case, and files copied off its media keep
// names such as TITLE.RAW. For a name that does not exist exactly: true, with
// the name rewritten, when its directory holds exactly one entry equal to it
// ignoring ASCII case. Only the last part of the name is looked up so.
bool found_ignoring_case(Path& path);

// Which file a look at it found.
FileIdentity identity_of(const struct stat& info);
// Whether file is one of keep_apart, the files that the caller must not
// write.
bool is_one_to_keep_apart(const FileIdentity& file, std::span<const FileIdentity> keep_apart);
// The open flags of a frame access code: 0 read, 1 write, 2 both.
int open_flags(std::uint8_t access);

// What a look at an open handle finds (fstat): a character device, or an
// ordinary file and which one; a handle the system cannot look at counts as
// a device.
HandleKind kind_of(Handle handle);

// A failed open or create: its code, and no handle.
inline Opened failed(std::uint16_t code) { return {code, -1}; }

// The program's arguments as the system handed them over, its name first.
class CommandLine {
 public:
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}
  // How many follow the program's name, and the one at index among them.
  std::size_t count() const { return argc_ > 1 ? static_cast<std::size_t>(argc_ - 1) : 0; }
  std::string_view at(std::size_t index) const { return argv_[index + 1]; }

 private:
  int argc_;
  char** argv_;
};

}  // namespace frame
