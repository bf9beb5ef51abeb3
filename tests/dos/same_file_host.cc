// SAMETEST.COM: DOSBox refuses the names that some DOS versions resolve to
// the input's own file (a second dot), so this build asks for the output under
// another spelling of the input's name, which DOS resolves to that very file.
// The host must tell them one file by what DOS resolved both to, and refuse.
#include "frame/host/host_dos.h"
#include "tests/host_wrapper.h"

namespace {

class OutputUnderTheInputsName final : public test::HostWrapper {
 public:
  using HostWrapper::HostWrapper;
  frame::Opened create(std::string_view, std::span<const frame::FileIdentity> keep_apart) override {
    return HostWrapper::create(".\\pic.raw", keep_apart);
  }
};

}  // namespace

frame::Host& frame::system_host(int, char**) {
  static OutputUnderTheInputsName instance(dos_host());
  return instance;
}
