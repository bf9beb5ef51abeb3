/*
 * Probes descriptors 0, 1 and 2 in ascending order and plugs each closed one; since open returns
 * the lowest free number, the dup2 step is seldom needed.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "filter/standard_handles.h"

namespace filter {

void reserve_closed_standard_handles() {
  for (const int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(handle, F_GETFD) != -1 || errno != EBADF) continue;
    const int reserved = ::open("/dev/null", (handle == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (reserved >= 0 && reserved != handle) {
      ::dup2(reserved, handle);
      ::close(reserved);
    }
  }
}

}  // namespace filter
