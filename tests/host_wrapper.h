// A host that hands every call to another one: the DOS and Windows test
// builds derive from it and change only the calls they need, as a
// fault-injecting wrapper of a real system does.
#pragma once

#include <cstdlib>

#include "frame/host.h"

namespace test {

class HostWrapper : public frame::Host {
 public:
  explicit HostWrapper(frame::Host& base) : base_(base) {}

  std::size_t argument_count() override { return base_.argument_count(); }
  std::string_view argument(std::size_t index) override { return base_.argument(index); }
  frame::HandleKind look_at(frame::Handle handle) override { return base_.look_at(handle); }
  frame::Transfer read_console(frame::Handle handle, void* buffer, std::size_t size) override {
    return base_.read_console(handle, buffer, size);
  }
  frame::Transfer read(frame::Handle handle, void* buffer, std::size_t size) override {
    return base_.read(handle, buffer, size);
  }
  frame::Transfer write(frame::Handle handle, const void* buffer, std::size_t size) override {
    return base_.write(handle, buffer, size);
  }
  void write_direct(std::string_view text) override { base_.write_direct(text); }
  frame::Opened open(std::string_view name, std::uint8_t access) override { return base_.open(name, access); }
  frame::Opened create(std::string_view name, std::span<const frame::FileIdentity> keep_apart) override {
    return base_.create(name, keep_apart);
  }
  std::uint16_t seek(frame::Handle handle, std::uint32_t offset) override { return base_.seek(handle, offset); }
  std::uint16_t close(frame::Handle handle) override { return base_.close(handle); }
  void* allocate(std::size_t size) override { return base_.allocate(size); }
  void install_handlers(void (*on_break)()) override { base_.install_handlers(on_break); }
  void restore_handlers() override { base_.restore_handlers(); }
  [[noreturn]] void terminate(std::uint8_t status) override {
    base_.terminate(status);
    std::abort();  // only a broken host returns from terminate
  }

 private:
  frame::Host& base_;
};

}  // namespace test
