// Windows and WASI: neither starts a program with a closed standard handle
// whose number a file could take.
#include "filter/standard_handles.h"

namespace filter {

void reserve_closed_standard_handles() {}

}  // namespace filter
