// The examples in the documentation are real: the error line that a missing
// input gives is quoted exactly where the README and the manual pages show one.
#include <gtest/gtest.h>

#include <string>

#include "tests/subprocess.h"

namespace {

std::string last_line_of_run(const char* tool) {
  test::TempDir dir;
  test::Launch launch;
  launch.arguments = {"no-such-name"};
  const test::Outcome outcome = test::run_tool(tool, dir.path(), launch);
  const std::string& out = outcome.output;
  EXPECT_TRUE(out.ends_with(".\r\n")) << out;
  const std::size_t start = out.rfind("Runtime error ");
  return start == std::string::npos ? out : out.substr(start, out.size() - start - 2);
}

TEST(Documentation, QuotesTheErrorLineThatAMissingInputReallyGives) {
  struct {
    const char* tool;
    std::vector<std::string> documents;
  } cases[] = {
      {BITCROP_PATH, {"README.md", "man/bitcrop.1"}},
      {FONTGRAB_PATH, {"man/fontgrab.1"}},
  };
  for (const auto& c : cases) {
    const std::string line = last_line_of_run(c.tool);
    EXPECT_TRUE(line.starts_with("Runtime error 002 at ")) << line;
    for (const std::string& document : c.documents) {
      const std::string text = test::read_file(std::string(SOURCE_DIR) + "/" + document);
      ASSERT_FALSE(text.empty()) << document;
      EXPECT_NE(text.find(line), std::string::npos) << document << " does not show \"" << line << "\"";
    }
  }
}

}  // namespace
