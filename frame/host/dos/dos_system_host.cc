// The DOS tools run on the DOS host as it is; the test builds link a wrapper
// of it instead of this file.
#include "frame/host.h"
#include "frame/host/host_dos.h"

namespace frame {

Host& system_host(int, char**) { return dos_host(); }

}  // namespace frame
