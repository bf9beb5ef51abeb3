// The DOS build in DOSBox beside the Linux build: every case is run by both
// on the same files, and the console bytes (standard output redirected to a
// file, as the DOS shell does it), the exit status and the files afterwards
// must be the same. All cases run in one DOSBox session. Run by
// scripts/dos.sh, which builds the .COM programs and names their folder in
// DOS_TOOLS.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/dos_redirections.h"
#include "tests/fixtures.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

namespace {

using test::Launch;
using test::Output;
using test::TempDir;



struct Case {
  const char* why;
  const char* tool;                // BITCROP or FONTGRAB
  std::vector<std::string> linux_arguments;
  std::string dos_arguments;       // the command tail, with DOS's path separator
  std::string typed = "";          // standard input
  std::vector<std::pair<std::string, std::string>> files = {};  // before the run, 8.3 names
  std::vector<std::string> compared = {};  // afterwards, as DOS names them
};

// Exit status N leaves ST.TXT holding N: "if errorlevel N" is true for N and
// above, so the first true line of a descending chain names it.
std::string status_batch() {
  std::string batch;
  for (int n = 255; n >= 1; --n) batch += "if errorlevel " + std::to_string(n) + " goto e" + std::to_string(n) + "\r\n";
  batch += "echo 0>ST.TXT\r\ngoto end\r\n";
  for (int n = 255; n >= 1; --n) {
    batch += ":e" + std::to_string(n) + "\r\necho " + std::to_string(n) + ">ST.TXT\r\ngoto end\r\n";
  }
  return batch + ":end\r\n";
}

int status_of(const std::string& file) {
  const std::string text = test::read_file(file);
  return text.empty() ? -1 : std::atoi(text.c_str());
}

std::string upper(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return name;
}

// The file that a Linux run made under a name that DOS writes in capitals.
std::string linux_file(const TempDir& dir, const std::string& dos_name) {
  for (const std::string& name : {dos_name, dos_name.substr(0, dos_name.rfind('.')) + ".srf"}) {
    struct stat info{};
    if (::stat((dir / name).c_str(), &info) == 0) return test::read_file(dir / name);
  }
  return "(missing)";
}

class DosBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("DOS_TOOLS");
    ASSERT_NE(folder, nullptr) << "DOS_TOOLS must name the folder of the .COM programs";
    tools_ = folder;
  }

  // Runs every case's command in one DOSBox session, each in a folder of its
  // own under root: C01, C02, ...
  void run_in_dosbox(const TempDir& root, const std::vector<std::pair<std::string, std::string>>& commands) {
    test::write_file(root / "ST.BAT", status_batch());
    std::string run;
    for (const auto& [folder, command] : commands) {
      // A command that redirects its output itself keeps that redirection.
      const std::string output = command.find('>') == std::string::npos ? " > OUT.TXT" : "";
      run += "cd " + folder + "\r\n" + command + " < IN.TXT" + output + "\r\ncall ..\\ST.BAT\r\ncd ..\r\n";
    }
    test::write_file(root / "RUN.BAT", run);
    test::write_file(root / "dosbox.conf",
                     "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[cpu]\ncycles=max\n[mixer]\nnosound=true\n"
                     "[speaker]\npcspeaker=false\n[autoexec]\nmount c \"" + root.path() +
                         "\"\nc:\ncall RUN.BAT\nexit\n");
    Launch launch;
    // DOSBox keeps its own settings in the home folder: a fresh one, so that
    // nothing of the user's is read or touched.
    launch.arguments = {"HOME=" + root.path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", DOSBOX_PATH,
                        "-conf", root / "dosbox.conf", "-noconsole", "-exit"};
    const test::Outcome dosbox = test::run_tool("/usr/bin/env", root.path(), launch);
    ASSERT_EQ(dosbox.status, 0) << dosbox.errors;
  }

  std::string tools_;
};

TEST_F(DosBuild, GivesTheBytesCodesAndFilesOfTheLinuxBuild) {
  const std::string long_name(254, 'N');
  const std::vector<Case> cases = {
      {.why = "bitcrop by argument", .tool = "BITCROP", .linux_arguments = {"PIC"}, .dos_arguments = "PIC",
       .files = {{"PIC.RAW", test::screen()}}, .compared = {"PIC.SRF"}},
      {.why = "bitcrop at the prompt", .tool = "BITCROP", .linux_arguments = {}, .dos_arguments = "",
       .typed = "PIC\r\n", .files = {{"PIC.RAW", test::screen()}}, .compared = {"PIC.SRF"}},
      {.why = "two arguments: the prompt", .tool = "BITCROP", .linux_arguments = {"A", "B"}, .dos_arguments = "A B",
       .typed = "PIC\r\n", .files = {{"PIC.RAW", test::screen()}}, .compared = {"PIC.SRF"}},
      {.why = "a missing file: 2", .tool = "BITCROP", .linux_arguments = {"PIC"}, .dos_arguments = "PIC"},
      {.why = "a missing directory: 3", .tool = "BITCROP", .linux_arguments = {"NOWHERE/PIC"},
       .dos_arguments = "NOWHERE\\PIC"},
      {.why = "a short input: 100", .tool = "BITCROP", .linux_arguments = {"PIC"}, .dos_arguments = "PIC",
       .files = {{"PIC.RAW", test::screen().substr(0, 63999)}}, .compared = {"PIC.RAW"}},
      {.why = "names made equal by the cut: 104", .tool = "BITCROP", .linux_arguments = {}, .dos_arguments = "",
       .typed = long_name + "\r\n"},
      {.why = "fontgrab by argument", .tool = "FONTGRAB", .linux_arguments = {"F.FNT"}, .dos_arguments = "F.FNT",
       .files = {{"F.FNT", test::font_file()}}, .compared = {"FONT.BIN"}},
      {.why = "fontgrab at the prompt", .tool = "FONTGRAB", .linux_arguments = {}, .dos_arguments = "",
       .typed = "F.FNT\r\n", .files = {{"F.FNT", test::font_file()}}, .compared = {"FONT.BIN"}},
      {.why = "FONT.BIN as the font file", .tool = "FONTGRAB", .linux_arguments = {"FONT.BIN"},
       .dos_arguments = "FONT.BIN", .files = {{"FONT.BIN", test::font_file(5000)}}, .compared = {"FONT.BIN"}},
      {.why = "a short font file: 100, FONT.BIN kept", .tool = "FONTGRAB", .linux_arguments = {"F.FNT"},
       .dos_arguments = "F.FNT", .files = {{"F.FNT", test::font_file(4113)}, {"FONT.BIN", "old"}}, .compared = {"FONT.BIN"}},
      {.why = "a missing font file: 2", .tool = "FONTGRAB", .linux_arguments = {"F.FNT"}, .dos_arguments = "F.FNT"},
  };

  TempDir root;
  std::vector<std::pair<std::string, std::string>> commands;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = (i < 9 ? "C0" : "C") + std::to_string(i + 1);
    ::mkdir((root / folder).c_str(), 0777);
    for (const auto& [name, bytes] : cases[i].files) test::write_file(root / folder + "/" + name, bytes);
    test::write_file(root / folder + "/IN.TXT", cases[i].typed);
    std::string command = "..\\" + std::string(cases[i].tool) + ".COM";
    if (!cases[i].dos_arguments.empty()) command += " " + cases[i].dos_arguments;
    commands.emplace_back(folder, command);
    test::write_file(root / (std::string(cases[i].tool) + ".COM"),
                     test::read_file(tools_ + "/" + cases[i].tool + ".COM"));
  }
  run_in_dosbox(root, commands);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.why);
    const std::string folder = root / commands[i].first;
    TempDir linux_dir;
    for (const auto& [name, bytes] : c.files) test::write_file(linux_dir / name, bytes);
    Launch launch;
    launch.arguments = c.linux_arguments;
    launch.input = c.typed;
    launch.output_kind = Output::FILE;
    std::string tool = c.tool;
    for (char& ch : tool) ch = static_cast<char>(ch - 'A' + 'a');
    const test::Outcome expected = test::run_tool(std::string(TOOLS_DIR) + "/" + tool, linux_dir.path(), launch);
    EXPECT_EQ(test::read_file(folder + "/OUT.TXT"), expected.output);
    EXPECT_EQ(status_of(folder + "/ST.TXT"), expected.status);
    for (const std::string& name : c.compared) {
      EXPECT_EQ(test::read_file(folder + "/" + upper(name)), linux_file(linux_dir, name)) << name;
    }
  }
}

// DOSBox delivers no Ctrl-C to a program and raises no critical error on a
// mounted folder, so these builds raise them themselves: the break as DOS
// reports it while the prompt waits, and "drive not ready" from inside the
// open, answered by the frame's handler.
TEST_F(DosBuild, TheBreakAndCriticalErrorHandlersEndTheRunAsOnTheOriginalSystem) {
  const std::string& header = test::BITCROP_HEADER;
  TempDir root;
  for (const char* folder : {"C01", "C02"}) {
    ::mkdir((root / folder).c_str(), 0777);
    test::write_file(root / folder + "/IN.TXT", "PIC\r\n");
    test::write_file(root / folder + "/PIC.RAW", test::screen());
  }
  const char* test_builds = std::getenv("DOS_TEST_BUILDS");
  ASSERT_NE(test_builds, nullptr) << "DOS_TEST_BUILDS must name the folder of the test builds";
  for (const char* program : {"BRKTEST.COM", "DEVTEST.COM"}) {
    test::write_file(root / program, test::read_file(std::string(test_builds) + "/" + program));
  }
  run_in_dosbox(root, {{"C01", "..\\BRKTEST.COM"}, {"C02", "..\\DEVTEST.COM PIC"}});

  EXPECT_EQ(test::read_file(root / "C01/OUT.TXT"), header + test::BITCROP_PROMPT);
  EXPECT_EQ(status_of(root / "C01/ST.TXT"), 255);
  // At the check after the open, where the Linux build reports a missing image.
  TempDir linux_dir;
  Launch missing;
  missing.arguments = {"PIC"};
  const std::string missing_line = test::run_tool(std::string(TOOLS_DIR) + "/bitcrop", linux_dir.path(), missing).output;
  ASSERT_EQ(missing_line.rfind(header + test::error_line_head(2, 1), 0), 0u) << missing_line;
  const std::string location = missing_line.substr(header.size() + test::error_line_head(2, 1).size() - 5);
  EXPECT_EQ(test::read_file(root / "C02/OUT.TXT"), header + test::error_line_head(152, 0).substr(0, 21) + location);
  EXPECT_EQ(status_of(root / "C02/ST.TXT"), 152);
  struct stat info{};
  EXPECT_NE(::stat((root / "C02/PIC.SRF").c_str(), &info), 0);
}

// An output name that DOS resolves to the input's own file is that file: the
// DOS host compares what DOS resolved the input to when it opened it with
// what it resolves the output to, and refuses with 104, the image whole.
TEST_F(DosBuild, AnOutputNameThatDosResolvesToTheInputIsRefusedWith104) {
  TempDir root;
  ::mkdir((root / "C01").c_str(), 0777);
  test::write_file(root / "C01/IN.TXT", "");
  test::write_file(root / "C01/PIC.RAW", test::screen());
  const char* test_builds = std::getenv("DOS_TEST_BUILDS");
  ASSERT_NE(test_builds, nullptr) << "DOS_TEST_BUILDS must name the folder of the test builds";
  test::write_file(root / "SAMETEST.COM", test::read_file(std::string(test_builds) + "/SAMETEST.COM"));
  run_in_dosbox(root, {{"C01", "..\\SAMETEST.COM PIC"}});
  EXPECT_EQ(status_of(root / "C01/ST.TXT"), 104);
  EXPECT_EQ(test::read_file(root / "C01/OUT.TXT").rfind(test::BITCROP_HEADER + test::error_line_head(104, 1), 0), 0u)
      << test::read_file(root / "C01/OUT.TXT");
  EXPECT_TRUE(test::read_file(root / "C01/PIC.RAW") == test::screen()) << "the image was written";
}

// With too little memory for code, data and stack (LOADFIX leaves about
// 27 KB of DOSBox's 632 KB), the start-up ends with 203 before it uses any
// of it, and DOS's memory chain stays whole: MEM gives what it gave before.
// DOSBox's LOADFIX hands the program no command tail, so the name would be
// asked for.
TEST_F(DosBuild, TooLittleMemoryEndsWith203AndLeavesDosMemoryWhole) {
  TempDir root;
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"C01", "MEM"},
      {"C02", "LOADFIX -605 ..\\BITCROP.COM"},
      {"C03", "LOADFIX -604 ..\\FONTGRAB.COM"},
      {"C04", "MEM"},
  };
  for (const auto& [folder, command] : commands) {
    ::mkdir((root / folder).c_str(), 0777);
    test::write_file(root / folder + "/IN.TXT", "PIC\r\n");
  }
  for (const char* program : {"BITCROP.COM", "FONTGRAB.COM"}) {
    test::write_file(root / program, test::read_file(tools_ + "/" + program));
  }
  run_in_dosbox(root, commands);
  EXPECT_EQ(test::read_file(root / "C02/OUT.TXT"),
            "605 kb allocated.\r\n" + test::error_line(203, 0, 0) + "605 kb freed.\r\n");
  EXPECT_EQ(test::read_file(root / "C03/OUT.TXT"),
            "604 kb allocated.\r\n" + test::error_line(203, 0, 0) + "604 kb freed.\r\n");
  EXPECT_NE(test::read_file(root / "C01/OUT.TXT"), "");
  EXPECT_EQ(test::read_file(root / "C04/OUT.TXT"), test::read_file(root / "C01/OUT.TXT"));
}

// DOS forms 8.3 names by cutting: ABCDEFGHIJKL names ABCDEFGH.RAW and
// ABCDEFGH.SRF. A second dot (PIC.RAW gives PIC.RAW.raw and PIC.RAW.srf) is
// refused by DOSBox as a missing file; a DOS that cut it to PIC.RAW for both
// would meet the check of the resolved names (function 60h), which refuses
// the output with 104 before it is created.
TEST_F(DosBuild, EightThreeNamesAreCutAndTheImageIsNeverItsOwnOutput) {
  TempDir root;
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"C01", "..\\BITCROP.COM ABCDEFGHIJKL"},
      {"C02", "..\\BITCROP.COM PIC.RAW"},
  };
  for (const auto& [folder, command] : commands) {
    ::mkdir((root / folder).c_str(), 0777);
    test::write_file(root / folder + "/IN.TXT", "");
  }
  test::write_file(root / "C01/ABCDEFGH.RAW", test::screen());
  test::write_file(root / "C02/PIC.RAW", test::screen());
  test::write_file(root / "BITCROP.COM", test::read_file(tools_ + "/BITCROP.COM"));
  run_in_dosbox(root, commands);

  TempDir linux_dir;
  test::write_file(linux_dir / "ABCDEFGH.raw", test::screen());
  Launch launch;
  launch.arguments = {"ABCDEFGH"};
  ASSERT_EQ(test::run_tool(std::string(TOOLS_DIR) + "/bitcrop", linux_dir.path(), launch).status, 0);
  EXPECT_EQ(status_of(root / "C01/ST.TXT"), 0);
  EXPECT_TRUE(test::read_file(root / "C01/ABCDEFGH.SRF") == test::read_file(linux_dir / "ABCDEFGH.srf"));
  EXPECT_NE(status_of(root / "C02/ST.TXT"), 0);
  EXPECT_TRUE(test::read_file(root / "C02/PIC.RAW") == test::screen()) << "the image was written";
}

}  // namespace

// What each redirection of the README's table does on DOS, measured: the
// status, and the file it harms as it is afterwards. The other builds refuse
// all of them with 104 before the output is created.
TEST_F(DosBuild, EveryHarmfulRedirectionDoesWhatTheReadmeSays) {
  const std::string screen = test::screen(), font = test::font_file();
  const std::string glyphs = font.substr(18, 4096);
  TempDir linux_dir;
  test::write_file(linux_dir / "PIC.RAW", screen);
  Launch launch;
  launch.arguments = {"PIC"};
  const std::string bitmap = [&] {
    test::run_tool(std::string(TOOLS_DIR) + "/bitcrop", linux_dir.path(), launch);
    return test::read_file(linux_dir / "PIC.srf");
  }();
  const std::string& text = test::BITCROP_HEADER;
  const std::string& banner = test::FONTGRAB_BANNER;
  // Bytes written over a file's, from offset at.
  const auto over = [](const std::string& file, const std::string& bytes, std::size_t at = 0) {
    return file.substr(0, at) + bytes + file.substr(at + bytes.size());
  };
  // The console text of a run whose input is empty: the banner lines and
  // the error line of a short read.
  const std::string short_read = [&] {
    test::write_file(linux_dir / "E.RAW", "");
    Launch empty;
    empty.arguments = {"E"};
    return test::run_tool(std::string(TOOLS_DIR) + "/bitcrop", linux_dir.path(), empty).output;
  }();
  const struct {
    const char* command;
    std::vector<std::pair<std::string, std::string>> files;  // before the run
    int status;
    std::string harmed;  // the file harmed
    std::string after;   // its bytes afterwards
  } rows[] = {
      {"BITCROP PIC >> PIC.RAW", {{"PIC.RAW", screen}}, 0, "PIC.RAW", screen + text},
      {"BITCROP PIC > PIC.RAW", {{"PIC.RAW", screen}}, 100, "PIC.RAW", short_read},
      {"BITCROP PIC > PIC.SRF", {{"PIC.RAW", screen}}, 0, "PIC.SRF", over(bitmap, text)},
      // Appending starts at the old end, which the output's emptying leaves
      // where it was.
      {"BITCROP PIC >> PIC.SRF", {{"PIC.RAW", screen}, {"PIC.SRF", "kept"}}, 0, "PIC.SRF", over(bitmap, text, 4)},
      {"FONTGRAB F.GKF > FONT.BIN", {{"F.GKF", font}}, 0, "FONT.BIN", over(glyphs, banner)},
      {"FONTGRAB F.GKF >> FONT.BIN", {{"F.GKF", font}, {"FONT.BIN", "kept"}}, 0, "FONT.BIN", over(glyphs, banner, 4)},
  };
  std::vector<std::string> listed;
  TempDir root;
  std::vector<std::pair<std::string, std::string>> commands;
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    listed.push_back(rows[i].command);
    const std::string folder = "R0" + std::to_string(i + 1);
    ::mkdir((root / folder).c_str(), 0777);
    for (const auto& [name, bytes] : rows[i].files) test::write_file(root / folder + "/" + name, bytes);
    test::write_file(root / folder + "/IN.TXT", "");
    commands.emplace_back(folder, "..\\" + std::string(rows[i].command));
  }
  for (const char* tool : {"BITCROP", "FONTGRAB"}) {
    test::write_file(root / (std::string(tool) + ".COM"), test::read_file(tools_ + "/" + tool + ".COM"));
  }
  for (auto& [folder, command] : commands) {
    // ..\BITCROP.COM PIC >> PIC.RAW
    const std::size_t blank = command.find(' ');
    command.insert(blank, ".COM");
  }
  run_in_dosbox(root, commands);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].command);
    const std::string folder = root / commands[i].first;
    EXPECT_EQ(status_of(folder + "/ST.TXT"), rows[i].status);
    const std::string after = test::read_file(folder + "/" + rows[i].harmed);
    EXPECT_EQ(after.size(), rows[i].after.size());
    EXPECT_TRUE(after == rows[i].after) << "begins \"" << after.substr(0, 120) << "\"";
  }
  EXPECT_EQ(listed, std::vector<std::string>(std::begin(test::HARMFUL_DOS_REDIRECTIONS),
                                             std::end(test::HARMFUL_DOS_REDIRECTIONS)));
}

// The VGA's default palette that screentoppm builds from its structure is
// the one a BIOS loads with the 320 x 200 mode: DOSBox's, read back from the
// DAC by PALDUMP.COM. Given as a 6-bit palette file, the BIOS's own colours
// make the very same picture.
TEST_F(DosBuild, TheScreenToolsDefaultColoursAreTheBiosPalette) {
  const char* test_builds = std::getenv("DOS_TEST_BUILDS");
  ASSERT_NE(test_builds, nullptr) << "DOS_TEST_BUILDS must name the folder of the test builds";
  TempDir root;
  test::write_file(root / "PALDUMP.COM", test::read_file(std::string(test_builds) + "/PALDUMP.COM"));
  ::mkdir((root / "C01").c_str(), 0777);
  test::write_file(root / "C01/IN.TXT", "");
  run_in_dosbox(root, {{"C01", "..\\PALDUMP.COM"}});
  const std::string dac = test::read_file(root / "C01/PALETTE.BIN");
  ASSERT_EQ(dac.size(), 768u) << "PALDUMP.COM wrote no palette";

  TempDir dir;
  std::string screen(64000, '\0');
  for (std::size_t n = 0; n < 256; ++n) screen[n] = static_cast<char>(n);
  test::write_file(dir / "s.raw", screen);
  test::write_file(dir / "bios.pal", dac);
  Launch launch;
  launch.arguments = {"s.raw"};
  const test::Outcome picture = test::run_tool(std::string(TOOLS_DIR) + "/screentoppm", dir.path(), launch);
  const std::string header = "P6\n320 200\n255\n";
  ASSERT_EQ(picture.output.size(), header.size() + 64000u * 3) << picture.errors;
  int wrong = 0;
  for (std::size_t k = 0; k < 768; ++k) {
    const auto six = static_cast<unsigned>(static_cast<unsigned char>(dac[k]));
    const auto eight = static_cast<unsigned>(static_cast<unsigned char>(picture.output[header.size() + k]));
    if (eight != (six << 2 | six >> 4) && wrong++ < 10) {
      ADD_FAILURE() << "colour " << k / 3 << ", component " << k % 3 << ": " << eight << ", the BIOS's " << six;
    }
  }
  EXPECT_EQ(wrong, 0);
  launch.arguments = {"-p", "bios.pal", "s.raw"};
  EXPECT_TRUE(test::run_tool(std::string(TOOLS_DIR) + "/screentoppm", dir.path(), launch).output == picture.output);
}
