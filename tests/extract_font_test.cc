#include "fontgrab/extract_font.h"

#include <string>

#include "tests/fixtures.h"
#include "tests/frame_fixture.h"
#include "tests/texts.h"

namespace {

using test::Service;

const std::string& BANNER = test::FONTGRAB_BANNER;


class ExtractFont : public test::FrameTest {
 protected:
  int run() { return host.run(fontgrab::extract_font); }
};

TEST_F(ExtractFont, CopiesTheGlyphBlockWithOnePositioningOneReadAndOneWrite) {
  host.arguments = {"f.fnt"};
  host.files["f.fnt"].bytes = test::font_file(5000);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.output, BANNER);
  EXPECT_EQ(host.files["FONT.BIN"].bytes, test::font_file(5000).substr(18, 4096));
  EXPECT_EQ(count(Service::SEEK), 1u);
  EXPECT_EQ(count(Service::READ), 1u);
  EXPECT_EQ(count(Service::WRITE), 2u);  // the glyphs, then the console text
  EXPECT_EQ(host.files["f.fnt"].bytes, test::font_file(5000));
}

TEST_F(ExtractFont, NoMemoryIsAsked) {
  host.arguments = {"f.fnt"};
  host.files["f.fnt"].bytes = test::font_file(4114);
  host.free_memory = 0;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(count(Service::ALLOCATE), 0u);
}

TEST_F(ExtractFont, FontFileMayBeFontBinItself) {
  host.arguments = {"FONT.BIN"};
  host.files["FONT.BIN"].bytes = test::font_file(4114);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.files["FONT.BIN"].bytes, test::font_file(4114).substr(18));
}

TEST_F(ExtractFont, PromptedEmptyNameReadsStandardInputPastTheHeader) {
  // The name line and the font share standard input: the font starts where
  // the line reader's one read of 128 bytes has already been, so only its
  // position 18 counts.
  host.input = "\r\n" + test::font_file(6000);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(host.output, BANNER + test::FONTGRAB_PROMPT);
  EXPECT_EQ(host.files["FONT.BIN"].bytes, host.input.substr(18, 4096));
}

}  // namespace
