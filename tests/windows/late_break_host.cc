// late_break.exe: bitcrop whose Ctrl-C lands after the end's write-out and
// just before the handlers are put back, a moment that no test can aim a
// break at from outside.
#include <windows.h>

#include "frame/host/host_win32.h"
#include "tests/host_wrapper.h"

namespace {

DWORD WINAPI press_ctrl_c(void*) {
  frame::console_break(CTRL_C_EVENT);
  return 0;
}

// A Ctrl-C as the console delivers it, to the handler on a thread of its
// own; back once the handler has noted the break, while it still waits for
// the main thread to stand in a system call.
void raise_console_break() {
  HANDLE thread = CreateThread(nullptr, 0, press_ctrl_c, nullptr, 0, nullptr);
  if (thread == nullptr) return;
  while (!frame::break_noted() && WaitForSingleObject(thread, 1) == WAIT_TIMEOUT) {
  }
  CloseHandle(thread);
}

class BreakBeforeRestore final : public test::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  void restore_handlers() override {
    // Once: the break's own end puts the handlers back again.
    if (!raised_) {
      raised_ = true;
      raise_console_break();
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
