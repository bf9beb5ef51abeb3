// Every host call of a successful run, failed once in every way it can fail:
// each rerun must end at the next check with that failure's code, write the
// console text so far and one error line, call nothing but the end sequence
// afterwards, and leave the files as the failure tables say. The calls come
// from the successful run itself, so a call added to a run is swept too.
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "bitcrop/convert_screen.h"
#include "fontgrab/extract_font.h"
#include "tests/frame_fixture.h"
#include "tests/texts.h"

namespace {

using test::Call;
using test::MemoryHost;
using test::Service;

struct Tool {
  const char* name;
  void (*program)();
  std::string input_name;
  std::string input_bytes;
  std::string output_name;
};

struct Variant {
  const Tool* tool;
  bool prompt;          // the name typed at the prompt instead of given as the argument
  bool output_device;   // standard output a character device instead of a file
};

void PrintTo(const Variant& v, std::ostream* out) {
  *out << v.tool->name << (v.prompt ? " prompt" : " argument") << (v.output_device ? " to device" : " to file");
}

std::string bytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * seed) >> 3);
  return out;
}

const Tool BITCROP{"bitcrop", bitcrop::convert_screen, "pic.raw", bytes(64000, 7), "pic.srf"};
const Tool FONTGRAB{"fontgrab", fontgrab::extract_font, "font", bytes(4200, 13), "FONT.BIN"};
const std::string OLD_OUTPUT = "old bytes";

void set_up(MemoryHost& host, const Variant& v) {
  host.output_is_device = v.output_device;
  const std::string base = v.tool == &BITCROP ? "pic" : "font";
  if (v.prompt) {
    host.input = base + "\r\n";
  } else {
    host.arguments = {base};
  }
  host.files[v.tool->input_name].bytes = v.tool->input_bytes;
  host.files[v.tool->output_name].bytes = OLD_OUTPUT;
}

struct Fault {
  enum Kind { ERROR, SHORT, NO_ROOM } kind;
  std::uint16_t code;  // for ERROR
};

// The ways a call can fail; no entry for calls that cannot.
std::vector<Fault> faults_of(const Call& call) {
  switch (call.service) {
    case Service::READ_CONSOLE: return {{Fault::ERROR, 6}, {Fault::ERROR, 161}};
    case Service::READ: return {{Fault::ERROR, 161}, {Fault::ERROR, 154}, {Fault::SHORT, 0}};
    case Service::WRITE: return {{Fault::ERROR, 6}, {Fault::ERROR, 160}, {Fault::SHORT, 0}};
    case Service::OPEN: return {{Fault::ERROR, 2}, {Fault::ERROR, 3}, {Fault::ERROR, 4}, {Fault::ERROR, 5}, {Fault::ERROR, 152}};
    case Service::CREATE: return {{Fault::ERROR, 3}, {Fault::ERROR, 4}, {Fault::ERROR, 5}, {Fault::ERROR, 150}};
    case Service::SEEK: return {{Fault::ERROR, 156}};
    case Service::CLOSE: return {{Fault::ERROR, 162}, {Fault::ERROR, 152}};
    case Service::ALLOCATE: return {{Fault::NO_ROOM, 0}};
    default: return {};
  }
}

class FaultSweep : public ::testing::TestWithParam<Variant> {
 protected:
  void SetUp() override {
    set_up(baseline, GetParam());
    ASSERT_EQ(baseline.run(GetParam().tool->program), 0);
    for (std::size_t i = 0; i < baseline.calls.size(); ++i) {
      if (baseline.calls[i].service == Service::RESTORE_HANDLERS) end_sequence = i + 1;
      if (baseline.calls[i].service == Service::CREATE) create_call = i + 1;
    }
    // The end sequence starts with its write-out of waiting console output.
    while (end_sequence > 1 && baseline.calls[end_sequence - 2].service == Service::WRITE &&
           baseline.calls[end_sequence - 2].handle == frame::STANDARD_OUTPUT) {
      --end_sequence;
    }
  }

  // Console bytes that a run ending at call k has written: on a device, those
  // of the writes before k; to a file, everything placed, written at the end.
  std::string console_so_far(std::size_t k) const {
    if (!GetParam().output_device) return baseline.output;
    return written_before(k);
  }

  // Console bytes that the writes before call k handed to the host.
  std::string written_before(std::size_t k) const {
    std::size_t written = 0;
    for (std::size_t i = 0; i + 1 < k; ++i) {
      const Call& call = baseline.calls[i];
      if (call.service == Service::WRITE && call.handle == frame::STANDARD_OUTPUT) written += call.size;
    }
    return baseline.output.substr(0, written);
  }

  // The calls after k: only the end sequence, in its order.
  ::testing::AssertionResult only_end_sequence_after(const MemoryHost& run, std::size_t k, bool error_line) const {
    std::vector<Service> expected;
    std::size_t i = k;
    if (i < run.calls.size() && run.calls[i].service == Service::WRITE &&
        run.calls[i].handle == frame::STANDARD_OUTPUT) {
      ++i;
    }
    for (; i < run.calls.size(); ++i) expected.push_back(run.calls[i].service);
    const std::vector<Service> allowed =
        error_line ? std::vector<Service>{Service::RESTORE_HANDLERS, Service::WRITE_DIRECT, Service::TERMINATE}
                   : std::vector<Service>{Service::RESTORE_HANDLERS, Service::TERMINATE};
    if (expected != allowed) {
      auto failure = ::testing::AssertionFailure() << "calls after " << k << ":";
      for (std::size_t j = k; j < run.calls.size(); ++j) failure << " " << test::service_name(run.calls[j].service);
      return failure;
    }
    return ::testing::AssertionSuccess();
  }

  MemoryHost baseline;
  std::size_t end_sequence = 0;  // first call of the end sequence
  std::size_t create_call = 0;
};

TEST_P(FaultSweep, EveryFailureOfEveryCallEndsAtTheNextCheckWithItsCode) {
  const Variant& v = GetParam();
  std::map<std::size_t, std::string> location_of_call;
  std::size_t injected = 0;
  for (std::size_t k = 1; k < baseline.calls.size(); ++k) {
    const Call& call = baseline.calls[k - 1];
    for (const Fault& fault : faults_of(call)) {
      MemoryHost run;
      set_up(run, v);
      std::uint16_t code = fault.code;
      if (fault.kind == Fault::NO_ROOM) {
        run.fail_call = k;
        code = frame::NO_MEMORY;
      } else if (fault.kind == Fault::ERROR) {
        run.fail_call = k;
        run.fail_code = fault.code;
      } else {
        if (call.size == 0) continue;
        run.short_call = k;
        run.short_count = call.size - 1;
        code = call.service == Service::READ ? frame::SHORT_READ : frame::SHORT_WRITE;
      }
      const bool console_write = call.service == Service::WRITE && call.handle == frame::STANDARD_OUTPUT;
      // Neither a short write to a device nor anything in the end sequence is a failure.
      if ((fault.kind == Fault::SHORT && console_write && v.output_device) || k >= end_sequence) code = 0;
      ++injected;
      const std::string what = std::string("call ") + std::to_string(k) + " (" + test::service_name(call.service) +
                               ") fault " + std::to_string(fault.kind) + "/" + std::to_string(fault.code);
      SCOPED_TRACE(what);

      const int status = run.run(v.tool->program);
      EXPECT_EQ(status, code % 256);
      const std::string& input_after = run.files[v.tool->input_name].bytes;
      EXPECT_EQ(input_after, v.tool->input_bytes);
      if (code == 0) {
        EXPECT_EQ(run.files[v.tool->output_name].bytes, baseline.files[v.tool->output_name].bytes);
        continue;
      }

      const std::string console = console_so_far(k);
      ASSERT_EQ(run.output.substr(0, console.size()), console);
      const std::string line = run.output.substr(console.size());
      // Its code; the location depends on the call.
      EXPECT_EQ(line.size(), test::error_line(code, 0, 0).size()) << run.output;
      EXPECT_EQ(line.substr(0, 21), test::error_line_head(code, 0).substr(0, 21));
      EXPECT_TRUE(only_end_sequence_after(run, k, true));

      const std::string& output_after = run.files[v.tool->output_name].bytes;
      if (k <= create_call) {
        EXPECT_EQ(output_after, OLD_OUTPUT) << "an output that was not created must stay as it was";
      } else if (call.service == Service::WRITE && !console_write) {
        const std::string& full = baseline.files[v.tool->output_name].bytes;
        EXPECT_EQ(output_after, fault.kind == Fault::SHORT ? full.substr(0, full.size() - 1) : "");
      } else if (call.service == Service::CLOSE) {
        EXPECT_EQ(output_after, baseline.files[v.tool->output_name].bytes);
      }

      auto [known, fresh] = location_of_call.emplace(k, line.substr(21, 9));
      if (!fresh) {
        EXPECT_EQ(known->second, line.substr(21, 9)) << "one check, one location";
      }
    }
  }
  std::set<std::string> distinct;
  for (const auto& [k, location] : location_of_call) distinct.insert(location);
  EXPECT_EQ(distinct.size(), location_of_call.size()) << "two checks share a location";
  EXPECT_GT(injected, 10u);
  RecordProperty("injected_faults", static_cast<int>(injected));
  std::printf("%s: %zu injected faults over %zu calls\n", v.tool->name, injected, baseline.calls.size());
}

TEST_P(FaultSweep, BreakAtEveryConsoleCallEndsWith255AndWritesWaitingOutputOnce) {
  const Variant& v = GetParam();
  for (std::size_t k = 1; k < baseline.calls.size(); ++k) {
    const Call& call = baseline.calls[k - 1];
    const bool console = (call.service == Service::WRITE && call.handle == frame::STANDARD_OUTPUT) ||
                         call.service == Service::READ_CONSOLE;
    if (!console) continue;
    SCOPED_TRACE("break at call " + std::to_string(k));
    MemoryHost run;
    set_up(run, v);
    run.break_call = k;
    const int status = run.run(v.tool->program);
    if (k >= end_sequence) {
      // In the end sequence's write-out: its bytes count as gone, and the
      // break ends the run at once, with the files as the run left them.
      EXPECT_EQ(status, 255);
      EXPECT_EQ(run.output, written_before(k));
      EXPECT_TRUE(only_end_sequence_after(run, k, false));
      EXPECT_EQ(run.files[v.tool->output_name].bytes, baseline.files[v.tool->output_name].bytes);
      continue;
    }
    EXPECT_EQ(status, 255);
    EXPECT_EQ(run.output, console_so_far(k));
    EXPECT_TRUE(only_end_sequence_after(run, k, false));
    EXPECT_EQ(run.files[v.tool->output_name].bytes, OLD_OUTPUT);
  }
}

// A break that lands once a call has taken effect, before it answers (the
// bytes moved, the file created): the run ends with 255 all the same, writes
// the console text once, and keeps what the call did; nothing is done twice.
TEST_P(FaultSweep, BreakJustAfterEveryCallTookEffectEndsWith255AndDoesNothingTwice) {
  const Variant& v = GetParam();
  const std::string& full = baseline.files[v.tool->output_name].bytes;
  for (std::size_t k = 1; k < end_sequence; ++k) {
    const Service service = baseline.calls[k - 1].service;
    if (service == Service::INSTALL_HANDLERS || service == Service::DEVICE_QUERY || service == Service::ALLOCATE) {
      continue;  // a look or a set-up, with no effect a break could land after
    }
    SCOPED_TRACE("break after call " + std::to_string(k) + ", " + test::service_name(service));
    MemoryHost run;
    set_up(run, v);
    run.break_after_call = k;
    EXPECT_EQ(run.run(v.tool->program), 255);
    EXPECT_EQ(run.output, console_so_far(k + 1));
    EXPECT_TRUE(only_end_sequence_after(run, k, false));
    const std::string& output = run.files[v.tool->output_name].bytes;
    if (k < create_call) {
      EXPECT_EQ(output, OLD_OUTPUT);
    } else {
      EXPECT_EQ(full.rfind(output, 0), 0u) << "the output holds what the calls before the break wrote";
    }
    EXPECT_EQ(run.files[v.tool->input_name].bytes, v.tool->input_bytes);
  }
}

std::string variant_name(const ::testing::TestParamInfo<Variant>& info) {
  return std::string(info.param.tool->name) + (info.param.prompt ? "Prompt" : "Argument") +
         (info.param.output_device ? "ToDevice" : "ToFile");
}

INSTANTIATE_TEST_SUITE_P(Tools, FaultSweep,
                         ::testing::Values(Variant{&BITCROP, false, false}, Variant{&BITCROP, true, false},
                                           Variant{&BITCROP, false, true}, Variant{&BITCROP, true, true},
                                           Variant{&FONTGRAB, false, false}, Variant{&FONTGRAB, true, false},
                                           Variant{&FONTGRAB, false, true}, Variant{&FONTGRAB, true, true}),
                         variant_name);

}  // namespace
