/*
 * Runs the program with its options and a key script, then checks the exit status, the messages
 * and the files left behind. Each run's scratch folder is handed over as the directory to run in,
 * so options name files relative to it, and scripts have to be written there before the run
 * starts. The statuses pinned are 0 for a quit or a script typed to its end, 2 for refused
 * options, 3 for the time limit and 128 plus the signal number for a break.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

// Empty lines are kept, but the newline that ends the text adds no extra one, so the size is the
// true line count.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A dump row is 80 glyphs of UTF-8.
std::string padded(const std::string& utf8_row) {
  std::size_t glyphs = 0;
  // UTF-8 continuation bytes have 10 as their top bits and are skipped, leaving one count per
  // character: "║ " is four bytes but two glyphs, so it gets 78 spaces.
  for (unsigned char byte : utf8_row) glyphs += (byte & 0xC0) != 0x80;
  // The subtraction is unsigned: a row of more than 80 glyphs would wrap to a huge count and
  // throw.
  return utf8_row + std::string(80 - glyphs, ' ');
}

TEST(HeadlessRun, ScriptedMenuDumpShowsTheMenuFieldsAndHighlight) {
  ScratchFolder dir;
  dir.write("s.txt", "+7<Down><Down>");
  auto result = run_quillmere({"--keys=s.txt", "--screen-dump=out.txt"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::vector<std::string> dump = lines_of(dir.read("out.txt"));
  // 25 rows of text, an empty line, 25 rows of attributes and the cursor line make 52.
  ASSERT_EQ(dump.size(), 52u);
  const std::string rule = "═════════════════════════════";
  const std::vector<std::string> expected_text = {
      padded("╔" + rule + "╗ "),
      padded("║   Quillmere                 ║ "),
      padded("║                  V1.8       ║ "),
      padded("╚" + rule + "╝ "),
      padded(""),
      padded("Buffer Size: 0000  Sample Rate: 000B  Start: 0000  "),
      padded(""),
      padded("    p ........ Playback  Memory      1 .. Forward Play"),
      padded("    r ........ Record to Memory      2 .. Reverse Play"),
      padded("    g ........ Record to Disk        3 .. Inc Start"),
      padded("    k ........ Playback a Disk file  4 .. Dec Start"),
      padded("    j ........ Copy Memory to Disk   5 .. Shift Right"),
      padded("    d ........ Copy Disk to Memory   6 .. Shift Left"),
      padded("    c ........ Select channel        7 .. Inc Buffer"),
      padded("    s ........ View Time Domain      8 .. Dec Buffer"),
      padded("    l ........ Continuous Recording  y .. Reset Buffer"),
      padded("    m ........ Continuous Playback   z .. Replay segment"),
      padded("    t ........ Train system          +/-  Change Rate"),
      padded("    a ........ Word recognition"),
      padded("    h ........ Record using AD573"),
      padded("    i ........ 40khz Playback"),
      padded("    q or x.... Return to DOS"),
      padded(""),
      padded(""),
      padded(""),
  };
  for (int row = 0; row < 25; ++row) EXPECT_EQ(dump[row], expected_text[row]) << "row " << row;
  EXPECT_EQ(dump[25], "");
  for (int row = 0; row < 25; ++row) {
    const std::string& attributes = dump[26 + row];
    ASSERT_EQ(attributes.size(), 160u);
    for (int column = 0; column < 80; ++column) {
      // An attribute is two hex digits per cell, so column 4 is read from digits 8 and 9.
      bool highlight = attributes.substr(column * 2, 2) == "4F";
      // Compared for equality in all 2,000 cells, so a stray highlight fails as surely as a
      // missing one. Row 9, column 4 is the g of "Record to Disk", where the two Downs leave it.
      EXPECT_EQ(highlight, row == 9 && column == 4) << row << "," << column;
    }
  }
  // Digits 26 to 35 are columns 13 to 17 of the field row: the four digits of the buffer size and
  // the space after them.
  EXPECT_EQ(dump[26 + 5].substr(26, 10), "0D0D0D0D0D");
  EXPECT_EQ(dump[51], "cursor 78 0 shape 0F0F");
}

TEST(HeadlessRun, BadOptionsAndUnreadableFilesStopBeforeAnythingStarts) {
  ScratchFolder dir;
  dir.write("s.txt", "q");
  dir.write("bad.txt", "<Nonsense>");
  dir.write("noise.wav", "this is not audio");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Where a case tests another option, it names the good script s.txt as well, so that a missing
  // script can't be what stops the run.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option"},
      {{"--speed=warp", "--keys=s.txt"}, "--speed"},
      {{"--cpu-mhz=-1", "--keys=s.txt"}, "--cpu-mhz"},
      {{"--keys=missing.txt"}, "missing.txt"},
      {{"--keys=bad.txt"}, "unknown key <Nonsense>"},
      {{"--keys=s.txt", "--input=missing.wav"}, "missing.wav"},
      {{"--keys=s.txt", "--input=noise.wav"}, "noise.wav"},
      {{"--keys=s.txt", "--output=nodir/out.wav"}, "nodir/out.wav"},
      {{"--screen-dump=x.txt"}, "--keys"},
      {{"--keys=s.txt", "--drive=A:s.txt"}, "--drive=A:s.txt: s.txt is not a folder that exists"},
  };
  for (const Case& c : cases) {
    auto result = run_quillmere(c.arguments, dir.path());
    EXPECT_EQ(result.exit_status, 2) << c.arguments[0];
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // A bad key script is found before an output file is made.
  auto result = run_quillmere({"--keys=bad.txt", "--output=out.wav"}, dir.path());
  EXPECT_EQ(result.exit_status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "out.wav"));
}

TEST(HeadlessRun, HelpAndVersion) {
  ScratchFolder dir;
  auto help = run_quillmere({"--help"}, dir.path());
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--input=sound|silence|FILE"), std::string::npos);
  EXPECT_NE(help.out.find("--drive=X:DIR"), std::string::npos);
  auto version = run_quillmere({"--version"}, dir.path());
  EXPECT_EQ(version.exit_status, 0);
  // A search backwards from position 0 can match only at the very start, so this tests the prefix
  // and leaves the version number free.
  EXPECT_EQ(version.out.rfind("quillmere ", 0), 0u);
}

TEST(HeadlessRun, TimeLimitDumpsAndEndsWithStatusThree) {
  ScratchFolder dir;
  // The wait outlasts the one-second limit, so the limit ends the run; the 3 typed before it must
  // still show in the dump.
  dir.write("s.txt", "3<wait 5000>");
  auto result =
      run_quillmere({"--keys=s.txt", "--screen-dump=out.txt", "--max-seconds=1"}, dir.path());
  EXPECT_EQ(result.exit_status, 3) << result.err;
  EXPECT_NE(dir.read("out.txt").find("Start: 0001"), std::string::npos);
}

TEST(HeadlessRun, QuitEndsWithStatusZeroAndLogsTheClock) {
  ScratchFolder dir;
  dir.write("s.txt", "q");
  auto result = run_quillmere({"--keys=s.txt", "--da-log=da.log"}, dir.path());
  EXPECT_EQ(result.exit_status, 0);
  // The whole log is compared: a run that plays nothing leaves the clock line and no more.
  EXPECT_EQ(dir.read("da.log"), "# clock 4772727\n");
}

// A run that ends before its script has been typed says how many keys
// were left; one that types it all says nothing.
TEST(HeadlessRun, KeysLeftUntypedAreCounted) {
  struct Case {
    const char* script;
    const char* options;
    int status;
    const char* err;
  };
  // A wait is not counted as a key: the last script has three, of which only the first + is typed
  // before the limit. In the second, q ends the run with two of four left.
  const Case cases[] = {
      {"+++", "", 0, ""},
      {"+q++", "", 0, "the run ended with 2 of the key script's 4 keys untyped"},
      {"+<wait 5000>+7", "--max-seconds=1", 3,
       "the run ended with 2 of the key script's 3 keys untyped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ScratchFolder dir;
    dir.write("s.txt", c.script);
    std::vector<std::string> arguments{"--keys=s.txt", "--input=silence", "--output=none"};
    // Pushed only when there is one, since an empty string would still reach the program as an
    // argument.
    if (*c.options != 0) arguments.push_back(c.options);
    auto result = run_quillmere(arguments, dir.path());
    EXPECT_EQ(result.exit_status, c.status);
    // Every string contains the empty one, so a search could not show that nothing was said; that
    // case needs an exact comparison.
    if (*c.err == 0)
      EXPECT_EQ(result.err, "");
    else
      EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

TEST(HeadlessRun, SignalsBreakWithTheirStatusAndLeaveAWholeWavFile) {
  // 128 plus the signal number: SIGINT is 2, SIGTERM 15 and SIGHUP 1.
  const std::pair<int, int> signals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (auto [signal_number, status] : signals) {
    ScratchFolder dir;
    dir.write("s.txt", "<wait 20000>q");
    RunOptions options;
    // Half a second after the first block reaches the file, however long
    // the program took to start.
    std::optional<std::chrono::steady_clock::time_point> running_since;
    // Keeps its state between calls in running_since, captured by reference; that is declared
    // inside the loop so that each signal times its own run.
    options.signal_when = [&] {
      auto now = std::chrono::steady_clock::now();
      std::error_code ignored;
      // For a file not there yet, file_size gives the largest value, which passes the size test;
      // the error code, read after the call, is what rejects it.
      if (!running_since && std::filesystem::file_size(dir / "out.wav", ignored) > 80 && !ignored)
        running_since = now;
      return running_since && now - *running_since >= std::chrono::milliseconds(500);
    };
    options.signal_number = signal_number;
    // Real time ties the length of the output to the clock the signal is timed by.
    auto result = run_quillmere({"--keys=s.txt", "--speed=realtime", "--output=out.wav"},
                                dir.path(), options);
    EXPECT_EQ(result.exit_status, status) << signal_number;
    SF_INFO info{};
    SNDFILE* wav = sf_open((dir / "out.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr) << sf_strerror(nullptr);
    // The held value up to the break: about 0.7 s at 48 kHz (8,192 frames
    // to the first block, then half a second).
    EXPECT_GT(info.frames, 48000 * 0.5);
    // About 32,000 frames are expected; the limit of 144,000 leaves room for a slow machine yet is
    // far below the script's 20-second wait, so the break must have cut it short.
    EXPECT_LT(info.frames, 48000 * 3);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    sf_close(wav);
  }
}

}  // namespace
