// Volleys of SIGINT, as a supervisor or a terminal whose process group is
// signalled from several sides sends them, landed while the tool waits at a
// chosen moment. However many come, the run ends once: with 255, no error
// line, the console text that was waiting written exactly once, never killed
// by the signal itself and never left hanging. The tool is seen to stand in
// its wait (/proc/PID/syscall) before the volley, so no row passes by timing.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/texts.h"

namespace {

using test::BITCROP_HEADER;
using test::BITCROP_PROMPT;
using test::TempDir;
using namespace std::chrono_literals;

// Each row runs this many times; BURST_RUNS asks for more (a run by hand on a
// loaded machine).
int runs() {
  const char* asked = std::getenv("BURST_RUNS");
  return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 20;
}

enum class Moment {
  PROMPT,       // the prompt's read from a pipe that stays open
  INPUT_FIFO,   // reading an input FIFO whose writer stays, having sent part
  OUTPUT_FIFO,  // opening an output FIFO that no reader has opened
  WRITE_OUT,    // the end's write-out of a complete run
};

const char* moment_name(Moment moment) {
  switch (moment) {
    case Moment::PROMPT: return "at the prompt";
    case Moment::INPUT_FIFO: return "while an input FIFO is read";
    case Moment::OUTPUT_FIFO: return "while an output FIFO waits for its reader";
    case Moment::WRITE_OUT: return "in the end's write-out";
  }
  return "?";
}

// The system call that the tool waits in at the moment.
long waiting_call(Moment moment) {
  switch (moment) {
    case Moment::PROMPT:
    case Moment::INPUT_FIFO: return 0;  // read
    case Moment::OUTPUT_FIFO: return 257;  // openat
    case Moment::WRITE_OUT: return 1;  // write
  }
  return -1;
}

// Whether the process stands in the system call number, SIGINT caught.
bool waits_in(pid_t pid, long call) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  bool caught = false;
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) caught = (std::stoull(line.substr(7), nullptr, 16) & 2u) != 0;
  }
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return caught && (syscall >> number) && number == call;
}

struct Ending {
  bool seen_waiting = false;  // the tool stood in its wait before the volley
  bool ended = false;
  int status = -1;      // the exit status
  int signal = 0;       // the signal that killed it, if one did
  std::string output;   // what reached standard output after the bytes the test put there
  std::chrono::steady_clock::duration after_volley{};
};


// One run of bitcrop in folder, waiting at the moment, then count SIGINTs.
// With stalled, standard output is a full pipe that is read only once the
// run has ended; with rest_in_write_out, the breaks after the first come once
// the end's write-out waits.
Ending run_with_volley(const TempDir& folder, Moment moment, int count, bool stalled = false,
                       bool rest_in_write_out = false) {
  test::write_file(folder / "p.raw", test::screen());
  int writer = -1;
  if (moment == Moment::INPUT_FIFO) {
    ::unlink((folder / "q.raw").c_str());
    if (::mkfifo((folder / "q.raw").c_str(), 0666) != 0) return {};
    // Held read-write, so that opening it never blocks here and the tool
    // always finds a writer.
    writer = ::open((folder / "q.raw").c_str(), O_RDWR | O_NONBLOCK);
    if (writer < 0 || ::write(writer, "part", 4) != 4) return {};
  }
  if (moment == Moment::OUTPUT_FIFO) {
    ::unlink((folder / "p.srf").c_str());
    if (::mkfifo((folder / "p.srf").c_str(), 0666) != 0) return {};
  }
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  std::size_t filled = 0;
  if (stalled) {
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string chunk(4096, 'x');
    for (ssize_t put; (put = ::write(out[1], chunk.data(), chunk.size())) > 0;) filled += static_cast<std::size_t>(put);
    ::fcntl(out[1], F_SETFL, 0);
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (int handle : {in[0], in[1], out[0], out[1], writer}) {
      if (handle > 2) ::close(handle);
    }
    if (::chdir(folder.path().c_str()) != 0) ::_exit(120);
    ::signal(SIGINT, SIG_DFL);  // a tool started with it ignored never catches it
    const char* argument = moment == Moment::PROMPT ? nullptr : moment == Moment::INPUT_FIFO ? "q" : "p";
    ::execl(BITCROP_PATH, BITCROP_PATH, argument, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(in[0]);
  ::close(out[1]);
  Ending ending;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!(ending.seen_waiting = waits_in(pid, waiting_call(moment))) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const auto volley = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k) {
    ::kill(pid, SIGINT);
    if (rest_in_write_out && k == 0) {
      while (!waits_in(pid, waiting_call(Moment::WRITE_OUT)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > volley + 10s) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ::close(in[1]);
      ::close(out[0]);
      if (writer >= 0) ::close(writer);
      return ending;  // ended stays false: it hung
    }
    std::this_thread::sleep_for(1ms);
  }
  ending.after_volley = std::chrono::steady_clock::now() - volley;
  ending.ended = true;
  ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  std::string all;
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(got));
  ending.output = all.substr(std::min(filled, all.size()));
  ::close(in[1]);
  ::close(out[0]);
  if (writer >= 0) ::close(writer);
  return ending;
}

TEST(Bursts, AnyNumberOfBreaksAtAnyWaitEndTheRunOnceWith255AndTheTextOnce) {
  const Moment moments[] = {Moment::PROMPT, Moment::INPUT_FIFO, Moment::OUTPUT_FIFO};
  for (Moment moment : moments) {
    const std::string text = moment == Moment::PROMPT ? BITCROP_HEADER + BITCROP_PROMPT : BITCROP_HEADER;
    for (int count : {1, 2, 20, 200}) {
      SCOPED_TRACE(std::string(moment_name(moment)) + ", " + std::to_string(count) + " SIGINTs");
      int wrong = 0;
      for (int run = 0; run < runs(); ++run) {
        TempDir folder;
        const Ending ending = run_with_volley(folder, moment, count);
        // A tool that does not wait there (an output FIFO opened without
        // waiting for its reader) is wrong however it ends.
        ASSERT_TRUE(ending.seen_waiting) << "run " << run << ": never seen waiting; status " << ending.status;
        const bool right = ending.ended && ending.signal == 0 && ending.status == 255 && ending.output == text;
        if (!right && wrong++ == 0) {
          ADD_FAILURE() << "run " << run << ": " << (ending.ended ? "" : "hung; ") << "status " << ending.status
                        << ", killed by signal " << ending.signal << ", output \"" << ending.output << "\"";
        }
      }
      EXPECT_EQ(wrong, 0) << "of " << runs() << " runs";
    }
  }
}

// A write-out that cannot proceed ends at a break, at once and without the
// error line: one break into the end of a complete run, or a second one after
// the break at the prompt began the end; a volley alike.
TEST(Bursts, ABreakEndsAStalledWriteOutWithin1s) {
  struct {
    const char* why;
    Moment moment;
    int count;
    bool rest_in_write_out;
  } cases[] = {
      {"one break into the end of a complete run", Moment::WRITE_OUT, 1, false},
      {"200 breaks into the end of a complete run", Moment::WRITE_OUT, 200, false},
      {"a second break once the break at the prompt began the end", Moment::PROMPT, 2, true},
      {"199 more once the break at the prompt began the end", Moment::PROMPT, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (int run = 0; run < runs(); ++run) {
      TempDir folder;
      const Ending ending = run_with_volley(folder, c.moment, c.count, true, c.rest_in_write_out);
      ASSERT_TRUE(ending.seen_waiting) << "never seen waiting";
      ASSERT_TRUE(ending.ended) << "hung";
      EXPECT_EQ(ending.signal, 0);
      EXPECT_EQ(ending.status, 255);
      EXPECT_LT(ending.after_volley, 1000ms);
      EXPECT_EQ(ending.output.find("Runtime error"), std::string::npos);
    }
  }
}

}  // namespace
