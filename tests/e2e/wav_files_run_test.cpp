// Whole-program runs of sample files that any audio tool opens: a save
// under a .WAV name gets a header at the rate playback uses, a WAV file
// loads as its samples, every other name keeps the raw bytes; and the
// converter fed to the sound device and a WAV file at once.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::random_bytes;
using testing_support::read_bytes;
using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;
namespace fs = std::filesystem;

struct WavContents {
  SF_INFO info{};
  std::vector<std::uint8_t> samples;  // as the file stores them, 8-bit unsigned
};

WavContents read_u8_wav(const fs::path& path) {
  WavContents wav;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
  if (file == nullptr) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return wav;
  }
  wav.samples.resize(static_cast<std::size_t>(wav.info.frames * wav.info.channels));
  sf_read_raw(file, wav.samples.data(), static_cast<sf_count_t>(wav.samples.size()));
  sf_close(file);
  return wav;
}

// The header's rate is the rate `p` plays at under each RATE (the README's
// DUMP column), in any case of the name; the samples are the window's
// bytes. Any other name gets the bytes alone, as before.
TEST(WavFilesRun, ASaveUnderAWavNameHasAHeaderAtThePlaybackRate) {
  ScratchFolder dir;
  const std::vector<std::uint8_t> window = random_bytes(1000, 5);
  testing_support::write_bytes((dir / "IN.RAW").string(), window);
  const struct {
    std::string rate_keys;
    int rate_hz;
  } cases[] = {
      {"", 18571},                    // 000A, the default
      {std::string(9, '-'), 45892},   // 0001
      {std::string(10, '+'), 11177},  // 0014
      {std::string(190, '+'), 1369},  // 00C8
      {std::string(10, '-'), 4},      // 0000, 65,536 iterations: 4.3 Hz
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate_hz);
    dir.write("s.txt", "kIN.RAW<Enter>" + c.rate_keys + "jtake.Wav<Enter>jOUT.RAW<Enter>");
    auto result = run_quillmere({"--keys=s.txt", "--input=silence", "--output=none"}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    WavContents wav = read_u8_wav(dir / "take.Wav");
    EXPECT_EQ(wav.info.samplerate, c.rate_hz);
    EXPECT_EQ(wav.info.channels, 1);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    EXPECT_EQ(wav.samples, window);
    EXPECT_EQ(read_bytes((dir / "OUT.RAW").string()), window) << "a raw file is the bytes alone";
  }
}

// sox, another reader than the program's own library, takes the file too.
TEST(WavFilesRun, SoxReadsASavedWav) {
  if (std::system("command -v soxi >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  ScratchFolder dir;
  testing_support::write_bytes((dir / "IN.RAW").string(), random_bytes(3000, 6));
  dir.write("s.txt", "kIN.RAW<Enter>jTAKE.WAV<Enter>");
  ASSERT_EQ(run_quillmere({"--keys=s.txt", "--input=silence"}, dir.path()).exit_status, 0);
  const std::string wav = "'" + (dir / "TAKE.WAV").string() + "'";
  std::string command =
      "(soxi -r " + wav + " && soxi -s " + wav + ") > '" + (dir / "soxi.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("soxi.txt");
  EXPECT_EQ(dir.read("soxi.txt"), "18571\n3000\n");
}

// A 16-bit stereo WAV loads as its first channel at 8 bits, as the
// converter's file input takes it, with `k` and with the browser's Enter;
// its header is never loaded as samples.
TEST(WavFilesRun, AWavFileLoadsAsItsSamplesAtEightBits) {
  ScratchFolder dir;
  std::vector<std::int16_t> frames;
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 2000; ++i) {
    const int left = (i * 97) % 65536 - 32768;
    frames.push_back(static_cast<std::int16_t>(left));
    frames.push_back(static_cast<std::int16_t>(-left - 1));  // the second channel differs
    expected.push_back(static_cast<std::uint8_t>((left >> 8) + 128));
  }
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open((dir / "IN16.WAV").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_short(file, frames.data(), 2000);
  sf_close(file);
  for (const char* load : {"kIN16.WAV<Enter>", "d<Enter>"}) {
    SCOPED_TRACE(load);
    fs::remove(dir / "OUT.RAW");
    dir.write("s.txt", std::string(load) + "jOUT.RAW<Enter>");
    auto result = run_quillmere({"--keys=s.txt", "--input=silence", "--output=none"}, dir.path());
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_bytes((dir / "OUT.RAW").string()), expected);
  }
}

// `l` to a .WAV name: a WAV file whose header counts every whole block.
TEST(WavFilesRun, AStreamRecordingToAWavNameIsAWholeWavFile) {
  ScratchFolder dir;
  testing_support::write_u8_wav((dir / "in.wav").string(), random_bytes(200000, 7), 1, 19015);
  // Two blocks of 65,535 samples at READ's 19,015 Hz take 6.9 s.
  dir.write("s.txt", "lREC.WAV<Enter><wait 5000>q");
  auto result = run_quillmere({"--keys=s.txt", "--input=in.wav"}, dir.path());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  WavContents wav = read_u8_wav(dir / "REC.WAV");
  EXPECT_EQ(wav.info.samplerate, 18571);
  EXPECT_EQ(wav.info.frames, 2 * 65535);
  EXPECT_EQ(fs::file_size(dir / "REC.WAV"), 80u + 2 * 65535);
}

// The values a D/A log holds, with each run of one value taken once.
std::vector<int> changes_in_log(const std::string& log) {
  std::istringstream in(log);
  std::string line;
  std::getline(in, line);  // "# clock HZ"
  std::vector<int> values;
  unsigned long long cycle = 0;
  int value = 0;
  while (in >> cycle >> value)
    if (values.empty() || values.back() != value) values.push_back(value);
  return values;
}

std::vector<int> changes_in(const std::vector<std::uint8_t>& samples) {
  std::vector<int> values;
  for (std::uint8_t s : samples)
    if (values.empty() || values.back() != s) values.push_back(s);
  return values;
}

// --output=sound --output=take.wav: one converter feeds both, so the WAV
// file holds every value the converter was given while the device plays.
TEST(WavFilesRun, SoundAndAWavFileAtOnce) {
  ScratchFolder dir;
  testing_support::write_bytes((dir / "IN.RAW").string(), random_bytes(4800, 8));
  dir.write("s.txt", "kIN.RAW<Enter>q");
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "out.raw"}};
  auto result = run_quillmere(
      {"--keys=s.txt", "--input=silence", "--output=sound", "--output=take.wav", "--da-log=da.log"},
      dir.path(), disk_audio);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  std::vector<int> written = changes_in_log(dir.read("da.log"));
  ASSERT_GT(written.size(), 4000u);
  WavContents wav = read_u8_wav(dir / "take.wav");
  std::vector<int> in_wav = changes_in(wav.samples);
  if (!in_wav.empty() && in_wav.front() == 128) in_wav.erase(in_wav.begin());  // before the first
  EXPECT_EQ(in_wav, written);
  // The device played the same: it heard something other than silence.
  std::vector<std::uint8_t> played = read_bytes((dir / "out.raw").string());
  EXPECT_GT(played.size(), 48000u / 4 * 2) << "a quarter of a second of 16-bit frames";
  EXPECT_NE(std::count(played.begin(), played.end(), 0), static_cast<long>(played.size()));
}

// Without a terminal the run is refused before any output is made.
TEST(WavFilesRun, ARefusedRunMakesNoOutput) {
  ScratchFolder dir;
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "out.raw"}};
  const std::vector<std::string> cases[] = {
      {"--output=t.wav"},
      {"--output=sound", "--output=t.wav", "--da-log=d.log"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.size());
    auto result = run_quillmere(arguments, dir.path(), disk_audio);
    EXPECT_EQ(result.exit_status, 2) << result.err;
    EXPECT_NE(result.err.find("not a terminal"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(dir / "t.wav"));
    EXPECT_FALSE(fs::exists(dir / "d.log"));
  }
}

}  // namespace
