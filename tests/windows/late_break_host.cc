// late_break.exe: bitcrop whose Ctrl-C lands after the end's write-out and
// just before the handlers are put back, a moment that no test can aim a
// break at from outside.
#include "frame/host/host_win32.h"
#include "tests/host_wrapper.h"

namespace {

class BreakBeforeRestore final : public test::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  void restore_handlers() override {
    // Once: the break's own end puts the handlers back again.
    if (!raised_) {
      raised_ = true;
      frame::raise_console_break();
    }
    HostWrapper::restore_handlers();
  }

 private:
  bool raised_ = false;
};

}  // namespace

frame::Host& frame::system_host(int, char**) {
  static BreakBeforeRestore instance(win32_host());
  return instance;
}
