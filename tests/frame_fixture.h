// A fixture that owns the host double and runs frame operations on it.
#pragma once

#include <gtest/gtest.h>

#include "frame/failure.h"
#include "tests/host_memory.h"

namespace test {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { frame::use_host(host); }

  void start() { frame::frame_start(); }

  // Ends the run as a program would; the exit status.
  int halt(std::uint16_t code = 0) {
    return host.run([code] { frame::halt(code); });
  }

  // Runs a step that may end the run; the exit status, or -1 if it returned.
  template <typename Step>
  int ending(Step step) {
    return host.run(step);
  }

  std::size_t count(Service service) const {
    std::size_t n = 0;
    for (const Call& call : host.calls) n += call.service == service;
    return n;
  }

  // The number of the first call of that service, 0 when there is none.
  std::size_t first_call(Service service) const {
    for (std::size_t i = 0; i < host.calls.size(); ++i) {
      if (host.calls[i].service == service) return i + 1;
    }
    return 0;
  }

  MemoryHost host;
};

}  // namespace test
