/*
 * Exercises the ByteFile operations against a simulated host whose files are strings in memory and
 * which records the calls made to it. A file is bound to a name, opened or created, positioned,
 * read or written, and closed; each step reports through the shared io_result, which tests set
 * back to 0 when they need to tell one step's code from an earlier one. Failures are injected by
 * giving the host the number of the call that should fail and the code to return. Many tests also
 * count the recorded calls, to prove that an operation was refused or satisfied without reaching
 * the host.
 */
#include "frame/bytefile.h"

#include <string>

#include "tests/frame_fixture.h"

namespace {

using frame::ByteFile;
using frame::FileState;
using frame::io_result;
using test::Service;

class ByteFileTest : public test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // Each digit equals its own offset, so the bytes read show directly where a read began. The
    // length of 10 is what the short-read cases are measured against.
    host.files["in.dat"].bytes = "0123456789";
    start();
  }
  ByteFile file;
  char buffer[32] = {};
};

// A name holding a NUL would reach the system as the shorter name before it:
// refused on every host, before any call.
TEST_F(ByteFileTest, ANameHoldingANulIsRefusedBeforeAnyCall) {
  // This file makes the test meaningful: if the name were cut at the NUL, the open would find it
  // and succeed.
  host.files["in"].bytes = "another file";
  // The explicit length of 7 is needed because a string built from the literal alone would stop at
  // the NUL and bind plain "in".
  frame::bind_file(file, std::string("in\0.dat", 7));
  frame::open_existing(file, 1);
  EXPECT_EQ(io_result, frame::FILE_NOT_FOUND);
  io_result = 0;
  frame::bind_file(file, std::string("new\0x", 5));
  frame::create_file(file, 1);
  // Opening and creating refuse the same kind of name with different codes: file not found for the
  // first, path not found for the second.
  EXPECT_EQ(io_result, frame::PATH_NOT_FOUND);
  EXPECT_EQ(count(Service::OPEN) + count(Service::CREATE), 0u);
  EXPECT_EQ(file.state, FileState::CLOSED);
  EXPECT_FALSE(host.files.contains("new"));
}

TEST_F(ByteFileTest, ReadsAnExactBlockAfterPositioning) {
  frame::bind_file(file, "in.dat");
  frame::open_existing(file, 1);
  frame::seek_file(file, 3);
  frame::read_exact(file, buffer, 4);
  frame::close_file(file);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(file.state, FileState::CLOSED);
  // The whole block has to arrive through a single host read.
  EXPECT_EQ(count(Service::READ), 1u);
}

TEST_F(ByteFileTest, ShortReadLeaves100AndTheBytesThatCame) {
  struct {
    std::int32_t position;
    std::uint16_t count;
    std::uint16_t code;
  } cases[] = {
      {0, 10, 0},    // ends exactly at the end of the file
      {0, 11, 100},  // one byte more than there is
      {10, 1, 100},  // at the end
      {50, 1, 100},  // past the end: the positioning itself is no failure
  };
  // A row fails when position plus count goes beyond 10: 0 + 10 fits, 0 + 11 does not.
  for (const auto& c : cases) {
    io_result = 0;
    frame::bind_file(file, "in.dat");
    frame::open_existing(file, 1);
    frame::seek_file(file, c.position);
    // Checked before the read, so that a failure of the positioning cannot be mistaken for the
    // short read.
    EXPECT_EQ(io_result, 0) << c.position;
    frame::read_exact(file, buffer, c.count);
    EXPECT_EQ(io_result, c.code) << c.position << " " << c.count;
  }
}

TEST_F(ByteFileTest, CreateEmptiesAndWriteFillsTheFile) {
  host.files["out.dat"].bytes = std::string(5000, 'o');
  frame::bind_file(file, "out.dat");
  frame::create_file(file, 1);
  // The file is emptied by the creation itself, before anything is written.
  EXPECT_EQ(host.files["out.dat"].bytes, "");
  frame::write_exact(file, "abc", 3);
  frame::close_file(file);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(host.files["out.dat"].bytes, "abc");
}

TEST_F(ByteFileTest, FullMediumLeaves101AndKeepsWhatWasAccepted) {
  // With room for 2 bytes, a write of 3 is accepted in part: "ab" stays in the file and the
  // missing third byte is reported.
  host.free_space = 2;
  frame::bind_file(file, "out.dat");
  frame::create_file(file, 1);
  frame::write_exact(file, "abc", 3);
  EXPECT_EQ(io_result, frame::SHORT_WRITE);
  EXPECT_EQ(host.files["out.dat"].bytes, "ab");
}

TEST_F(ByteFileTest, ZeroCountMakesNoCall) {
  frame::bind_file(file, "in.dat");
  frame::open_existing(file, 1);
  // Taken after the open, so the comparison covers just the two operations with a zero count.
  const std::size_t calls = host.calls.size();
  frame::read_exact(file, buffer, 0);
  frame::write_exact(file, buffer, 0);
  EXPECT_EQ(host.calls.size(), calls);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(host.files["in.dat"].bytes, "0123456789");
}

// Code 102 means that open or create found no bound name; 103 means that an operation needing an
// open file did not have one. Seeking or closing a file that was never bound therefore gives 103,
// not 102. The row that reads zero bytes shows that the state is checked before the shortcut for
// empty counts.
TEST_F(ByteFileTest, OperationsOutOfOrderLeave102Or103AndChangeNothing) {
  struct {
    const char* what;
    void (*operation)(ByteFile&);
    bool bound;
    std::uint16_t code;
  } cases[] = {
      {"open never bound", [](ByteFile& f) { frame::open_existing(f, 1); }, false, 102},
      {"create never bound", [](ByteFile& f) { frame::create_file(f, 1); }, false, 102},
      {"seek never bound", [](ByteFile& f) { frame::seek_file(f, 0); }, false, 103},
      {"seek closed", [](ByteFile& f) { frame::seek_file(f, 0); }, true, 103},
      {"read closed", [](ByteFile& f) { char b[1]; frame::read_exact(f, b, 1); }, true, 103},
      {"read zero closed", [](ByteFile& f) { char b[1]; frame::read_exact(f, b, 0); }, true, 103},
      {"write closed", [](ByteFile& f) { frame::write_exact(f, "x", 1); }, true, 103},
      {"close closed", [](ByteFile& f) { frame::close_file(f); }, true, 103},
      {"close never bound", [](ByteFile& f) { frame::close_file(f); }, false, 103},
  };
  for (const auto& c : cases) {
    // A fresh object for each row, since the member file could carry a name or state over from the
    // row before.
    ByteFile subject;
    if (c.bound) frame::bind_file(subject, "in.dat");
    const FileState before = subject.state;
    const std::size_t calls = host.calls.size();
    io_result = 0;
    c.operation(subject);
    EXPECT_EQ(io_result, c.code) << c.what;
    EXPECT_EQ(subject.state, before) << c.what;
    EXPECT_EQ(host.calls.size(), calls) << c.what;
  }
}

TEST_F(ByteFileTest, HostCodesPassThroughUnchanged) {
  for (const std::uint16_t code : {2, 3, 4, 5, 150, 152, 162}) {
    for (const Service service : {Service::OPEN, Service::CREATE}) {
      io_result = 0;
      frame::bind_file(file, "in.dat");
      // Calls are numbered from 1, so the number recorded so far plus one picks out the next call,
      // here the open or create below.
      host.fail_call = host.calls.size() + 1;
      host.fail_code = code;
      if (service == Service::OPEN) frame::open_existing(file, 1);
      else frame::create_file(file, 1);
      EXPECT_EQ(io_result, code) << test::service_name(service);
      EXPECT_EQ(file.state, FileState::CLOSED);
    }
  }
  EXPECT_EQ(host.files["in.dat"].bytes, "0123456789");  // a failed create empties nothing
}

TEST_F(ByteFileTest, FailedCloseStillLeavesTheFileClosed) {
  frame::bind_file(file, "in.dat");
  frame::open_existing(file, 1);
  host.fail_call = host.calls.size() + 1;
  host.fail_code = frame::device_failure(frame::DRIVE_NOT_READY);
  frame::close_file(file);
  EXPECT_EQ(io_result, 152);
  // The file counts as closed even though the host reported a failure, so a second close would
  // give 103 instead of reaching the host again.
  EXPECT_EQ(file.state, FileState::CLOSED);
}

TEST_F(ByteFileTest, OpeningAnOpenFileClosesItFirstAndTheLaterCodeWins) {
  frame::bind_file(file, "in.dat");
  frame::open_existing(file, 1);
  const frame::Handle first = file.handle;
  frame::open_existing(file, 1);
  EXPECT_EQ(io_result, 0);
  // The last call recorded is the new open, so the one before it must be the close, and it must
  // carry the old handle.
  EXPECT_EQ(host.calls[host.calls.size() - 2].service, Service::CLOSE);
  EXPECT_EQ(host.calls[host.calls.size() - 2].handle, first);

  host.fail_call = host.calls.size() + 1;  // the implicit close
  host.fail_code = frame::device_failure(frame::WRITE_FAULT);
  // Only the name is replaced, which leaves the file open; the next open then has something to
  // close. That close fails with the write fault, the open fails because the name is missing, and
  // the second code is the one that remains.
  file.name = frame::Text("missing");
  frame::open_existing(file, 1);
  EXPECT_EQ(io_result, frame::FILE_NOT_FOUND);
  EXPECT_EQ(file.state, FileState::CLOSED);
}

TEST_F(ByteFileTest, EmptyNameStandsForTheStandardHandlesWithoutAHostCall) {
  host.input = std::string(20, 's');
  // Both are bound to an empty name, which differs from not being bound: that would give 102 on
  // opening.
  ByteFile in, out;
  frame::bind_file(in, "");
  frame::bind_file(out, "");
  const std::size_t calls = host.calls.size();
  frame::open_existing(in, 1);
  frame::create_file(out, 1);
  EXPECT_EQ(host.calls.size(), calls);
  EXPECT_EQ(in.handle, frame::STANDARD_INPUT);
  EXPECT_EQ(out.handle, frame::STANDARD_OUTPUT);
  frame::read_exact(in, buffer, 4);
  frame::close_file(in);
  frame::close_file(out);
  EXPECT_EQ(io_result, 0);
  // Closing these files succeeds without a host call, so the standard handles stay open for the
  // rest of the program.
  EXPECT_EQ(count(Service::CLOSE), 0u);
}

TEST_F(ByteFileTest, ReadOnlyFileIsRefusedForReadAndWriteAccess) {
  // The second member marks the file as read-only.
  host.files["ro.dat"] = {"data", true};
  frame::bind_file(file, "ro.dat");
  frame::open_existing(file, 1);
  EXPECT_EQ(io_result, frame::ACCESS_DENIED);
  io_result = 0;
  // The refused creation must not empty the file, which the final comparison of its bytes
  // confirms.
  frame::create_file(file, 1);
  EXPECT_EQ(io_result, frame::ACCESS_DENIED);
  EXPECT_EQ(host.files["ro.dat"].bytes, "data");
}

TEST_F(ByteFileTest, LongNamesAreKeptWhole) {
  // 251 + 4 makes 255 characters. The name recorded by the host must equal it in full, so a cut
  // anywhere on the way would show.
  const std::string name = std::string(251, 'n') + ".raw";
  host.files[name].bytes = "x";
  frame::bind_file(file, name);
  frame::open_existing(file, 1);
  EXPECT_EQ(io_result, 0);
  EXPECT_EQ(host.calls.back().name, name);
}

}  // namespace
