// What a filter does with the standard handles before anything else, which
// depends on the system: one file for each kind (standard_handles_posix.cc,
// standard_handles_none.cc), chosen by the build.
#pragma once

namespace filter {

// A standard handle closed at the start keeps its number: it is reserved on
// the null device, opened the wrong way round, so that no file the tool opens
// takes it (an input opened as number 1 would be its own output) and a
// transfer on it fails as on a closed handle.
void reserve_closed_standard_handles();

}  // namespace filter
