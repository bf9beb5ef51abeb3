#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "frame/codes.h"
#include "frame/host.h"
#include "tests/temp_dir.h"

namespace {

frame::Host& real() { return frame::system_host(0, nullptr); }

class PosixHost : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_file(dir / "file", "0123456789");
    ::mkdir((dir / "folder").c_str(), 0755);
  }
  test::TempDir dir;
};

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
      {"a name the system would cut at its NUL", std::string("file\0x", 6), false, frame::FILE_NOT_FOUND},
      {"create in a missing directory", "none/new", true, frame::PATH_NOT_FOUND},
      {"create over a directory", "folder", true, frame::ACCESS_DENIED},
      {"create a name with a NUL", std::string("new\0x", 5), true, frame::PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    const std::string path = c.name[0] == '/' ? c.name : dir / c.name;
    const frame::Opened opened = c.create ? real().create(path, nullptr) : real().open(path, 2);
    EXPECT_EQ(opened.code, c.code) << c.why;
  }
  EXPECT_FALSE(test::exists(dir / "new"));
}

TEST_F(PosixHost, FullMediumIsAShortCountNotAnError) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const frame::Transfer put = real().write(full, "abc", 3);
  EXPECT_EQ(put.code, 0);
  EXPECT_EQ(put.count, 0u);
  EXPECT_EQ(real().close(full), 0);
}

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

TEST_F(PosixHost, HandleErrorsHaveTheirCodes) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(real().seek(ends[0], 18), frame::device_failure(frame::SEEK_ERROR));
  char byte;
  EXPECT_EQ(real().read(ends[1], &byte, 1).code, frame::INVALID_HANDLE);
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(real().close(ends[0]), frame::INVALID_HANDLE);
}

TEST_F(PosixHost, ReadsAWholeFileInOneTransferAndPositionsPastItsEnd) {
  const frame::Opened opened = real().open(dir / "file", 0);
  ASSERT_EQ(opened.code, 0);
  char bytes[32];
  EXPECT_EQ(real().seek(opened.handle, 4), 0);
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
  EXPECT_TRUE(real().is_character_device(null));
  EXPECT_FALSE(real().is_character_device(file));
  ::close(null);
  ::close(file);
  EXPECT_TRUE(real().is_character_device(file));  // a closed handle cannot answer
}

}  // namespace
