// Volleys of SIGINT, as a supervisor or a terminal whose process group is
// signalled from several sides sends them, landed while the tool waits at a
// chosen moment. However many come, the run ends once: with 255, no error
// line, the console text that was waiting written exactly once, never killed
// by the signal itself and never left hanging. The tool is seen to stand in
// its wait (/proc/PID/syscall) before the volley, so no row passes by timing.
// And single breaks aimed by a hardware watchpoint at the instant after each
// look at the break flag, which no volley can hit.
#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "frame/host/host_posix.h"
#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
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

// The waits a break must end, and the console text waiting at each.
const Moment WAITS[] = {Moment::PROMPT, Moment::INPUT_FIFO, Moment::OUTPUT_FIFO};

std::string waiting_text(Moment moment) {
  return moment == Moment::PROMPT ? BITCROP_HEADER + BITCROP_PROMPT : BITCROP_HEADER;
}

// Whether the process has its SIGINT handler installed.
bool interrupt_caught(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) & 2u) != 0;
  }
  return false;
}

// Whether the process stands in the system call number, SIGINT caught.
bool waits_in(pid_t pid, long call) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return interrupt_caught(pid) && (syscall >> number) && number == call;
}

// How a run ended; ended stays false when it hung and was killed.
struct End {
  bool ended = false;
  int status = -1;      // the exit status
  int signal = 0;       // the signal that killed it, if one did
  std::string output;   // what reached standard output after the bytes the test put there
};

struct Ending : End {
  bool seen_waiting = false;  // the tool stood in its wait before the volley
  std::chrono::steady_clock::duration after_volley{};
};


// A bitcrop child started for its moment: its pipes, an input FIFO's writer
// held for it, and the bytes put into a stalled output before it started.
struct Child {
  pid_t pid = -1;
  int input = -1;   // the write end of its standard input, held open
  int output = -1;  // the read end of its standard output
  int writer = -1;
  std::size_t filled = 0;
};

// Starts bitcrop in folder for the moment. With stalled, standard output is a
// full pipe that is read only once the run has ended; with traced, the child
// stops at its exec for the test to trace it.
Child start(const TempDir& folder, Moment moment, bool stalled, bool traced = false) {
  test::write_file(folder / "p.raw", test::screen());
  Child child;
  if (moment == Moment::INPUT_FIFO) {
    ::unlink((folder / "q.raw").c_str());
    if (::mkfifo((folder / "q.raw").c_str(), 0666) != 0) return {};
    // Held read-write, so that opening it never blocks here and the tool
    // always finds a writer.
    child.writer = ::open((folder / "q.raw").c_str(), O_RDWR | O_NONBLOCK);
    if (child.writer < 0 || ::write(child.writer, "part", 4) != 4) return {};
  }
  if (moment == Moment::OUTPUT_FIFO) {
    ::unlink((folder / "p.srf").c_str());
    if (::mkfifo((folder / "p.srf").c_str(), 0666) != 0) return {};
  }
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
  if (stalled) {
    ::fcntl(out[1], F_SETFL, O_NONBLOCK);
    const std::string chunk(4096, 'x');
    for (ssize_t put; (put = ::write(out[1], chunk.data(), chunk.size())) > 0;) {
      child.filled += static_cast<std::size_t>(put);
    }
    ::fcntl(out[1], F_SETFL, 0);
  }
  const char* argument = moment == Moment::PROMPT ? nullptr : moment == Moment::INPUT_FIFO ? "q" : "p";
  child.pid = ::fork();
  if (child.pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    for (int handle : {in[0], in[1], out[0], out[1], child.writer}) {
      if (handle > 2) ::close(handle);
    }
    if (::chdir(folder.path().c_str()) != 0) ::_exit(120);
    ::signal(SIGINT, SIG_DFL);  // a tool started with it ignored never catches it
    if (traced) {
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // LeakSanitizer cannot run under a tracer
      if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(122);
    }
    ::execl(BITCROP_PATH, BITCROP_PATH, argument, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(in[0]);
  ::close(out[1]);
  child.input = in[1];
  child.output = out[0];
  return child;
}

// What the ended child wrote after the bytes put there first; closes the
// test's handles.
std::string collected(const Child& child) {
  std::string all;
  char buffer[4096];
  for (ssize_t got; (got = ::read(child.output, buffer, sizeof buffer)) > 0;) {
    all.append(buffer, static_cast<std::size_t>(got));
  }
  for (int handle : {child.input, child.output, child.writer}) {
    if (handle >= 0) ::close(handle);
  }
  return all.substr(std::min(child.filled, all.size()));
}

// The end of a child that waitpid saw end with status.
void record_end(End& end, const Child& child, int status) {
  end.ended = true;
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end.output = collected(child);
}

void killed(const Child& child) {
  int status = 0;
  ::kill(child.pid, SIGKILL);
  ::waitpid(child.pid, &status, 0);
  collected(child);
}

// One run of bitcrop in folder, waiting at the moment, then count SIGINTs.
// With rest_in_write_out, the breaks after the first come once the end's
// write-out waits.
Ending run_with_volley(const TempDir& folder, Moment moment, int count, bool stalled = false,
                       bool rest_in_write_out = false) {
  const Child child = start(folder, moment, stalled);
  if (child.pid < 0) return {};
  Ending ending;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!(ending.seen_waiting = waits_in(child.pid, waiting_call(moment))) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  const auto volley = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k) {
    ::kill(child.pid, SIGINT);
    if (rest_in_write_out && k == 0) {
      while (!waits_in(child.pid, waiting_call(Moment::WRITE_OUT)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
      }
    }
  }
  int status = 0;
  while (::waitpid(child.pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > volley + 10s) {
      killed(child);
      return ending;  // ended stays false: it hung
    }
    std::this_thread::sleep_for(1ms);
  }
  ending.after_volley = std::chrono::steady_clock::now() - volley;
  record_end(ending, child, status);
  return ending;
}

TEST(Bursts, AnyNumberOfBreaksAtAnyWaitEndTheRunOnceWith255AndTheTextOnce) {
  for (Moment moment : WAITS) {
    const std::string text = waiting_text(moment);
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

// The moment a volley cannot aim at: a break that lands right after the tool
// looked at its break flag, before the wait that follows, with no system call
// between them that strace could stop in. A hardware watchpoint on the flag
// stops the tool after each read or write of it.
struct Aimed : End {
  bool traced = false;      // the watchpoint was set
  int accesses = 0;         // stops at the flag so far
  bool break_sent = false;  // SIGINT went in at the chosen stop, with the handler installed
  bool waited = false;      // without a break: the tool came to stand in its wait
  std::chrono::steady_clock::duration after_break{};  // from the last break sent to the end
};

// The flag's offset in the tool's file, as its symbol table gives it; 0 when
// nm finds no such symbol.
std::uintptr_t flag_offset() {
  test::Launch launch;
  launch.arguments = {"nm", BITCROP_PATH};
  const test::Outcome symbols = test::run_tool("/usr/bin/env", ".", launch);
  std::istringstream lines(symbols.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (fields >> address >> kind >> name && name == frame::BREAK_FLAG_SYMBOL) return std::stoull(address, nullptr, 16);
  }
  return 0;
}

// Where the tool's file is mapped at offset 0 in the child.
std::uintptr_t load_address(pid_t pid) {
  const std::string tool = std::filesystem::canonical(BITCROP_PATH);
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, permissions, offset, device, inode, path;
    fields >> range >> permissions >> offset >> device >> inode;
    std::getline(fields >> std::ws, path);  // the rest of the line, spaces and all
    if (path == tool && std::stoull(offset, nullptr, 16) == 0) return std::stoull(range, nullptr, 16);
  }
  return 0;
}

// ptrace takes its address and data as pointer-sized words.
void* word(std::uintptr_t value) { return reinterpret_cast<void*>(value); }

// Where a run under the watchpoint is aimed.
struct Aim {
  Moment moment;
  bool stalled = false;  // standard output a full pipe that nobody reads until the end
  int at = 0;            // SIGINT right after this access to the flag; 0: none
  bool second = false;   // another SIGINT at the next access, which the handler makes
};

// One run under the watchpoint. Without a break it ends once the tool waits
// at the moment, or, for a write-out with room, when the tool ends.
Aimed run_aimed(const TempDir& folder, std::uintptr_t offset, const Aim& aim) {
  Aimed aimed;
  const Child child = start(folder, aim.moment, aim.stalled, true);
  int status = 0;
  if (child.pid < 0 || ::waitpid(child.pid, &status, 0) != child.pid || !WIFSTOPPED(status)) return aimed;
#if defined(__x86_64__)
  // Debug register 0 holds the address, 7 enables it for reads and writes
  // of 4 bytes.
  static_assert(sizeof frame_break_requested == 4, "the watchpoint covers 4 bytes");
  constexpr std::uintptr_t WATCH_0 = 1u | (3u << 16) | (3u << 18);
  const std::uintptr_t flag = load_address(child.pid) + offset;
  aimed.traced = ::ptrace(PTRACE_SETOPTIONS, child.pid, nullptr, word(PTRACE_O_EXITKILL)) == 0 &&
                 ::ptrace(PTRACE_POKEUSER, child.pid, word(offsetof(struct user, u_debugreg[0])), word(flag)) == 0 &&
                 ::ptrace(PTRACE_POKEUSER, child.pid, word(offsetof(struct user, u_debugreg[7])), word(WATCH_0)) == 0;
#endif
  if (!aimed.traced) {
    killed(child);
    return aimed;
  }
  const bool runs_to_its_end = aim.moment == Moment::WRITE_OUT && !aim.stalled;
  std::chrono::steady_clock::time_point sent{};
  int pass_on = 0;
  for (;;) {
    ::ptrace(PTRACE_CONT, child.pid, nullptr, word(static_cast<std::uintptr_t>(pass_on)));
    pass_on = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (::waitpid(child.pid, &status, WNOHANG) == 0) {
      if ((aim.at == 0 && !runs_to_its_end && (aimed.waited = waits_in(child.pid, waiting_call(aim.moment)))) ||
          std::chrono::steady_clock::now() > deadline) {
        killed(child);
        return aimed;  // ended stays false
      }
      std::this_thread::sleep_for(100us);
    }
    if (!WIFSTOPPED(status)) break;
    if (WSTOPSIG(status) != SIGTRAP) {
      pass_on = WSTOPSIG(status);
    } else if (++aimed.accesses == aim.at) {
      if (!interrupt_caught(child.pid)) {
        killed(child);
        return aimed;  // before the handler is installed: the default kills, as it must
      }
      aimed.break_sent = true;
      pass_on = SIGINT;
      sent = std::chrono::steady_clock::now();
    } else if (aim.second && aimed.accesses == aim.at + 1) {
      // The handler runs with SIGINT blocked: this one waits until the
      // handler has left, by its jump or its return.
      ::kill(child.pid, SIGINT);
      sent = std::chrono::steady_clock::now();
    }
  }
  aimed.after_break = std::chrono::steady_clock::now() - sent;
  record_end(aimed, child, status);
  return aimed;
}

// The flag must be there to be watched: on x86-64 a tool without it, or a
// watchpoint that cannot be set, is a failure, never a silent skip.
std::uintptr_t watched_flag() {
  const std::uintptr_t offset = flag_offset();
#if defined(__x86_64__)
  EXPECT_NE(offset, 0u) << "nm finds no " << frame::BREAK_FLAG_SYMBOL << " in " << BITCROP_PATH;
#endif
  return offset;
}

// A run for each of the first accesses to the flag, with a break right after
// it and standard output a pipe with room: each ends with 255 and text
// once. Accesses before the handler is installed send no break.
void expect_255_after_each_access(std::uintptr_t offset, Moment moment, int accesses, const std::string& text) {
  int sent = 0;
  for (int at = 1; at <= accesses; ++at) {
    TempDir folder;
    const Aimed run = run_aimed(folder, offset, {moment, false, at});
    if (!run.break_sent) continue;
    ++sent;
    EXPECT_TRUE(run.ended && run.signal == 0 && run.status == 255 && run.output == text)
        << "a break after access " << at << " of " << accesses << ": " << (run.ended ? "" : "hung; ") << "status "
        << run.status << ", killed by signal " << run.signal << ", output \"" << run.output << "\"";
  }
  EXPECT_GT(sent, 0) << "the handler was never seen installed";
}

// Every access to the flag from the handler's installation until the tool
// waits at the moment gets its own run, with the break right after it: each
// ends with 255 and the text once. A tool that armed its way out of the wait
// only after its last look would wait there for good.
TEST(Bursts, ABreakRightAfterAnyLookAtTheFlagEndsTheRunWith255) {
  const std::uintptr_t offset = watched_flag();
  if (offset == 0) GTEST_SKIP() << "no x86-64 debug registers to watch the flag with";
  for (Moment moment : WAITS) {
    SCOPED_TRACE(moment_name(moment));
    const std::string text = waiting_text(moment);
    TempDir first;
    const Aimed unbroken = run_aimed(first, offset, {moment});
    ASSERT_TRUE(unbroken.traced) << "the watchpoint could not be set (ptrace POKEUSER of the debug registers)";
    ASSERT_TRUE(unbroken.waited) << "never seen waiting, after " << unbroken.accesses << " accesses to the flag";
    expect_255_after_each_access(offset, moment, unbroken.accesses, text);
  }
}

// The end's write-out of a complete run. With room in the pipe, a break
// after any access from the handler's installation to the end ends the run
// with 255 and the console text once and whole: the write goes on, and the
// break is taken after it (at the latest by restore_handlers). With a full
// pipe that nobody reads, a break right after the write-out's last look
// leaves the write within 1 s, and so does a second break that comes while
// the handler of the first still runs, at the write-out or at the prompt.
TEST(Bursts, ABreakAimedAtTheWriteOutEndsTheRunWith255) {
  const std::uintptr_t offset = watched_flag();
  if (offset == 0) GTEST_SKIP() << "no x86-64 debug registers to watch the flag with";
  {
    SCOPED_TRACE("a pipe with room");
    TempDir first;
    const Aimed unbroken = run_aimed(first, offset, {Moment::WRITE_OUT});
    ASSERT_TRUE(unbroken.traced) << "the watchpoint could not be set (ptrace POKEUSER of the debug registers)";
    ASSERT_TRUE(unbroken.ended && unbroken.status == 0 && unbroken.output == BITCROP_HEADER)
        << "status " << unbroken.status << ", output \"" << unbroken.output << "\"";
    expect_255_after_each_access(offset, Moment::WRITE_OUT, unbroken.accesses, BITCROP_HEADER);
  }
  // The jump out of a wait leaves SIGINT blocked until the break is taken:
  // a second break that came during the handler is seen only then, and so
  // ends the write-out that the first break's end stalls in.
  const struct {
    const char* why;
    Moment moment;
    bool second;
  } stalled[] = {
      {"a full pipe, a break after the write-out's last look", Moment::WRITE_OUT, false},
      {"a full pipe, a second break into the handler of a break at the write-out", Moment::WRITE_OUT, true},
      {"a full pipe, a second break into the handler of a break at the prompt", Moment::PROMPT, true},
  };
  for (const auto& c : stalled) {
    SCOPED_TRACE(c.why);
    TempDir first;
    const Aimed unbroken = run_aimed(first, offset, {c.moment, true});
    ASSERT_TRUE(unbroken.waited) << "never seen waiting";
    for (int run_number = 0; run_number < 5; ++run_number) {
      TempDir folder;
      const Aimed run = run_aimed(folder, offset, {c.moment, true, unbroken.accesses, c.second});
      ASSERT_TRUE(run.break_sent) << "the handler was not installed at the last look before the wait";
      EXPECT_TRUE(run.ended && run.signal == 0 && run.status == 255 && run.after_break < 1s)
          << (run.ended ? "" : "hung; ") << "status " << run.status << ", killed by signal " << run.signal
          << ", ended " << std::chrono::duration_cast<std::chrono::milliseconds>(run.after_break).count()
          << " ms after the break";
      EXPECT_EQ(run.output, "");
    }
  }
}

// A jump out of a system call is sound only while the tool has one thread:
// it has exactly one at each of its waits, the write-out's last among them.
TEST(Bursts, TheToolRunsOneThreadAtEveryWait) {
  for (Moment moment : {Moment::PROMPT, Moment::INPUT_FIFO, Moment::OUTPUT_FIFO, Moment::WRITE_OUT}) {
    SCOPED_TRACE(moment_name(moment));
    TempDir folder;
    const Child child = start(folder, moment, moment == Moment::WRITE_OUT);
    ASSERT_GT(child.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    bool waiting = false;
    while (!(waiting = waits_in(child.pid, waiting_call(moment))) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    std::ifstream status("/proc/" + std::to_string(child.pid) + "/status");
    std::string threads;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Threads:", 0) == 0) threads = line.substr(8);
    }
    killed(child);
    ASSERT_TRUE(waiting) << "never seen waiting";
    EXPECT_EQ(std::stoi(threads), 1);
  }
}

}  // namespace
