// Conditions that real systems produce and the host double does not imagine:
// size limits, FIFOs, links, read-only media, signal dispositions inherited
// from a shell, and the end of input typed at a terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/e2e_support.h"
#include "tests/fixtures.h"
#include "tests/fifo_peer.h"
#include "tests/subprocess.h"
#include "tests/texts.h"

namespace {

using test::FifoPeer;
using test::FONTGRAB_FILE;
using test::BITCROP_FILE;
using test::Input;
using test::Launch;
using test::named;
using test::Output;
using test::TempDir;

using test::BITCROP_HEADER;
using test::BITCROP_PROMPT;
using test::FONTGRAB_BANNER;


// The bitmap of test::screen(), computed by bitcrop from a plain file.
std::string bitmap() {
  // Runs bitcrop without any limit or FIFO, so the result is a baseline for the special runs. The
  // check must be an EXPECT: an ASSERT returns from the function without a value, which a function
  // returning a string cannot do.
  TempDir dir;
  test::write_file(dir / "p.raw", test::screen());
  Launch launch;
  launch.arguments = {"p"};
  EXPECT_EQ(test::run_tool(BITCROP_PATH, dir.path(), launch).status, 0);
  return test::read_file(dir / "p.srf");
}


// run_tool sets the limit in the child alone, so the test itself can still write inputs longer
// than 1024 bytes. A child killed by the size signal would come back as 128 plus the signal
// number, not 101. Both outputs are longer than the limit: the bitmap has 1700 bytes and the font
// part up to 4096, so 1024 cuts each of them in the middle.
TEST(FileSizeLimit, AWriteRefusedAtTheLimitIsAShortWriteNotASignal) {
  struct {
    const char* tool;
    // output_start is the first 1024 bytes of what a complete run would write. For fontgrab that
    // is the input from offset 18 on, because the tool leaves out the first 18 bytes.
    std::string input_name, input, argument, output_name, output_start;
    std::string console;
    int file;
  } cases[] = {
      {BITCROP_PATH, "p.raw", test::screen(), "p", "p.srf", bitmap().substr(0, 1024), BITCROP_HEADER, BITCROP_FILE},
      {FONTGRAB_PATH, "f.fnt", test::font_file(), "f.fnt", "FONT.BIN", test::font_file().substr(18, 1024), FONTGRAB_BANNER, FONTGRAB_FILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    TempDir dir;
    test::write_file(dir / c.input_name, c.input);
    Launch launch = named(c.argument);
    launch.max_file_size = 1024;
    const test::Outcome outcome = test::run_tool(c.tool, dir.path(), launch);
    EXPECT_EQ(outcome.status, 101);
    EXPECT_TRUE(test::ends_with_error_line(outcome.output, c.console, 101, c.file));
    // The part the system took stays as it is.
    EXPECT_EQ(test::read_file(dir / c.output_name), c.output_start);
    EXPECT_EQ(test::read_file(dir / c.input_name), c.input);
  }
}

// The limit of 2048 lies between the two sizes that matter: the 1700-byte bitmap still fits below
// it, while the log of 4096 bytes is already beyond it. So the console write alone is refused, and
// the conversion must go through as usual.
TEST(FileSizeLimit, AConsoleLogAlreadyPastTheLimitIsDroppedAndTheRunKeepsItsStatus) {
  const std::string log(4096, 'L');
  struct {
    const char* why;
    bool input_present;
    int status;
  } cases[] = {{"a complete run", true, 0}, {"a failed run", false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    if (c.input_present) test::write_file(dir / "p.raw", test::screen());
    Launch launch = named("p");
    // With Output::FILE the child appends to a file that already holds output_before, so its first
    // console write starts at offset 4096, past the limit.
    launch.output_kind = Output::FILE;
    launch.output_before = log;
    launch.max_file_size = 2048;
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, c.status);
    // For Output::FILE the outcome holds the whole file read back, so equality shows both that the
    // old log survived and that nothing was added to it.
    EXPECT_EQ(outcome.output, log);
    if (c.input_present) {
      EXPECT_EQ(test::read_file(dir / "p.srf"), bitmap());
    }
  }
}

// A FIFO has no size to ask for in advance, so the tool learns the length from the end of the
// data. 1000 bytes are too few and give 100; with 70000 bytes the surplus is ignored and the
// bitmap is the same as from a plain file.
TEST(Fifo, AnInputEndsWhereItsWriterEnds) {
  struct {
    const char* why;
    std::string sent;
    int status;
  } cases[] = {
      {"fewer bytes than the block", std::string(1000, '\0'), 100},
      {"the whole block", test::screen(), 0},
      {"more than the block", test::screen(7, 70000), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    // Nothing else in this test provides q.raw, so the peer has to be in place before the tool
    // starts and looks for it.
    FifoPeer writer(dir / "q.raw", FifoPeer::Role::WRITER, c.sent);
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named("q"));
    EXPECT_TRUE(writer.finish());
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(outcome.output, BITCROP_HEADER);
      EXPECT_EQ(test::read_file(dir / "q.srf"), bitmap());
    } else {
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, c.status, BITCROP_FILE));
      // A short input must be noticed before the output is created, or an empty or partial q.srf
      // would be left behind.
      EXPECT_FALSE(test::exists(dir / "q.srf"));
    }
  }
}

TEST(Fifo, AnInputTheUserMayNotWriteIsRefusedWith5) {
  TempDir dir;
  // The mode given to mkfifo is reduced by the umask, while chmod sets exactly 0444. No peer
  // writes to this FIFO, so a plain blocking open for reading would hang until run_tool gives up;
  // the refusal has to come without such a wait.
  ASSERT_EQ(::mkfifo((dir / "q.raw").c_str(), 0444), 0);
  ::chmod((dir / "q.raw").c_str(), 0444);
  Launch launch = named("q");
  // Root passes permission checks whatever the mode says, so without this a test run as root would
  // not see the refusal.
  launch.unprivileged = true;
  const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
  EXPECT_EQ(outcome.status, 5);
  EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, 5, BITCROP_FILE));
}

TEST(Fifo, AnOutputGoesToItsReader) {
  struct {
    const char* tool;
    std::string input_name, input, argument, output_name, expected;
  } cases[] = {
      {BITCROP_PATH, "p.raw", test::screen(), "p", "p.srf", bitmap()},
      {FONTGRAB_PATH, "f.fnt", test::font_file(), "f.fnt", "FONT.BIN", test::font_file().substr(18, 4096)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    TempDir dir;
    test::write_file(dir / c.input_name, c.input);
    // The reader must exist before the tool starts, because opening a FIFO for writing blocks
    // until someone has it open for reading.
    FifoPeer reader(dir / c.output_name, FifoPeer::Role::READER);
    const test::Outcome outcome = test::run_tool(c.tool, dir.path(), named(c.argument));
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(outcome.status, 0);
    // The bytes are compared after finish(), once the reader's part is over; earlier the text
    // could still be incomplete.
    EXPECT_EQ(reader.received(), c.expected);
  }
}

TEST(Fifo, AnOutputWaitsForAReaderAndCtrlCEndsTheWaitWith255) {
  TempDir dir;
  test::write_file(dir / "p.raw", test::screen());
  // No reader is attached, so the tool blocks when it opens its output.
  ASSERT_EQ(::mkfifo((dir / "p.srf").c_str(), 0666), 0);
  Launch launch = named("p");
  // run_tool looks for the break_after text in its terminal branch alone, so the output has to be
  // a terminal here. The header is printed before the output is opened, which makes it the mark
  // that the wait is about to begin.
  launch.output_kind = Output::TERMINAL;
  launch.break_after = BITCROP_HEADER;
  const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
  // The tool must handle the break itself and exit with 255; a child killed by SIGINT would give
  // 128 + 2 = 130.
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.output, BITCROP_HEADER);
}

// Also when the input is a FIFO: opening the link for writing would wait for
// a reader that never comes, so the refusal comes before any open of it.
TEST(Links, BitcropRefusesAnOutputThatIsItsInputUnderAnotherName) {
  struct {
    const char* why;
    int (*link)(const char*, const char*);
  } cases[] = {{"a symbolic link", ::symlink}, {"a hard link", ::link}};
  for (const auto& c : cases) {
    for (const bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(c.why) + (fifo ? " to an input FIFO" : " to an input file"));
      TempDir dir;
      // Declared after dir, so it is destroyed before dir and the folder still exists while the
      // peer shuts down.
      std::unique_ptr<FifoPeer> writer;
      if (fifo) {
        writer = std::make_unique<FifoPeer>(dir / "p.raw", FifoPeer::Role::WRITER, test::screen());
      } else {
        test::write_file(dir / "p.raw", test::screen());
      }
      // A symbolic link's text is resolved from the folder that holds the link, so the bare name
      // is enough. A hard link is made at once from an existing file, so it needs the full path,
      // as the test does not run inside dir.
      ASSERT_EQ(c.link(c.link == ::symlink ? "p.raw" : (dir / "p.raw").c_str(), (dir / "p.srf").c_str()), 0);
      const auto started = std::chrono::steady_clock::now();
      const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named("p"));
      // Five seconds is far below the 20 of run_tool's timeout, so a tool stuck on opening the
      // FIFO cannot pass as one that refused.
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
      EXPECT_EQ(outcome.status, 104);
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, 104, BITCROP_FILE));
      if (fifo) {
        EXPECT_TRUE(writer->finish());
      } else {
        // This comparison is left to the plain file: a FIFO keeps no contents that could be read
        // again afterwards.
        EXPECT_EQ(test::read_file(dir / "p.raw"), test::screen());
      }
    }
  }
}

// Opening the output empties the font file, since both names lead to the same data, so the tool
// must have read what it needs before that. A font of 5000 bytes ends up as 4096, bytes 18 to 4113
// of the old contents, which also shows that the old tail is gone.
TEST(Links, FontgrabMayStillWriteTheFontFileItselfThroughALink) {
  struct {
    const char* why;
    int (*link)(const char*, const char*);
  } cases[] = {{"a symbolic link", ::symlink}, {"a hard link", ::link}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / "f.fnt", test::font_file(5000));
    ASSERT_EQ(c.link(c.link == ::symlink ? "f.fnt" : (dir / "f.fnt").c_str(), (dir / "FONT.BIN").c_str()), 0);
    const test::Outcome outcome = test::run_tool(FONTGRAB_PATH, dir.path(), named("f.fnt"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(test::read_file(dir / "f.fnt"), test::font_file(5000).substr(18, 4096));
  }
}

// Empty when this machine can make mounts in a namespace of its own (a
// read-only bind mount, a tmpfs); otherwise why not, with unshare's own words.
std::string why_no_mount_namespace() {
  // Trying unshare itself also catches containers where even root may not create a namespace. 2>&1
  // puts its complaint into the pipe, so it can become the reason for skipping.
  if (::geteuid() != 0) return "needs root for mounts in a namespace of its own (unshare -m)";
  std::string said;
  FILE* run = ::popen("unshare -m true 2>&1", "r");
  if (run == nullptr) return "cannot start unshare";
  char chunk[256];
  while (std::fgets(chunk, sizeof chunk, run) != nullptr) said += chunk;
  // The exit status decides, not the text: a run that prints something and still succeeds counts
  // as success.
  if (::pclose(run) == 0) return "";
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return "unshare -m fails here: " + (said.empty() ? std::string("(it says nothing)") : said);
}

// Runs the tool in dir/ro after making that folder a read-only bind mount in
// a mount namespace of its own.
test::Outcome run_in_read_only_folder(const char* tool, const TempDir& dir, const std::string& argument) {
  // The tool and its argument reach the shell as $0 and $1, so neither needs quoting inside the
  // script. The bind comes first and the remount second because a plain bind does not apply the
  // read-only flag. exec puts the tool in the shell's place, so its status comes back unchanged,
  // and the mount disappears with the namespace.
  Launch launch;
  launch.arguments = {"-m", "sh", "-c",
                      "mount --bind ro ro && mount -o remount,bind,ro ro && cd ro && exec \"$0\" \"$1\"", tool,
                      argument};
  return test::run_tool("/usr/bin/unshare", dir.path(), launch);
}

TEST(ReadOnlyMedia, AnInputIsRefusedWith5AndAnOutputWith150) {
  if (const std::string why = why_no_mount_namespace(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ::mkdir((dir / "ro").c_str(), 0777);
  test::write_file(dir / "ro/p.raw", test::screen());
  // The font lies outside ro, in a folder that can be written, so the second run gets past its
  // input and fails at creating FONT.BIN.
  test::write_file(dir / "f.fnt", test::font_file());

  const test::Outcome input = run_in_read_only_folder(BITCROP_PATH, dir, "p");
  EXPECT_EQ(input.status, 5);
  // The error text is added to a failure message because a failed mount or cd would otherwise look
  // like a wrong status of the tool.
  EXPECT_TRUE(test::ends_with_error_line(input.output, BITCROP_HEADER, 5, BITCROP_FILE)) << input.errors;

  const test::Outcome output = run_in_read_only_folder(FONTGRAB_PATH, dir, "../f.fnt");
  EXPECT_EQ(output.status, 150);
  EXPECT_TRUE(test::ends_with_error_line(output.output, FONTGRAB_BANNER, 150, FONTGRAB_FILE)) << output.errors;
  EXPECT_FALSE(test::exists(dir / "ro/FONT.BIN"));
}

TEST(Terminal, OneCtrlDEndsTheTypedLine) {
  struct {
    const char* why;
    std::string typed;
    int status;
  } cases[] = {
      // The empty name: ".raw" does not exist.
      {"Ctrl-D on an empty line", "\x04", 2},
      // The first Ctrl-D hands over "p", the second the end of input.
      {"Ctrl-D after a name", "p\x04\x04", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    test::write_file(dir / "p.raw", test::screen());
    // No argument is given, so the tool has to ask for the name and read it from the terminal.
    Launch launch;
    launch.input = c.typed;
    launch.input_kind = Input::TERMINAL;
    launch.output_kind = Output::TERMINAL;
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(test::read_file(dir / "p.srf"), bitmap());
    }
  }
}

// A handler installed without looking at the inherited setting would make the break end the run
// with 255. The name goes down the pipe after the signal, so status 0 and a finished bitmap prove
// that the run outlived it.
TEST(Signals, ACtrlCIgnoredWhenTheRunStartsStaysIgnored) {
  TempDir dir;
  test::write_file(dir / "p.raw", test::screen());
  Launch launch;
  launch.input_kind = Input::PIPE;
  launch.output_kind = Output::TERMINAL;
  launch.interrupt_ignored = true;
  launch.break_after = BITCROP_PROMPT;
  launch.input_after_break = "p\r\n";
  const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), launch);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output, BITCROP_HEADER + BITCROP_PROMPT);
  EXPECT_EQ(test::read_file(dir / "p.srf"), bitmap());
}

TEST(NamesIgnoringCase, AnInputCopiedOffDosMediaIsFoundUnderItsUpperCaseName) {
  // The changed byte is 42 * 320 + 80 = 13520, the pixel at x 80, y 42. It lies inside the area
  // that is packed (73 < 80 < 232 and 41 < 42 < 125) and lands in bit 6 of bitmap byte 84, so
  // reading the wrong one of the two files can show up in the result.
  const std::string other = test::screen(7, 64000).replace(42 * 320 + 80, 1, 1, '\x01');
  struct {
    const char* why;
    // Names that differ only in case must be able to stand side by side, so the temporary folder
    // has to be on a file system that tells case apart.
    std::vector<std::pair<std::string, std::string>> files;
    std::string argument;
    // 2 means that no single file fits the name in an existing folder; 3 means that the folder in
    // the name does not exist as written.
    int status;
    std::string output_name;  // created as formed from the name given
  } cases[] = {
      {"TITLE.RAW for TITLE", {{"TITLE.RAW", test::screen()}}, "TITLE", 0, "TITLE.srf"},
      {"TITLE.RAW for title", {{"TITLE.RAW", test::screen()}}, "title", 0, "title.srf"},
      {"in a directory", {{"sub/Title.Raw", test::screen()}}, "sub/TITLE", 0, "sub/TITLE.srf"},
      {"an exact name wins", {{"TITLE.raw", test::screen()}, {"TITLE.RAW", other}}, "TITLE", 0, "TITLE.srf"},
      {"two candidates: missing", {{"title.RAW", test::screen()}, {"TITLE.RAW", test::screen()}}, "TITLE", 2, ""},
      {"a directory part is not looked up so", {{"SUB/title.raw", test::screen()}}, "sub/title", 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      if (name.find('/') != std::string::npos) ::mkdir((dir / name.substr(0, name.find('/'))).c_str(), 0777);
      test::write_file(dir / name, bytes);
    }
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named(c.argument));
    EXPECT_EQ(outcome.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(test::read_file(dir / c.output_name), bitmap());
    } else {
      EXPECT_TRUE(test::ends_with_error_line(outcome.output, BITCROP_HEADER, c.status, BITCROP_FILE));
    }
  }

  // fontgrab looks up its input the same way, but its output is called FONT.BIN however the input
  // is spelled.
  TempDir dir;
  test::write_file(dir / "THIN.FNT", test::font_file());
  const test::Outcome fontgrab = test::run_tool(FONTGRAB_PATH, dir.path(), named("thin.fnt"));
  EXPECT_EQ(fontgrab.status, 0);
  EXPECT_EQ(test::read_file(dir / "FONT.BIN"), test::font_file().substr(18, 4096));
}

// A name found ignoring case meets every check an exact name meets.
TEST(NamesIgnoringCase, ANameFoundSoGoesThroughEveryCheck) {
  {
    SCOPED_TRACE("a FIFO ends where its writer ends");
    TempDir dir;
    FifoPeer writer(dir / "TITLE.RAW", FifoPeer::Role::WRITER, std::string(1000, '\0'));
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named("title"));
    EXPECT_TRUE(writer.finish());
    // 100 rather than 2 shows that the upper-case name was found and then judged by its length.
    EXPECT_EQ(outcome.status, 100);
    EXPECT_FALSE(test::exists(dir / "title.srf"));
  }
  {
    SCOPED_TRACE("an output that is a hard link of the image found");
    TempDir dir;
    test::write_file(dir / "TITLE.RAW", test::screen());
    // The output name is formed from the argument, giving title.srf, while the input is found as
    // TITLE.RAW. Comparing names would miss that the two are one file.
    ASSERT_EQ(::link((dir / "TITLE.RAW").c_str(), (dir / "title.srf").c_str()), 0);
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named("title"));
    EXPECT_EQ(outcome.status, 104);
    EXPECT_TRUE(test::read_file(dir / "TITLE.RAW") == test::screen()) << "the image was written";
  }
  {
    SCOPED_TRACE("every letter from A to Z");
    TempDir dir;
    // Covers both ends of the alphabet, where a range check that is off by one would miss A or Z.
    test::write_file(dir / "ABCDEFGHIJKLMNOPQRSTUVWXYZ.RAW", test::screen());
    const test::Outcome outcome = test::run_tool(BITCROP_PATH, dir.path(), named("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(test::read_file(dir / "abcdefghijklmnopqrstuvwxyz.srf") == bitmap());
  }
}

// A file is its device and its inode together: a link to a file on another
// file system whose inode number equals the input's is another file. Two
// fresh tmpfs give their first files the same numbers.
TEST(Links, AnOutputOnAnotherFileSystemWithTheInputsInodeNumberConverts) {
  if (const std::string why = why_no_mount_namespace(); !why.empty()) GTEST_SKIP() << why;
  TempDir dir;
  ::mkdir((dir / "a").c_str(), 0777);
  ::mkdir((dir / "b").c_str(), 0777);
  test::write_file(dir / "image", test::screen());
  Launch launch;
  // Any step that fails up to the inode comparison gives 90. The tool's status is saved before the
  // later commands overwrite it, and 91 means the 1700 bytes did not arrive in b/other through the
  // link. These checks run inside the script because the mounts cannot be seen from outside the
  // namespace.
  launch.arguments = {"-m", "sh", "-c",
                      "mount -t tmpfs none a && mount -t tmpfs none b && cp image a/p.raw && : > b/other && "
                      "[ \"$(stat -c %i a/p.raw)\" = \"$(stat -c %i b/other)\" ] || exit 90; "
                      "ln -s ../b/other a/p.srf && cd a && \"$0\" p; status=$?; cd ..; "
                      "cmp -s b/other a/p.srf && [ \"$(wc -c < b/other)\" = 1700 ] || exit 91; exit $status",
                      BITCROP_PATH};
  const test::Outcome outcome = test::run_tool("/usr/bin/unshare", dir.path(), launch);
  if (outcome.status == 90) GTEST_SKIP() << "the two tmpfs gave their files different inode numbers here";
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.output, BITCROP_HEADER);
}

}  // namespace
