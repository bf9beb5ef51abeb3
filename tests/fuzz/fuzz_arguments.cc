// The argument rule and the name dialogue on arbitrary argument lists: each
// element whole, cut to 255, and the prompt exactly when there is not one.
#include <string>

#include "frame/console.h"
#include "frame/failure.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/host_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Arguments are separated by NUL bytes, as no argument can hold one.
  test::MemoryHost host;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      host.arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) host.arguments.push_back(current);
  host.input = "typed\r\n";
  host.output_is_device = true;
  frame::use_host(host);
  frame::frame_start();

  const std::size_t count = host.arguments.size();
  CHECK(frame::argument_count() == count);
  for (std::size_t i = 0; i <= count + 1; ++i) {
    const frame::Text text = frame::argument_text(static_cast<std::uint16_t>(i));
    const std::string expected = i >= 1 && i <= count ? host.arguments[i - 1].substr(0, 255) : "";
    CHECK(text.view() == expected);
  }
  const frame::Text name = frame::obtain_name("Name: ");
  if (count == 1) {
    CHECK(name.view() == host.arguments[0].substr(0, 255));
    CHECK(host.output.empty() && host.input_taken == 0);
  } else {
    CHECK(name.view() == "typed");
    CHECK(host.output == "Name: ");
  }
  return 0;
}
