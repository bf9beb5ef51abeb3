// DEVTEST.COM: DOSBox raises no critical error on a mounted folder, so this
// build raises "drive not ready" inside every open, as DOS does: the frame's
// critical-error handler is called and answers "fail", the open fails with
// the error that says so, and the host's own translation makes the code.
#include "frame/codes.h"
#include "frame/host/host_dos.h"
#include "tests/host_wrapper.h"

namespace {

class DriveNotReady final : public test::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  frame::Opened open(std::string_view, std::uint8_t) override {
    dos_device_error = 0;
    asm volatile("int $0x24" : : "a"(0x1A00u), "D"(static_cast<std::uint16_t>(frame::DRIVE_NOT_READY)) : "memory");
    return {frame::dos_error_code(frame::FAIL_ON_CRITICAL_ERROR), -1};
  }
};

}  // namespace

frame::Host& frame::system_host(int, char**) {
  static DriveNotReady instance(dos_host());
  return instance;
}
