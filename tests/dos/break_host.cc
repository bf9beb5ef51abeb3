// BRKTEST.COM: DOSBox delivers no Ctrl-C to a program, so this build raises
// the break itself as DOS reports it, through interrupt 23h while the prompt
// waits for its line.
#include "frame/host/host_dos.h"
#include "tests/host_wrapper.h"

namespace {

class BreakAtThePrompt final : public test::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  frame::Transfer read_console(frame::Handle handle, void* buffer, std::size_t size) override {
    asm volatile("int $0x23" : : : "memory");
    return HostWrapper::read_console(handle, buffer, size);
  }
};

}  // namespace

frame::Host& frame::system_host(int, char**) {
  static BreakAtThePrompt instance(dos_host());
  return instance;
}
