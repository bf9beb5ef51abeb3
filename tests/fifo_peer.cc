#include "tests/fifo_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace test {
namespace {

constexpr auto DEADLINE = std::chrono::seconds(20);

}  // namespace

FifoPeer::FifoPeer(const std::string& path, Role role, std::string bytes) : path_(path), bytes_(std::move(bytes)) {
  // A tool that stops reading early must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path);
  ::chmod(path.c_str(), 0666);
  thread_ = std::thread(role == Role::WRITER ? &FifoPeer::write_when_read : &FifoPeer::read_when_written, this);
}

FifoPeer::~FifoPeer() { finish(); }

bool FifoPeer::finish() {
  if (thread_.joinable()) thread_.join();
  return connected_;
}

void FifoPeer::write_when_read() {
  const auto end = std::chrono::steady_clock::now() + DEADLINE;
  int fd = -1;
  // Without a reader a non-blocking open for writing fails with ENXIO.
  while ((fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > end) return;
    ::usleep(10 * 1000);
  }
  connected_ = true;
  ::fcntl(fd, F_SETFL, 0);
  std::size_t done = 0;
  while (done < bytes_.size()) {
    const ssize_t put = ::write(fd, bytes_.data() + done, bytes_.size() - done);
    if (put <= 0) break;  // the reader has gone
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

void FifoPeer::read_when_written() {
  const auto end = std::chrono::steady_clock::now() + DEADLINE;
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return;
  // Until a writer has come and gone, poll reports no hang-up, only data.
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got > 0) {
      connected_ = true;
      received_.append(chunk, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EAGAIN) {
      connected_ = connected_ || (ready.revents & POLLHUP) != 0;
      break;
    }
  }
  ::close(fd);
}

}  // namespace test
