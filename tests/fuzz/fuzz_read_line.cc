// The line reader on arbitrary bytes, delivered in arbitrary read chunks:
// every line must follow the rule however the input is split.
#include <string>

#include "frame/console.h"
#include "frame/failure.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/host_memory.h"
#include "tests/reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first bytes give the chunk sizes (1 to 128), the rest is the input.
  const std::size_t chunk_count = 1 + data[0] % 4;
  if (size < 1 + chunk_count) return 0;
  test::MemoryHost host;
  for (std::size_t i = 0; i < chunk_count; ++i) host.input_chunks.push_back(1 + data[1 + i] % 128);
  host.input.assign(reinterpret_cast<const char*>(data) + 1 + chunk_count, size - 1 - chunk_count);
  frame::use_host(host);
  frame::frame_start();

  test::ReferenceLines reference(host.input);
  for (int lines = 0; lines < 10000; ++lines) {
    const std::size_t before = reference.position();
    const std::string expected = reference.next();
    const frame::Text line = frame::read_line();
    CHECK(frame::io_result == 0);
    CHECK(line.size() <= frame::TEXT_MAX);
    CHECK(line.view().find('\r') == std::string_view::npos);
    CHECK(line.view().find('\x1a') == std::string_view::npos);
    CHECK(line.view() == expected);
    // Stuck on a ^Z, or at the end: every later line is empty too.
    if (reference.position() == before) break;
  }
  CHECK(frame::read_line().size() == 0);
  return 0;
}
