// Whole-program runs where the program's files meet this computer: input
// files of every kind, long spans into outputs, full disks, clashing
// paths, FIFOs and devices, numbers out of range.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;
namespace fs = std::filesystem;

// The values of a D/A log, in order.
std::vector<int> logged_values(const std::string& log) {
  std::vector<int> values;
  std::istringstream in(log);
  std::string line;
  std::getline(in, line);  // "# clock HZ"
  unsigned long long cycle = 0;
  int value = 0;
  while (in >> cycle >> value) values.push_back(value);
  return values;
}

// A 2.9 s rising ramp at 1 kHz, 1 up to 127: never the silence of 128.
void write_ramp(const fs::path& path) {
  std::vector<std::uint8_t> ramp;
  for (int i = 0; i < 2900; ++i) ramp.push_back(static_cast<std::uint8_t>(1 + i * 126 / 2900));
  testing_support::write_u8_wav(path.string(), ramp, 1, 1000);
}

// A WAV file's header agrees with what the file holds: the frames it
// counts are the bytes after its header, one byte a frame (and the pad
// byte after an odd count, once the file is finished).
void expect_header_matches_data(const fs::path& wav) {
  SF_INFO info{};
  SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_close(file);
  std::uintmax_t size = fs::file_size(wav);
  constexpr std::uintmax_t header_bytes = 80;
  auto frames = static_cast<std::uintmax_t>(info.frames);
  std::uintmax_t data = size - header_bytes;
  if (frames % 2 == 1 && data == frames + 1) data = frames;
  EXPECT_EQ(frames, data);
  EXPECT_GT(info.frames, 0);
}

// `<wait 4000>r<Enter>p`: the recording made after four seconds at the
// menu is the file from its start, not the silence after its end; looping,
// the file comes round again; the same keys give the same samples.
TEST(FilesRun, AnInputFileStartsWhenTheProgramFirstListens) {
  ScratchFolder dir;
  write_ramp(dir / "speech.wav");
  dir.write("s.txt", "<wait 4000>r<Enter>p");
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    std::vector<std::string> arguments = {"--keys=s.txt", "--input=speech.wav", "--da-log=da.log",
                                          "--output=none"};
    if (loop) arguments.push_back("--input-loop");
    auto result = run_quillmere(arguments, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    std::vector<int> played = logged_values(dir.read("da.log"));
    ASSERT_EQ(played.size(), 65535u);
    EXPECT_EQ(played.front(), 1) << "the file's first sample";
    // READ at the default rate takes 19,015 samples a second: 2.9 s of file.
    const std::size_t file_samples = 55143;
    std::size_t restart = 1;
    while (restart < played.size() && played[restart] != 128 &&
           played[restart] >= played[restart - 1])
      ++restart;
    EXPECT_NEAR(static_cast<double>(restart), file_samples, 100);
    if (loop) {
      EXPECT_EQ(std::count(played.begin(), played.end(), 128), 0);
      EXPECT_LE(played[restart], 2) << "the file again from its start";
    } else {
      EXPECT_EQ(static_cast<std::size_t>(std::count(played.begin(), played.end(), 128)),
                played.size() - restart);
    }
    std::string first_log = dir.read("da.log");
    ASSERT_EQ(run_quillmere(arguments, dir.path()).exit_status, 0);
    EXPECT_EQ(dir.read("da.log"), first_log) << "the same keys, the same samples";
  }
}

// A wait of a day renders a day of output, in slices: a signal halfway
// ends the run at once with its status, and the WAV header matches the
// data written.
TEST(FilesRun, ASignalDuringALongSpanEndsTheRunAtOnce) {
  ScratchFolder dir;
  dir.write("s.txt", "<wait 86400000>q");
  RunOptions options;
  options.signal_number = SIGTERM;
  fs::path wav = dir / "o.wav";
  options.signal_when = [&wav] {
    std::error_code ignored;
    return fs::file_size(wav, ignored) > (1u << 20) && !ignored;
  };
  options.timeout = std::chrono::seconds(30);
  auto result =
      run_quillmere({"--keys=s.txt", "--input=silence", "--output=o.wav"}, dir.path(), options);
  EXPECT_EQ(result.exit_status, 143) << result.err;
  expect_header_matches_data(wav);
  EXPECT_LT(fs::file_size(wav), 48000ull * 86400 / 4) << "stopped long before the day's end";
}

// A small file system of the test's own, full after a few seconds of output.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& where) : path_(where) {
    fs::create_directory(path_);
    mounted_ = geteuid() == 0 && mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// A full disk stops the program when it happens, with a message and a
// non-zero status; the WAV header still matches the data.
TEST(FilesRun, AFullDiskStopsTheRunAndTheHeaderStaysTrue) {
  ScratchFolder dir;
  SmallDisk disk(dir / "small");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const struct {
    std::string keys, option, file;
  } cases[] = {
      {"<wait 60000>q<wait 86400000>", "--output=small/o.wav", "small/o.wav"},
      {"pppppppppp", "--da-log=small/da.log", "small/da.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    dir.write("s.txt", c.keys);
    RunOptions options;
    options.timeout = std::chrono::seconds(30);
    auto result = run_quillmere({"--keys=s.txt", "--input=silence", "--output=none", c.option},
                                dir.path(), options);
    EXPECT_EQ(result.exit_status, 1) << result.err;
    EXPECT_NE(result.err.find("cannot write " + c.file + ": No space left on device"),
              std::string::npos)
        << result.err;
    if (c.file.ends_with(".wav")) expect_header_matches_data(dir / c.file);
    fs::remove(dir / c.file);
  }
}

// No output is made over an input or another output, and nothing is
// created or emptied before every path has been checked.
TEST(FilesRun, ClashingAndBadPathsAreRefusedBeforeAnyFileIsTouched) {
  ScratchFolder dir;
  write_ramp(dir / "in.wav");
  fs::create_hard_link(dir / "in.wav", dir / "hard-link.wav");
  fs::create_directory(dir / "sub");
  fs::create_symlink("x.wav", dir / "dangling.wav");
  fs::create_symlink("../x.wav", dir / "sub/dangling.txt");
  fs::create_symlink("nodir/x.log", dir / "nowhere.log");
  dir.write("s.txt", "q");
  dir.write("keep.wav", "precious");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--output=x.wav", "--da-log=x.wav"}, "--da-log=x.wav: is the same file as --output=x.wav"},
      {{"--output=sub/../x.wav", "--da-log=./x.wav"}, "is the same file as"},
      {{"--output=keep.wav", "--da-log=keep.wav"}, "is the same file as"},
      {{"--input=in.wav", "--output=in.wav"}, "is the input --input=in.wav"},
      {{"--input=in.wav", "--da-log=hard-link.wav"}, "is the input --input=in.wav"},
      {{"--input2=in.wav", "--output=keep.wav", "--screen-dump=in.wav"}, "is the input"},
      {{"--output=keep.wav", "--screen-dump=s.txt"}, "is the input --keys=s.txt"},
      {{"--output=keep.wav", "--da-log=/nonexistent/x"}, "there is no folder /nonexistent"},
      {{"--output=keep.wav", "--screen-dump=/nonexistent/d.txt"}, "there is no folder"},
      {{"--output=keep.wav", "--da-log=sub"}, "--da-log=sub: is a folder"},
      // Links that lead nowhere yet name the file they would create.
      {{"--output=dangling.wav", "--da-log=x.wav"}, "--da-log=x.wav: is the same file as"},
      {{"--output=x.wav", "--screen-dump=sub/dangling.txt"}, "is the same file as"},
      {{"--output=keep.wav", "--da-log=nowhere.log"}, "there is no folder"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--keys=s.txt");
    auto result = run_quillmere(arguments, dir.path());
    EXPECT_EQ(result.exit_status, 2) << c.arguments[1];
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(dir.read("keep.wav"), "precious") << c.arguments[1];
    EXPECT_EQ(fs::file_size(dir / "in.wav"), 44u + 2900u) << c.arguments[1];
    EXPECT_FALSE(fs::exists(dir / "x.wav")) << c.arguments[1];
  }
}

// What cannot be read to its end at once, or is far too big for a key
// script, is refused at start with a message instead of a hang; so is an
// output that would block or never end, /dev/null aside.
TEST(FilesRun, FifosDevicesFoldersAndHugeScriptsAreRefused) {
  ScratchFolder dir;
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socket_path = (dir / "socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_directory(dir / "folder");
  write_ramp(dir / "in.wav");
  dir.write("s.txt", "q");
  dir.write("huge.txt", std::string((4u << 20) + 1, 'y'));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"--keys=s.txt", "--input=fifo"}, "cannot read audio file fifo: it is a FIFO"},
      {{"--keys=s.txt", "--input=in.wav", "--input2=fifo"},
       "cannot read audio file fifo: it is a FIFO"},
      {{"--keys=fifo"}, "cannot read key script fifo: it is a FIFO"},
      {{"--keys=/dev/zero"}, "cannot read key script /dev/zero: it is a device"},
      {{"--keys=huge.txt"}, "key script huge.txt is larger than 4 MiB"},
      {{"--keys=folder"}, "cannot read key script folder: it is a folder"},
      {{"--keys=s.txt", "--input=folder"}, "cannot read audio file folder: it is a folder"},
      {{"--keys=s.txt", "--output=fifo"}, "--output=fifo: is a FIFO (a pipe), not a file"},
      {{"--keys=s.txt", "--da-log=fifo"}, "--da-log=fifo: is a FIFO (a pipe), not a file"},
      {{"--keys=s.txt", "--screen-dump=fifo"}, "--screen-dump=fifo: is a FIFO (a pipe)"},
      {{"--keys=s.txt", "--da-log=socket"}, "--da-log=socket: is a socket, not a file"},
      {{"--keys=s.txt", "--output=/dev/zero"}, "--output=/dev/zero: is a device, not a file"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.timeout = std::chrono::seconds(10);
    auto result = run_quillmere(c.arguments, dir.path(), options);
    EXPECT_EQ(result.exit_status, 2) << c.message;
    EXPECT_NE(result.err.find("quillmere: " + c.message), std::string::npos) << result.err;
  }
  close(socket_fd);
  auto to_null = run_quillmere(
      {"--keys=s.txt", "--output=/dev/null", "--da-log=/dev/null", "--screen-dump=/dev/null"},
      dir.path());
  EXPECT_EQ(to_null.exit_status, 0) << to_null.err;
}

// Each number has a range; what lies outside it, infinities and NaN
// included, is refused with the range instead of being converted.
TEST(FilesRun, NumbersOutsideTheirRangeAreRefused) {
  ScratchFolder dir;
  dir.write("s.txt", "q");
  const struct {
    std::string option_or_keys;
    std::string message;
  } cases[] = {
      {"--cpu-mhz=inf", "--cpu-mhz needs a number of MHz from 0.5 to 1000, not 'inf'"},
      {"--cpu-mhz=1e300", "--cpu-mhz needs a number of MHz from 0.5 to 1000"},
      {"--cpu-mhz=0.001", "--cpu-mhz needs a number of MHz from 0.5 to 1000"},
      {"--cpu-mhz=1e-9", "--cpu-mhz needs a number of MHz from 0.5 to 1000"},
      {"--max-seconds=1e13", "--max-seconds needs a number of seconds from 0.001 to 1e+06"},
      {"<wait nan>", "<wait MS> needs a number of milliseconds from 0 to 86400000, not 'nan'"},
      {"<wait inf>", "not 'inf'"},
      {"<wait 1e30>", "not '1e30'"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--keys=s.txt"};
    if (c.option_or_keys.starts_with("<"))
      dir.write("s.txt", c.option_or_keys + "q");
    else
      arguments.push_back(c.option_or_keys);
    auto result = run_quillmere(arguments, dir.path());
    EXPECT_EQ(result.exit_status, 2) << c.option_or_keys;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    dir.write("s.txt", "q");
  }
}

// Messages say what is wrong in the user's words; an option's value may
// follow it as the next argument.
TEST(FilesRun, MessagesSayWhatIsWrongAndBothOptionFormsWork) {
  ScratchFolder dir;
  dir.write("s.txt", "q");
  write_ramp(dir / "in.wav");
  auto spaced =
      run_quillmere({"--keys", "s.txt", "--input", "in.wav", "--da-log", "da.log"}, dir.path());
  EXPECT_EQ(spaced.exit_status, 0) << spaced.err;
  EXPECT_TRUE(fs::exists(dir / "da.log"));
  auto drive = run_quillmere({"--keys=s.txt", "--drive=C:/nonexistent"}, dir.path());
  EXPECT_EQ(drive.exit_status, 2);
  EXPECT_NE(drive.err.find("/nonexistent is not a folder that exists"), std::string::npos)
      << drive.err;
  auto missing_value = run_quillmere({"--keys"}, dir.path());
  EXPECT_EQ(missing_value.exit_status, 2);
  EXPECT_NE(missing_value.err.find("--keys needs a value"), std::string::npos);
}

}  // namespace
