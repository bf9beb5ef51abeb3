// The other end of a FIFO, in a thread of the test: a writer that sends its
// bytes once a reader has opened the FIFO, or a reader that takes everything
// once a writer has. Each gives up after a deadline, so a tool that never
// opens its end cannot hang the test.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace test {

class FifoPeer {
 public:
  enum class Role { WRITER, READER };
  // Makes the FIFO at path and starts the peer on it.
  FifoPeer(const std::string& path, Role role, std::string bytes = {});
  ~FifoPeer();
  FifoPeer(const FifoPeer&) = delete;
  FifoPeer& operator=(const FifoPeer&) = delete;

  // Waits for the peer; true when the tool opened its end before the deadline.
  bool finish();
  // What a reader received; call after finish.
  const std::string& received() const { return received_; }

 private:
  void write_when_read();
  void read_when_written();

  std::string path_;
  std::string bytes_;
  std::string received_;
  std::atomic<bool> connected_{false};
  std::thread thread_;
};

}  // namespace test
