// The Windows tools run on the Windows host as it is; a test build that
// defines system_host itself wraps it instead, and the linker then leaves
// this file out of the frame's library.
#include "frame/host.h"
#include "frame/host/host_win32.h"

namespace frame {

Host& system_host(int, char**) { return win32_host(); }

}  // namespace frame
