/*
 * Runs the POSIX host against the real system, with temporary files, pipes and devices under /dev,
 * and expects the frame's codes as answers. The fixture's tests provoke each fault for real, while
 * one table test feeds errno values straight to posix_error_code and so covers errors that are
 * hard to bring about. Handles are plain file descriptors here, so a test may open one itself and
 * pass it to the host, or close it behind the host's back.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "frame/codes.h"
#include "frame/host.h"
#include "frame/host/host_posix.h"
#include "tests/temp_dir.h"

namespace {

// The tests fetch the host afresh for each call, installing handlers through one reference and
// restoring them through the next, so they count on its state outlasting a single fetch.
frame::Host& real() { return frame::system_host(0, nullptr); }

class PosixHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each digit equals its own offset, so the text a read returns also shows where it began.
    test::write_file(dir / "file", "0123456789");
    ::mkdir((dir / "folder").c_str(), 0755);
  }
  test::TempDir dir;
};

// The system answers ENOENT both for a missing file and for a missing directory on the way to it,
// yet the first two rows expect different codes, so errno alone cannot decide.
TEST_F(PosixHost, OpeningAndCreatingTranslateTheSystemsErrors) {
  struct {
    const char* why;
    std::string name;
    bool create;
    std::uint16_t code;
  } cases[] = {
      {"missing file", "missing", false, frame::FILE_NOT_FOUND},
      {"missing directory", "none/missing", false, frame::PATH_NOT_FOUND},
      {"a file used as a directory", "file/missing", false, frame::PATH_NOT_FOUND},
      {"a directory opened as a file", "folder", false, frame::ACCESS_DENIED},
      {"create in a missing directory", "none/new", true, frame::PATH_NOT_FOUND},
      {"create over a directory", "folder", true, frame::ACCESS_DENIED},
  };
  for (const auto& c : cases) {
    const std::string path = dir / c.name;
    const frame::Opened opened = c.create ? real().create(path, {}) : real().open(path, 2);
    EXPECT_EQ(opened.code, c.code) << c.why;
  }
  EXPECT_FALSE(test::exists(dir / "new"));
}

// Every row of the translation, for each kind of call. A write's 0 is a full
// medium: the transfer ends short, so the caller records SHORT_WRITE. A
// close that reports a full medium (a late write-back) is a short write too.
TEST(PosixErrors, EveryErrorHasItsDocumentedCodeForEachKindOfCall) {
  using frame::device_failure;
  constexpr std::uint16_t FULL = 0;
  const std::uint16_t general = device_failure(frame::GENERAL_FAILURE);
  const std::uint16_t protect = device_failure(frame::WRITE_PROTECTED);
  const std::uint16_t unit = device_failure(frame::UNKNOWN_UNIT);
  struct Row {
    int error;
    std::uint16_t open, create, write, close, other;
  };
  // A create needs no existing file, so its ENOENT stands for a missing directory: 3, where an
  // open of a bare name gets 2.
  const Row rows[] = {
      {.error = ENOENT, .open = 2, .create = 3, .write = 2, .close = 2, .other = 2},
      {.error = ENOTDIR, .open = 3, .create = 3, .write = 3, .close = 3, .other = 3},
      {.error = ENAMETOOLONG, .open = 3, .create = 3, .write = 3, .close = 3, .other = 3},
      {.error = ELOOP, .open = 3, .create = 3, .write = 3, .close = 3, .other = 3},
      {.error = EMFILE, .open = 4, .create = 4, .write = 4, .close = 4, .other = 4},
      {.error = ENFILE, .open = 4, .create = 4, .write = 4, .close = 4, .other = 4},
      {.error = EACCES, .open = 5, .create = 5, .write = 5, .close = 5, .other = 5},
      {.error = EPERM, .open = 5, .create = 5, .write = 5, .close = 5, .other = 5},
      {.error = EISDIR, .open = 5, .create = 5, .write = 5, .close = 5, .other = 5},
      {.error = ETXTBSY, .open = 5, .create = 5, .write = 5, .close = 5, .other = 5},
      {.error = ENOSPC, .open = 5, .create = 5, .write = FULL, .close = 101, .other = 5},
      {.error = EDQUOT, .open = 5, .create = 5, .write = FULL, .close = 101, .other = 5},
      {.error = EFBIG, .open = general, .create = general, .write = FULL, .close = general, .other = general},
      {.error = EBADF, .open = 6, .create = 6, .write = 6, .close = 6, .other = 6},
      // An input on read-only media is refused as a read-only file is.
      {.error = EROFS, .open = 5, .create = protect, .write = protect, .close = protect, .other = protect},
      {.error = ENXIO, .open = unit, .create = unit, .write = unit, .close = unit, .other = unit},
      {.error = ENODEV, .open = unit, .create = unit, .write = unit, .close = unit, .other = unit},
      {.error = ENOMEDIUM, .open = 152, .create = 152, .write = 152, .close = 152, .other = 152},
      {.error = ESPIPE, .open = 156, .create = 156, .write = 156, .close = 156, .other = 156},
      {.error = EPIPE, .open = 160, .create = 160, .write = 160, .close = 160, .other = 160},
      // Only close meets it unrepeated, and the handle is released anyway.
      {.error = EINTR, .open = general, .create = general, .write = general, .close = 0, .other = general},
      {.error = EIO, .open = general, .create = general, .write = general, .close = general, .other = general},
      {.error = EOVERFLOW, .open = general, .create = general, .write = general, .close = general, .other = general},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(frame::posix_error_code(row.error, frame::PosixCall::OPEN, "name"), row.open);
    EXPECT_EQ(frame::posix_error_code(row.error, frame::PosixCall::CREATE, "name"), row.create);
    EXPECT_EQ(frame::posix_error_code(row.error, frame::PosixCall::WRITE), row.write);
    EXPECT_EQ(frame::posix_error_code(row.error, frame::PosixCall::CLOSE), row.close);
    EXPECT_EQ(frame::posix_error_code(row.error, frame::PosixCall::OTHER), row.other);
  }
}

// For a file in the root, cutting the name at its last slash leaves an empty directory name.
// Looking that up fails with ENOENT, as a missing directory does, and would turn the first name's
// 2 into 3.
TEST_F(PosixHost, AMissingFileInTheRootDirectoryIsAMissingFile) {
  EXPECT_EQ(real().open("/no-such-file", 2).code, frame::FILE_NOT_FOUND);
  EXPECT_EQ(real().open("/no-such-folder/file", 2).code, frame::PATH_NOT_FOUND);
}

// Linux fails a write to /dev/full with ENOSPC. The host must pass that on as code 0 with 0 of 3
// bytes moved, so the caller learns of the shortage from the count alone.
TEST_F(PosixHost, FullMediumIsAShortCountNotAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const frame::Transfer put = real().write(full, "abc", 3);
  EXPECT_EQ(put.code, 0);
  EXPECT_EQ(put.count, 0u);
  EXPECT_EQ(real().close(full), 0);
}

// Such a write raises SIGPIPE, whose default action ends the process, so the handlers must be in
// place before it. The read end is closed first because a pipe with a reader would simply buffer
// the three bytes.
TEST_F(PosixHost, WriteToAPipeWithNoReaderFailsWithACodeInsteadOfEndingTheProcess) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  real().install_handlers([] {});
  const frame::Transfer put = real().write(ends[1], "abc", 3);
  real().restore_handlers();
  EXPECT_EQ(put.code, frame::device_failure(frame::WRITE_FAULT));
  ::close(ends[1]);
}

// The pipe supplies the first two faults: it cannot be positioned (ESPIPE), and its write end
// refuses a read (EBADF).
TEST_F(PosixHost, HandleErrorsHaveTheirCodes) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(real().seek(ends[0], 18), frame::device_failure(frame::SEEK_ERROR));
  char byte;
  EXPECT_EQ(real().read(ends[1], &byte, 1).code, frame::INVALID_HANDLE);
  ::close(ends[0]);
  ::close(ends[1]);
  // Nothing may open a descriptor between the two closes: the system hands out the lowest free
  // number, and this call would then close another file.
  EXPECT_EQ(real().close(ends[0]), frame::INVALID_HANDLE);
}

TEST_F(PosixHost, ReadsAWholeFileInOneTransferAndPositionsPastItsEnd) {
  const frame::Opened opened = real().open(dir / "file", 0);
  ASSERT_EQ(opened.code, 0);
  char bytes[32];
  EXPECT_EQ(real().seek(opened.handle, 4), 0);
  // The buffer is larger than the file, so the read ends with the 6 bytes from offset 4 on.
  const frame::Transfer got = real().read(opened.handle, bytes, sizeof bytes);
  EXPECT_EQ(got.code, 0);
  EXPECT_EQ(std::string(bytes, got.count), "456789");
  EXPECT_EQ(real().seek(opened.handle, 1000), 0);
  EXPECT_EQ(real().read(opened.handle, bytes, 1).count, 0u);
  EXPECT_EQ(real().close(opened.handle), 0);
}

TEST_F(PosixHost, CharacterDevicesAreToldApartFromFiles) {
  const int null = ::open("/dev/null", O_WRONLY);
  const int file = ::open((dir / "file").c_str(), O_RDONLY);
  EXPECT_TRUE(real().look_at(null).character_device);
  EXPECT_FALSE(real().look_at(file).character_device);
  ::close(null);
  ::close(file);
  EXPECT_TRUE(real().look_at(file).character_device);  // a closed handle cannot answer
}

}  // namespace
