/*
 * Checks the conversion of a 320 by 200 screen image, one byte per pixel, into a 1700-byte bitmap.
 * The first tests pack images in memory and compare bits with known values and with a slower
 * reference. The later ones run the whole program on a scripted host holding files by name, then
 * check the exit status, the output file, the console text and which host calls were made. Both
 * halves share one marker pixel, at column 74 and row 124, which becomes the value 0x40 in byte
 * 10.
 */
#include "bitcrop/convert_screen.h"

#include <random>
#include <string>

#include "tests/frame_fixture.h"
#include "tests/texts.h"
#include "tests/reference.h"

namespace {

using bitcrop::ScreenImage;
using bitcrop::SrfBitmap;
using test::Service;

SrfBitmap reference_pack(const ScreenImage& image) { return test::reference_pack(image.data()); }

SrfBitmap packed(const ScreenImage& image) {
  SrfBitmap bitmap;
  bitmap.fill(0x5A);  // pack_window must rewrite every byte
  bitcrop::pack_window(bitcrop::ScreenPixels(image.data()), bitmap);
  return bitmap;
}

ScreenImage blank() {
  ScreenImage image;
  image.fill(0);
  return image;
}

TEST(PackWindow, BlankAndBorderOnlyImagesGiveAnEmptyBitmap) {
  ScreenImage border = blank();
  for (std::size_t y = 0; y < 200; ++y) {
    for (std::size_t x = 0; x < 320; ++x) {
      // The window kept is columns 74 to 231 and rows 42 to 124, which is 158 by 83 pixels.
      // Everything outside it must leave no trace in the bitmap.
      const bool interior = x > 73 && x < 232 && y > 41 && y < 125;
      if (!interior) border[y * 320 + x] = 0xFF;
    }
  }
  SrfBitmap empty{};
  EXPECT_EQ(packed(blank()), empty);
  EXPECT_EQ(packed(border), empty);
}

// Columns are packed left to right, each from its bottom row upwards, filling bytes from the
// lowest bit. A column takes 85 bits, 83 pixels and 2 clear bits. Byte 21 shows the seam: bit 0 is
// the top of the first column, bits 1 and 2 are clear, and bits 3 to 7 begin the second, giving
// 0xF9.
TEST(PackWindow, AllInkImageGivesTheKnownBytes) {
  ScreenImage ink;
  ink.fill(1);
  const SrfBitmap bitmap = packed(ink);
  struct {
    std::size_t first, last;
    std::uint8_t value;
  } runs[] = {
      {0, 9, 0x00},      {10, 10, 0xC0},     {11, 20, 0xFF},     {21, 21, 0xF9},
      {22, 30, 0xFF},    {31, 31, 0x3F},     {32, 41, 0xFF},     {42, 42, 0xE7},
      {1678, 1678, 0x9F}, {1679, 1688, 0xFF}, {1689, 1689, 0x03}, {1690, 1699, 0x00},
  };
  for (const auto& run : runs) {
    for (std::size_t i = run.first; i <= run.last; ++i) EXPECT_EQ(bitmap[i], run.value) << "byte " << i;
  }
  std::size_t bits = 0;
  for (std::uint8_t byte : bitmap) bits += static_cast<std::size_t>(__builtin_popcount(byte));
  // One bit for each pixel of the window: 158 times 83.
  EXPECT_EQ(bits, 13114u);
}

// The four corners of the window. The bit number is (x - 73) * 85 + (125 - y): for 231,42 that is
// 13430 + 83 = 13513, which is bit 1 of byte 1689, so 0x02.
TEST(PackWindow, SinglePixelsSetTheirOneBit) {
  struct {
    std::size_t x, y, byte;
    std::uint8_t value;
  } cases[] = {
      {74, 124, 10, 0x40},
      {74, 42, 21, 0x01},
      {231, 124, 1678, 0x80},
      {231, 42, 1689, 0x02},
  };
  for (const auto& c : cases) {
    // Any value but zero is ink, whichever of its bits are set.
    for (const std::uint8_t ink : {1, 15, 255}) {
      ScreenImage image = blank();
      image[c.y * 320 + c.x] = ink;
      SrfBitmap expected{};
      expected[c.byte] = c.value;
      EXPECT_EQ(packed(image), expected) << c.x << "," << c.y << " ink " << int(ink);
    }
  }
}

TEST(PackWindow, AgreesWithTheSlowComputationOnRandomImages) {
  // The fixed seed gives the same images on every run, so a failing round can be repeated.
  std::mt19937 random(20261222);
  for (int round = 0; round < 50; ++round) {
    ScreenImage image;
    // Density 0 leaves the image blank; density 4 gives about four pixels in five a random byte,
    // which may itself be zero.
    const int density = round % 5;  // from sparse to dense ink
    for (auto& pixel : image) pixel = (random() % 5) < static_cast<unsigned>(density) ? static_cast<std::uint8_t>(random()) : 0;
    EXPECT_EQ(packed(image), reference_pack(image)) << "round " << round;
  }
}

const std::string& HEADER = test::BITCROP_HEADER;
const std::string& PROMPT = test::BITCROP_PROMPT;

class ConvertScreen : public test::FrameTest {
 protected:
  int run() { return host.run(bitcrop::convert_screen); }
  std::string image(std::size_t size = 64000) {
    std::string bytes(size, '\0');
    // Offset 39754, so a size passed in must be larger than that.
    bytes[124 * 320 + 74] = 7;
    return bytes;
  }
  std::string expected_srf() {
    std::string bytes(1700, '\0');
    bytes[10] = 0x40;
    return bytes;
  }
};

TEST_F(ConvertScreen, ConvertsTheNamedImageWithOneReadAndOneWrite) {
  host.arguments = {"pic"};
  // The 100 bytes past the 64000 of the image must be ignored, not refused.
  host.files["pic.raw"].bytes = image(64100);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.output, HEADER);
  EXPECT_EQ(host.files["pic.srf"].bytes, expected_srf());
  EXPECT_EQ(count(Service::READ), 1u);
  EXPECT_EQ(count(Service::READ_CONSOLE), 0u);
  EXPECT_EQ(host.output_writes.size(), 1u);  // the console text, at the end
  EXPECT_EQ(host.files["pic.raw"].bytes, image(64100));
}

TEST_F(ConvertScreen, NameCutsKeepInputAndOutputApart) {
  struct {
    std::size_t length;
    const char* output_tail;
    const char* input_tail;
  } cases[] = {{251, ".srf", ".raw"}, {252, ".sr", ".ra"}, {253, ".s", ".r"}};
  // Names are cut at 255 characters. A base of 251 keeps its whole suffix, and one of 253 keeps a
  // dot and one letter, which is still enough to tell the two names apart.
  for (const auto& c : cases) {
    host = {};
    const std::string base(c.length, 'b');
    host.arguments = {base};
    host.files[base + c.input_tail].bytes = image();
    EXPECT_EQ(run(), 0) << c.length;
    EXPECT_EQ(host.files[base + c.output_tail].bytes, expected_srf()) << c.length;
  }
}

TEST_F(ConvertScreen, BaseNameThatLosesBothSuffixesIsRefusedBeforeAnyFile) {
  for (const std::size_t length : {254, 255, 300}) {
    host = {};
    const std::string base(length, 'b');
    // From 254 characters on, both names come out identical: at 254 only the dot fits, and at 255
    // or more nothing of the suffix does. Going on would overwrite the input.
    const std::string both = (base + ".").substr(0, 255);
    host.arguments = {base};
    host.files[both].bytes = image();
    EXPECT_EQ(run(), frame::SAME_INPUT_AND_OUTPUT) << length;
    EXPECT_EQ(count(Service::OPEN) + count(Service::CREATE) + count(Service::ALLOCATE), 0u);
    EXPECT_EQ(host.files[both].bytes, image());
    EXPECT_TRUE(host.output.starts_with(HEADER + test::error_line_head(104, 1))) << host.output;
  }
}

TEST_F(ConvertScreen, PromptsForTheNameUnlessThereIsExactlyOneArgument) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b"}}) {
    host = {};
    host.arguments = arguments;
    host.input = "typed name\r\n";
    host.files["typed name.raw"].bytes = image();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(host.output, HEADER + PROMPT);
    EXPECT_EQ(host.files["typed name.srf"].bytes, expected_srf());
  }
}

TEST_F(ConvertScreen, EmptyLineAtThePromptNamesDotRawAndDotSrf) {
  host.input = "\r\n";
  host.files[".raw"].bytes = image();
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.files[".srf"].bytes, expected_srf());
}

TEST_F(ConvertScreen, ShortInputEndsWith100AndMakesNoOutput) {
  host.arguments = {"pic"};
  host.files["pic.raw"].bytes = image(63999);
  EXPECT_EQ(run(), 100);
  // Looked up with count, because indexing with the name would add an empty entry.
  EXPECT_EQ(host.files.count("pic.srf"), 0u);
  EXPECT_TRUE(host.output.starts_with(HEADER + test::error_line_head(100, 1)));
}

TEST_F(ConvertScreen, NoMemoryEndsWith203BeforeAnyFileIsTouched) {
  host.arguments = {"pic"};
  host.free_memory = 1000;
  host.files["pic.raw"].bytes = image();
  EXPECT_EQ(run(), 203);
  EXPECT_EQ(count(Service::OPEN), 0u);
  EXPECT_TRUE(host.output.starts_with(HEADER + test::error_line_head(203, 1)));
}

TEST_F(ConvertScreen, ExistingOutputIsReplacedWhole) {
  host.arguments = {"pic"};
  host.files["pic.raw"].bytes = image();
  // Longer than the 1700 bytes of a bitmap, so any old tail left behind would show.
  host.files["pic.srf"].bytes = std::string(9000, 'x');
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.files["pic.srf"].bytes, expected_srf());
}

TEST_F(ConvertScreen, ReadOnlyInputIsRefusedWith5BeforeAnythingIsRead) {
  host.arguments = {"pic"};
  host.files["pic.raw"] = {image(), true};
  EXPECT_EQ(run(), 5);
  EXPECT_EQ(count(Service::READ), 0u);
}

TEST_F(ConvertScreen, DeviceFailureOnCreateLeavesTheOldOutput) {
  // Both runs must start from the same state: the first one finds the number of the create call,
  // and the second makes the call with that number fail.
  const auto setup = [this] {
    host = {};
    host.arguments = {"pic"};
    host.files["pic.raw"].bytes = image();
    host.files["pic.srf"].bytes = "old";
  };
  setup();
  ASSERT_EQ(run(), 0);
  const std::size_t create = first_call(Service::CREATE);
  setup();
  host.fail_call = create;
  host.fail_code = frame::device_failure(frame::WRITE_PROTECTED);
  EXPECT_EQ(run(), 150);
  EXPECT_EQ(host.files["pic.srf"].bytes, "old");
}

}  // namespace
