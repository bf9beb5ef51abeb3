#include "tests/subprocess.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {
namespace {

// In drain this bounds each wait for more data, not the whole run, so output that keeps coming
// starts the time again.
constexpr int TIMEOUT_MS = 20000;

// Runs in the forked child, where _exit avoids flushing stdio buffers and running exit handlers
// copied from the test process. The message goes to .stderr once handle 2 has been replaced, and
// to the test's own error output before that.
[[noreturn]] void child_fails(const char* what) {
  const std::string message = std::string("child setup failed: ") + what + "\n";
  (void)!::write(2, message.data(), message.size());
  ::_exit(127);
}

void move_to(int from, int to) {
  // When the handle already has the right number, dup2 would do nothing and the close would then
  // take away the handle just set up. A failed open arrives here as -1 and is caught by dup2.
  if (from == to) return;
  if (::dup2(from, to) < 0) child_fails("dup2");
  ::close(from);
}

// Reads until the end, or until the text turns up when one is asked for.
bool drain(int fd, std::string& into, const std::string& until = {}) {
  for (;;) {
    // Searches all text collected so far, so a match split over two reads is found, as is one that
    // an earlier call already read.
    if (!until.empty() && into.find(until) != std::string::npos) return true;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, TIMEOUT_MS) <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) return until.empty();  // a terminal reports EIO once the child is gone
    into.append(chunk, static_cast<std::size_t>(got));
  }
}

// Fills a pipe to the brim and leaves its handle blocking again; gives the
// count of bytes put in.
std::size_t fill(int fd) {
  // Nobody reads the pipe yet, so a blocking write would hang as soon as it is full. The flags
  // belong to the open pipe and not to the process, so the child would inherit the non-blocking
  // mode if they were not restored.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string chunk(4096, '.');
  std::size_t filled = 0;
  for (;;) {
    const ssize_t put = ::write(fd, chunk.data(), chunk.size());
    if (put > 0) {
      filled += static_cast<std::size_t>(put);
      continue;
    }
    // A pipe takes a last short piece only when that fits in a page's room.
    const ssize_t last = ::write(fd, chunk.data(), 1);
    if (last <= 0) break;
    filled += 1;
  }
  ::fcntl(fd, F_SETFL, flags);
  return filled;
}

// Waits for the child, but never longer than the timeout; false when it is
// still running then.
bool ended_in_time(pid_t child, int& status) {
  // WNOHANG makes waitpid return at once while the child runs. A true result means the child has
  // been reaped, so its pid must not be waited for or signalled again.
  for (int waited_ms = 0; waited_ms < TIMEOUT_MS; waited_ms += 2) {
    if (::waitpid(child, &status, WNOHANG) == child) return true;
    ::usleep(2000);
  }
  return false;
}

}  // namespace

Outcome run_tool(const std::string& program, const std::string& folder, const Launch& launch) {
  // A tool that ends before it reads the input given late must fail its
  // test, not end the test program with SIGPIPE (the tool gets the default
  // back before it starts).
  static const bool pipe_signal_ignored = ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
  (void)pipe_signal_ignored;
  Outcome outcome;
  const std::string input_path = folder + "/.stdin";
  const std::string output_path = folder + "/.stdout";
  const std::string errors_path = folder + "/.stderr";
  if (launch.input_kind == Input::FILE) write_file(input_path, launch.input);
  if (launch.output_kind == Output::FILE) write_file(output_path, launch.output_before);

  int input_pipe[2] = {-1, -1};
  int output_pipe[2] = {-1, -1};
  int terminal = -1, terminal_side = -1;
  const bool uses_terminal = launch.input_kind == Input::TERMINAL || launch.output_kind == Output::TERMINAL;
  if (launch.input_kind == Input::PIPE && ::pipe(input_pipe) != 0) throw std::runtime_error("pipe");
  const bool output_pipe_wanted = launch.output_kind == Output::PIPE || launch.output_kind == Output::BROKEN_PIPE ||
                                  launch.output_kind == Output::STALLED_PIPE;
  if (output_pipe_wanted && ::pipe(output_pipe) != 0) throw std::runtime_error("pipe");
  if (launch.output_kind == Output::BROKEN_PIPE) ::close(output_pipe[0]);
  std::size_t stalled_bytes = 0;
  if (launch.output_kind == Output::STALLED_PIPE) stalled_bytes = fill(output_pipe[1]);
  if (launch.non_blocking) {
    if (input_pipe[0] >= 0) ::fcntl(input_pipe[0], F_SETFL, ::fcntl(input_pipe[0], F_GETFL) | O_NONBLOCK);
    if (output_pipe[1] >= 0) ::fcntl(output_pipe[1], F_SETFL, ::fcntl(output_pipe[1], F_GETFL) | O_NONBLOCK);
  }
  if (uses_terminal) {
    termios mode{};
    ::cfmakeraw(&mode);
    if (!launch.raw_terminal) {
      // Typed lines arrive whole, as from a keyboard, but nothing is echoed
      // or translated on the way out.
      mode.c_lflag |= ICANON;
      mode.c_iflag |= ICRNL;
    }
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VEOF] = 4;  // Ctrl-D
    if (::openpty(&terminal, &terminal_side, nullptr, &mode, nullptr) != 0) throw std::runtime_error("openpty");
  }

  // The build folder may be closed to others; nobody runs a copy instead.
  std::string executable = program;
  if (launch.unprivileged) {
    executable = folder + "/.tool";
    std::filesystem::copy_file(program, executable, std::filesystem::copy_options::overwrite_existing);
    ::chmod(executable.c_str(), 0755);
  }
  std::vector<std::string> words{executable};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    // A group of its own, so that a timeout ends whatever the tool started
    // too (a tracer's tracee).
    ::setpgid(0, 0);
    if (::chdir(folder.c_str()) != 0) child_fails("chdir");
    switch (launch.input_kind) {
      case Input::FILE: move_to(::open(input_path.c_str(), O_RDONLY), 0); break;
      case Input::PIPE: ::close(input_pipe[1]); move_to(input_pipe[0], 0); break;
      case Input::CLOSED: ::close(0); break;
      case Input::TERMINAL: ::dup2(terminal_side, 0); break;
    }
    switch (launch.output_kind) {
      case Output::PIPE: ::close(output_pipe[0]); move_to(output_pipe[1], 1); break;
      case Output::FILE: move_to(::open(output_path.c_str(), O_WRONLY | O_APPEND), 1); break;
      case Output::FULL: move_to(::open("/dev/full", O_WRONLY), 1); break;
      case Output::CLOSED: ::close(1); break;
      case Output::TERMINAL: ::dup2(terminal_side, 1); break;
      case Output::BROKEN_PIPE: move_to(output_pipe[1], 1); break;
      case Output::STALLED_PIPE: ::close(output_pipe[0]); move_to(output_pipe[1], 1); break;
      case Output::INTO:
        move_to(::open(launch.output_into.c_str(), launch.output_into_read_write ? O_RDWR
                                     : launch.output_into_append   ? O_WRONLY | O_APPEND
                                                                   : O_WRONLY | O_CREAT | O_TRUNC,
                       0666),
                1);
        break;
    }
    if (launch.errors_closed) {
      ::close(2);
    } else {
      move_to(::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666), 2);
    }
    if (uses_terminal) {
      ::close(terminal);
      if (terminal_side > 2) ::close(terminal_side);
    }
    if (launch.max_files > 0) {
      rlimit limit{static_cast<rlim_t>(launch.max_files), static_cast<rlim_t>(launch.max_files)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) child_fails("setrlimit");
    }
    if (launch.unprivileged && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) child_fails("setuid");
    }
    if (launch.max_file_size > 0) {
      rlimit limit{static_cast<rlim_t>(launch.max_file_size), static_cast<rlim_t>(launch.max_file_size)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) child_fails("setrlimit");
    }
    ::signal(SIGINT, launch.interrupt_ignored ? SIG_IGN : SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(executable.c_str(), argv.data());
    child_fails("execv");
  }

  ::setpgid(child, child);  // whichever of the two runs first
  bool finished_in_time = true;
  if (launch.input_kind == Input::PIPE) {
    ::close(input_pipe[0]);
    if (launch.input_delay_ms > 0) ::usleep(static_cast<useconds_t>(launch.input_delay_ms) * 1000);
    (void)!::write(input_pipe[1], launch.input.data(), launch.input.size());
    if (launch.break_after_ms > 0) {
      ::usleep(static_cast<useconds_t>(launch.break_after_ms) * 1000);
      ::kill(child, SIGINT);
    }
    if (launch.break_after.empty() && launch.break_after_ms == 0 && !launch.input_stays_open) ::close(input_pipe[1]);
  }
  if (uses_terminal) {
    ::close(terminal_side);
    if (launch.input_kind == Input::TERMINAL && !launch.type_after.empty() &&
        !drain(terminal, outcome.output, launch.type_after)) {
      ADD_FAILURE() << "waited " << TIMEOUT_MS / 1000 << " s for \"" << launch.type_after
                    << "\" before typing, and got \"" << outcome.output << "\"";
    }
    if (launch.input_kind == Input::TERMINAL) (void)!::write(terminal, launch.input.data(), launch.input.size());
    if (!launch.break_after.empty()) {
      // A break sent without its text would let a run that never showed it
      // pass as one that was broken there.
      if (!drain(terminal, outcome.output, launch.break_after)) {
        ADD_FAILURE() << "waited " << TIMEOUT_MS / 1000 << " s for \"" << launch.break_after
                      << "\" before the break, and got \"" << outcome.output << "\"";
      }
      ::kill(child, SIGINT);
      if (!launch.input_after_break.empty() && launch.input_kind == Input::PIPE) {
        ::usleep(100 * 1000);  // the break reaches the child before the line does
        (void)!::write(input_pipe[1], launch.input_after_break.data(), launch.input_after_break.size());
        ::close(input_pipe[1]);
        input_pipe[1] = -1;
      }
    }
    finished_in_time = drain(terminal, outcome.output) && finished_in_time;
    ::close(terminal);
  }
  if (launch.output_kind == Output::PIPE) {
    ::close(output_pipe[1]);
    finished_in_time = drain(output_pipe[0], outcome.output);
    ::close(output_pipe[0]);
  }
  if (launch.output_kind == Output::BROKEN_PIPE) ::close(output_pipe[1]);
  if (!finished_in_time) {
    ADD_FAILURE() << "the tool did not end within " << TIMEOUT_MS / 1000 << " s; its output so far: \""
                  << outcome.output << "\"";
    ::kill(-child, SIGKILL);
  }
  const bool kept_open = !launch.break_after.empty() || launch.break_after_ms > 0 || launch.input_stays_open;
  if (launch.input_kind == Input::PIPE && kept_open && input_pipe[1] >= 0) ::close(input_pipe[1]);

  if (launch.output_kind == Output::STALLED_PIPE) {
    ::close(output_pipe[1]);
    if (launch.stall_ms > 0) {
      ::usleep(static_cast<useconds_t>(launch.stall_ms) * 1000);
      drain(output_pipe[0], outcome.output);  // a tool that never ends is caught below
    }
  }
  int status = 0;
  if (!ended_in_time(child, status)) {
    ADD_FAILURE() << "the tool did not end within " << TIMEOUT_MS / 1000 << " s";
    ::kill(-child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  if (launch.output_kind == Output::STALLED_PIPE) {
    if (launch.stall_ms == 0) drain(output_pipe[0], outcome.output);
    ::close(output_pipe[0]);
    outcome.output.erase(0, stalled_bytes);
  }
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (launch.output_kind == Output::FILE) outcome.output = read_file(output_path);
  outcome.errors = read_file(errors_path);
  std::remove(errors_path.c_str());
  if (launch.unprivileged) std::remove(executable.c_str());
  std::remove(input_path.c_str());
  std::remove(output_path.c_str());
  return outcome;
}

}  // namespace test
