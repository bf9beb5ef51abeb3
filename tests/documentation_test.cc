// The examples in the documentation are real: the error line that a missing
// input gives is quoted exactly where the README and the manual pages show
// one, and the tables of codes hold the codes that frame/codes.h defines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "fonts/code_pages.h"
#include "fonts/glyph_table_sfnt.h"
#include "tests/dos_redirections.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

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
    EXPECT_TRUE(line.starts_with(test::error_line_head(2, 0).substr(0, 21))) << line;
    for (const std::string& document : c.documents) {
      const std::string text = test::read_file(std::string(SOURCE_DIR) + "/" + document);
      ASSERT_FALSE(text.empty()) << document;
      EXPECT_NE(text.find(line), std::string::npos) << document << " does not show \"" << line << "\"";
    }
  }
}

// The values of the enumerators "NAME = number," of one enum of codes.h.
std::set<unsigned> enumerators(const std::string& header, const std::string& enum_name) {
  std::set<unsigned> values;
  std::istringstream in(header.substr(header.find("enum " + enum_name)));
  for (std::string line; std::getline(in, line) && line.find("};") == std::string::npos;) {
    const std::size_t equals = line.find(" = ");
    if (equals != std::string::npos) values.insert(static_cast<unsigned>(std::strtoul(line.c_str() + equals + 3, nullptr, 10)));
  }
  return values;
}

// The codes in the first column of a document's table: "| 2 | ..." and
// "| 102, 103 | ..." in the README, "2|T{" in a manual page.
std::set<unsigned> table_codes(const std::string& text) {
  std::set<unsigned> codes;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string cell;
    if (line.starts_with("| ") && line.size() > 2 && line[2] >= '0' && line[2] <= '9') {
      cell = line.substr(2, line.find(" |", 2) - 2);
    } else if (!line.empty() && line[0] >= '0' && line[0] <= '9' && line.find("|T{") != std::string::npos) {
      cell = line.substr(0, line.find('|'));
    } else {
      continue;
    }
    std::istringstream numbers(cell);
    for (std::string number; std::getline(numbers, number, ',');) codes.insert(static_cast<unsigned>(std::stoul(number)));
  }
  return codes;
}

TEST(Documentation, TheTablesOfCodesHoldTheCodesTheFrameDefines) {
  const std::string header = test::read_file(std::string(SOURCE_DIR) + "/frame/codes.h");
  std::set<unsigned> named = enumerators(header, "Code");
  std::set<unsigned> device;
  for (const unsigned error : enumerators(header, "DeviceError")) device.insert(150 + error);
  ASSERT_TRUE(named.contains(150) && named.contains(255) && device.contains(162));
  // Neither ends a run: success, and the code that no path produces.
  named.erase(0);
  named.erase(65535);

  const std::set<unsigned> readme = table_codes(test::read_file(std::string(SOURCE_DIR) + "/README.md"));
  for (const unsigned code : named) EXPECT_TRUE(readme.contains(code)) << "the README's table lacks " << code;
  for (const unsigned code : readme) {
    EXPECT_TRUE(named.contains(code) || device.contains(code)) << "the README's table has " << code << ", no code";
  }
  for (const char* page : {"man/bitcrop.1", "man/fontgrab.1"}) {
    const std::set<unsigned> codes = table_codes(test::read_file(std::string(SOURCE_DIR) + "/" + page));
    EXPECT_GT(codes.size(), 10u) << page;
    for (const unsigned code : codes) EXPECT_TRUE(readme.contains(code)) << page << " has " << code << ", the README not";
  }
}

}  // namespace

// The README's table of the redirections that harm a file on DOS lists
// exactly those that the DOS stage measures, in its order.
TEST(Documentation, TheReadmesDosTableListsEveryHarmfulRedirectionMeasured) {
  std::istringstream readme(test::read_file(std::string(SOURCE_DIR) + "/README.md"));
  std::vector<std::string> rows;
  bool in_table = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "| command | what happens on DOS |") in_table = true;
    if (in_table && line.empty()) break;
    if (in_table && line.rfind("| `", 0) == 0) rows.push_back(line.substr(3, line.find('`', 3) - 3));
  }
  EXPECT_EQ(rows, std::vector<std::string>(std::begin(test::HARMFUL_DOS_REDIRECTIONS),
                                           std::end(test::HARMFUL_DOS_REDIRECTIONS)));
}

namespace {

// The lists of code pages in a text: each run of three or more of the
// numbers that name one, in ascending order, with at most a few words
// between them ("0x15 in 850 and 863, 0x14 in 852" is no list).
std::vector<std::vector<std::string>> code_page_lists(const std::string& text) {
  static const std::regex NUMBER(R"(\b(437|85[02]|86[0356])\b)");
  constexpr std::ptrdiff_t NEAR = 40;
  std::vector<std::vector<std::string>> lists;
  std::vector<std::string> run;
  std::ptrdiff_t run_end = -NEAR - 1;
  const auto close_run = [&] {
    if (run.size() >= 3) lists.push_back(run);
    run.clear();
  };
  for (auto at = std::sregex_iterator(text.begin(), text.end(), NUMBER); at != std::sregex_iterator(); ++at) {
    if (at->position() - run_end > NEAR || (!run.empty() && at->str() <= run.back())) close_run();
    run.push_back(at->str());
    run_end = at->position() + at->length();
  }
  close_run();
  return lists;
}

// Every list of code pages that a user reads (the README, the manual pages,
// the Windows guide, each font tool's --help, the page's script) is the
// tools' own, which -c takes: none drops or adds one.
TEST(Documentation, EveryListOfCodePagesIsTheOneTheToolsTake) {
  std::vector<std::string> names;
  std::istringstream own{std::string(fonts::CODE_PAGE_NAMES)};
  for (std::string name; std::getline(own, name, ',');) names.push_back(name.substr(name.find_first_not_of(' ')));
  ASSERT_EQ(names.size(), 7u);
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* file : {"README.md", "packaging/README.windows.txt", "web/page.js", "web/index.html"}) {
    texts.emplace_back(file, test::read_file(std::string(SOURCE_DIR) + "/" + file));
  }
  for (const auto& page : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/man")) {
    texts.emplace_back(page.path().filename().string(), test::read_file(page.path().string()));
  }
  test::TempDir dir;
  for (const char* tool : {FONTTOPSF_PATH, FONTTOBDF_PATH, FONTTOOTB_PATH, FONTTOTTF_PATH, PSFTOFONT_PATH,
                           BDFTOFONT_PATH}) {
    test::Launch launch;
    launch.arguments = {"--help"};
    texts.emplace_back(std::string(tool) + " --help", test::run_tool(tool, dir.path(), launch).output);
  }
  std::size_t lists = 0;
  for (const auto& [where, text] : texts) {
    for (const std::vector<std::string>& list : code_page_lists(text)) {
      EXPECT_EQ(list, names) << where;
      ++lists;
    }
  }
  // The README's, each manual page's of a font tool, each --help.
  EXPECT_GE(lists, 13u);
}

}  // namespace

namespace {

// The text with every run of blanks and line ends one blank, as a reader
// reads it.
std::string as_read(const std::string& text) {
  std::string read;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank || (!read.empty() && read.back() != ' ')) read += blank ? ' ' : c;
  }
  return read;
}

// The bitmap font's strikes, as fonttootb's --help, its manual page and the
// README name them, are the ones it writes.
TEST(Documentation, TheBitmapFontsStrikesAreNamedAsTheToolWritesThem) {
  std::string sizes;
  for (int k = 1; k <= fonts::BITMAP_FONT_STRIKES; ++k) {
    sizes += std::to_string(16 * k) + (k == fonts::BITMAP_FONT_STRIKES ? "" : k + 1 == fonts::BITMAP_FONT_STRIKES ? " and " : ", ");
  }
  const std::string phrase = sizes + " pixels";
  test::TempDir dir;
  test::Launch launch;
  launch.arguments = {"--help"};
  EXPECT_NE(as_read(test::run_tool(FONTTOOTB_PATH, dir.path(), launch).output).find("strikes of " + phrase),
            std::string::npos)
      << phrase;
  for (const char* file : {"man/fonttootb.1", "README.md"}) {
    EXPECT_NE(as_read(test::read_file(std::string(SOURCE_DIR) + "/" + file)).find(phrase), std::string::npos)
        << file << ": " << phrase;
  }
}

}  // namespace

namespace {

// The page is found where a user looks first: the README's opening, before
// the build and test material, the Windows guide, every manual page.
TEST(Documentation, ThePageIsNamedWhereAUserLooksFirst) {
  const std::string readme = test::read_file(std::string(SOURCE_DIR) + "/README.md");
  const std::size_t page = readme.find("/usr/share/bitcrop/bitcrop.html");
  EXPECT_LT(page, readme.find("\n## ")) << "the README's opening names no page";
  EXPECT_NE(test::read_file(std::string(SOURCE_DIR) + "/packaging/README.windows.txt").find("bitcrop.html"),
            std::string::npos);
  for (const auto& manual : std::filesystem::directory_iterator(std::string(SOURCE_DIR) + "/man")) {
    EXPECT_NE(test::read_file(manual.path().string()).find("/usr/share/bitcrop/bitcrop.html"), std::string::npos)
        << manual.path().filename();
  }
  EXPECT_EQ(readme.find("python3 -m http.server`"), std::string::npos) << "a server for every network";
}

}  // namespace
