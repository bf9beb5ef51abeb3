#include "fonts/glyph_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "fonts/font_options.h"

namespace {

// A VGA's 9-pixel cells: the ninth column blank, but for the line-drawing
// characters 0xC0 to 0xDF, which repeat their eighth column there so that
// their lines join the next cell's; without --nine the cells are the glyphs.
TEST(GlyphCells, TheNinthColumnRepeatsTheEighthOnlyForTheLineDrawingCharacters) {
  filter::Input input;
  input.bytes.assign(4096, 0);
  for (std::size_t n = 0; n < 256; ++n) {
    input.bytes[n * 16 + 3] = 0x01;  // the eighth column set
    input.bytes[n * 16 + 5] = 0xFE;  // all but the eighth
  }
  const fonts::GlyphCells eight = fonts::cells_of(input);
  EXPECT_EQ(eight.width, 8);
  EXPECT_TRUE(eight.rows == input.bytes);
  input.values.emplace_back(fonts::NINE_OPTION.key, "");
  const fonts::GlyphCells nine = fonts::cells_of(input);
  ASSERT_EQ(nine.width, 9);
  ASSERT_EQ(nine.rows.size(), 256u * 16u * 2u);
  for (const std::size_t n : {0x00u, 0x41u, 0xB3u, 0xBFu, 0xC0u, 0xC4u, 0xDBu, 0xDFu, 0xE0u, 0xFFu}) {
    SCOPED_TRACE(n);
    const bool joins = n >= 0xC0 && n <= 0xDF;
    EXPECT_EQ(nine.row(n, 3)[0], 0x01);
    EXPECT_EQ(nine.set(n, 3, 8), joins);
    EXPECT_EQ(nine.row(n, 5)[0], 0xFE);
    EXPECT_FALSE(nine.set(n, 5, 8));
    EXPECT_FALSE(nine.set(n, 0, 8));
  }
}

}  // namespace
