/*
 * Feeds picture bytes to read_pbm through a temporary file and checks what comes back: the packed
 * rows of a picture it accepts, or the exact message for one it refuses. Both tests leave the
 * expected size at the 3 x 2 pixels that the helper read asks for by default.
 */
#include "pbm/pbm_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct Read {
  bool ok;
  pbm::Bitmap picture;
  std::string error;
};

Read read(const std::string& bytes, std::size_t width = 3, std::size_t height = 2) {
  Read result;
  std::FILE* in = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), in);
  std::rewind(in);
  result.ok = pbm::read_pbm(in, width, height, result.picture, result.error);
  std::fclose(in);
  return result;
}

// Rows "101" and "011" of a 3 x 2 picture, in every spelling netpbm allows.
TEST(PbmReader, ReadsRawAndPlainPicturesWithComments) {
  // Each row starts a new byte and fills it from the top bit: 101 is 10100000, or 0xA0, and 011 is
  // 01100000, or 0x60. In the padding case 0xBF and 0x7F carry the same top three bits, and the
  // five below them must come out cleared.
  const std::string raw_rows("\xA0\x60", 2);
  struct {
    const char* why;
    std::string bytes;
  } cases[] = {
      {"raw", "P4\n3 2\n" + raw_rows},
      {"raw with comments in the header", "P4 # made by hand\n3# width\n2\n" + raw_rows},
      {"raw with padding bits set, which are not pixels", "P4\n3 2\n" + std::string("\xBF\x7F", 2)},
      {"raw followed by another picture", "P4\n3 2\n" + raw_rows + "P4\n1 1\n\x80"},
      {"plain", "P1\n3 2\n1 0 1\n0 1 1\n"},
      {"plain without blanks", "P1\n3 2\n101011"},
      {"plain with comments and CR LF", "P1\r\n# comment\r\n3 2\r\n101 # first row\r\n011\r\n"},
  };
  for (const auto& c : cases) {
    const Read got = read(c.bytes);
    ASSERT_TRUE(got.ok) << c.why << ": " << got.error;
    EXPECT_EQ(got.picture.rows, (std::vector<std::uint8_t>{0xA0, 0x60})) << c.why;
  }
}

// The height 18446744073709551619 is 2^64 + 3. Arithmetic that wraps at 64 bits would take it for
// 3 and complain of a 3x3 picture, so the reader has to notice the overflow itself.
TEST(PbmReader, RefusesWhatIsNotAPictureOfTheSizeAsked) {
  const std::string HINT = " (make one with netpbm's 'pamthreshold | pamtopnm' or ImageMagick's 'convert -threshold 50%')";
  struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", "empty, not a PBM picture"},
      {"GIF89a", "not a PBM picture"},
      {"P5\n3 2\n255\n", "a PGM (grey) picture, not a PBM picture" + HINT},
      {"P6\n3 2\n255\n", "a PPM (colour) picture, not a PBM picture" + HINT},
      {"P7\nWIDTH 3\n", "a PAM picture, not a PBM picture" + HINT},
      {"P4\n4 2\n\xF0\xF0", "4x2 pixels, where 3x2 are expected"},
      {"P4\n3", "the header ends before its height"},
      {"P4\nx 2\n", "the header's width is not a number"},
      {"P4\n3x 2\n", "the header's width is not a number"},
      {"P4\n99999999999999999999999 2\n", "the header's width is far too large"},
      {"P4\n3 18446744073709551619\n", "the header's height is far too large"},
      {"P4\n3 2\n\xA0", "the picture ends before its last row"},
      {"P4\n3 2", "the picture ends before its last row"},
      {"P1\n3 2\n1 0 1\n0 1", "the picture ends before its last row"},
      {"P1\n3 2\n1 0 2\n0 1 1", "a plain PBM pixel is neither 0 nor 1"},
  };
  for (const auto& c : cases) {
    const Read got = read(c.bytes);
    EXPECT_FALSE(got.ok) << c.bytes;
    EXPECT_EQ(got.error, c.error) << c.bytes;
  }
}

}  // namespace
