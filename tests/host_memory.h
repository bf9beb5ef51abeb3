// An in-memory host for the frame: files, standard input and output are plain
// strings, any call can be made to fail, and every call is logged, so a test
// reads as setup, run, assert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/host.h"

namespace test {

enum class Service {
  DEVICE_QUERY,
  READ_CONSOLE,
  READ,
  WRITE,
  WRITE_DIRECT,
  OPEN,
  CREATE,
  SEEK,
  CLOSE,
  ALLOCATE,
  INSTALL_HANDLERS,
  RESTORE_HANDLERS,
  TERMINATE,
};
const char* service_name(Service service);

struct Call {
  Service service;
  frame::Handle handle = -1;
  std::string name;      // open and create
  std::size_t size = 0;  // transfers, seek offset, allocate
};

struct MemoryFile {
  std::string bytes;
  bool read_only = false;
};

// Thrown by terminate to carry the exit status back to the test.
struct Terminated {
  int status;
};

class MemoryHost final : public frame::Host {
 public:
  // Setup.
  std::vector<std::string> arguments;
  std::string input;                  // standard input
  std::size_t input_chunk = 128;      // most bytes one console read delivers
  std::vector<std::size_t> input_chunks;  // if set, the most for each read in turn, cycling
  bool output_is_device = false;      // standard output a character device
  std::string output_file;            // standard output open on this one of files (what reaches it stays in output)
  std::map<std::string, MemoryFile> files;
  std::size_t free_space = SIZE_MAX;  // bytes the medium takes before it is full
  std::size_t free_memory = SIZE_MAX;

  // Faults, by the number of the call in the run (the first call is 1; 0 is never).
  std::size_t fail_call = 0;  // that call fails with fail_code (allocate: no room)
  std::uint16_t fail_code = 0;
  std::size_t short_call = 0;  // that transfer moves at most short_count bytes
  std::size_t short_count = 0;
  std::size_t break_call = 0;  // a break arrives as that call starts
  // A break arrives once that call has taken effect (bytes moved, a file
  // created) and before it answers, as a signal can on a real system.
  std::size_t break_after_call = 0;

  // What the run did.
  std::vector<Call> calls;
  std::string output;                     // every byte that reached standard output
  std::vector<std::size_t> output_writes; // sizes of the buffered writes to it
  std::size_t input_taken = 0;            // bytes of input delivered

  // Runs a program, or any step of one, on this host: the exit status it
  // ended with (through terminate), or RETURNED if it came back. The one
  // place that catches Terminated.
  static constexpr int RETURNED = -1;
  int run(const std::function<void()>& program);

  // Host.
  std::size_t argument_count() override { return arguments.size(); }
  std::string_view argument(std::size_t index) override { return arguments.at(index); }
  frame::HandleKind look_at(frame::Handle handle) override;
  frame::Transfer read_console(frame::Handle handle, void* buffer, std::size_t size) override;
  frame::Transfer read(frame::Handle handle, void* buffer, std::size_t size) override;
  frame::Transfer write(frame::Handle handle, const void* buffer, std::size_t size) override;
  void write_direct(std::string_view text) override;
  frame::Opened open(std::string_view name, std::uint8_t access) override;
  frame::Opened create(std::string_view name, std::span<const frame::FileIdentity> keep_apart) override;
  std::uint16_t seek(frame::Handle handle, std::uint32_t offset) override;
  std::uint16_t close(frame::Handle handle) override;
  void* allocate(std::size_t size) override;
  void install_handlers(void (*on_break)()) override;
  void restore_handlers() override;
  [[noreturn]] void terminate(std::uint8_t status) override;

 private:
  struct OpenFile {
    std::string name;
    std::size_t position = 0;
  };

  // Logs the call and delivers a break due at it; true when it is to fail.
  bool begin(Call call);
  // Answers the call, after delivering a break due once it took effect.
  template <typename Result>
  Result answer(Result result) {
    if (calls.size() == break_after_call && on_break_ != nullptr) on_break_();
    return result;
  }
  std::size_t limit(std::size_t size) const;
  frame::FileIdentity identity_of(const std::string& file_name) const;
  frame::Transfer transfer_in(frame::Handle handle, void* buffer, std::size_t size, std::size_t most);

  std::map<frame::Handle, OpenFile> open_;
  frame::Handle next_handle_ = 5;
  std::size_t console_reads_ = 0;
  void (*on_break_)() = nullptr;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
};

}  // namespace test
