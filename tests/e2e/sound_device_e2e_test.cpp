#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/audio_files.h"
#include "support/child_process.h"
#include "support/expected_stream.h"

namespace {

using testing_support::run_child;

std::vector<testing_support::TimedValue> read_da_log(const std::string& path, double& clock_hz) {
  std::ifstream log(path);
  std::string hash, word;
  log >> hash >> word >> clock_hz;
  std::vector<testing_support::TimedValue> writes;
  pc::Cycles at = 0;
  unsigned value = 0;
  while (log >> at >> value) writes.push_back({at, static_cast<std::uint8_t>(value)});
  return writes;
}

// A minute of "40khz Playback" in realtime through the disk audio driver,
// which takes a 10 ms buffer every 10 ms: the stream it writes is the held
// D/A value frame by frame, with nothing missing, inserted or moved.
TEST(SoundDevice, SixtySecondsOfFastPlaybackReachTheDeviceWholeAndOnTime) {
  testing_support::TempDir dir;
  testing_support::write_u8_wav(dir.file("in.wav"), testing_support::random_bytes(64000, 9), 1,
                                32000);
  std::ofstream(dir.file("keys")) << "hx" << std::string(37, 'i') << "q";
  auto result =
      run_child(testing_support::program_path(),
                {"--input=" + dir.file("in.wav"), "--speed=realtime", "--keys=" + dir.file("keys"),
                 "--da-log=" + dir.file("da.log")},
                {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", dir.file("out.raw")}});
  ASSERT_EQ(result.exit_status, 0) << result.stderr_text;
  EXPECT_EQ(result.stderr_text, "");  // no notice, no underrun report

  double clock_hz = 0;
  std::vector<testing_support::TimedValue> writes = read_da_log(dir.file("da.log"), clock_hz);
  ASSERT_EQ(writes.size(), 37u * 0xFFFF);
  std::vector<std::int16_t> expected = testing_support::expected_stream(writes, clock_hz, 48000);
  ASSERT_GT(expected.size(), 60u * 48000);
  std::vector<std::int16_t> played = testing_support::read_s16_frames(dir.file("out.raw"));
  EXPECT_EQ(testing_support::compare_streams(played, expected),
            testing_support::StreamDifference{});
}

TEST(SoundDevice, WithoutADeviceTheProgramSaysSoAndKeepsAlsaQuiet) {
  testing_support::TempDir dir;
  std::ofstream(dir.file("keys")) << "q";
  const std::map<std::string, std::string> no_device = {{"SDL_AUDIODRIVER", "alsa"},
                                                        {"ALSA_CARD", "NoSuchCardHere"}};
  const std::string keys = "--keys=" + dir.file("keys");

  auto defaults = run_child(testing_support::program_path(), {keys}, no_device);
  EXPECT_EQ(defaults.exit_status, 0);
  std::istringstream lines(defaults.stderr_text);
  std::string input_line, output_line, extra;
  std::getline(lines, input_line);
  std::getline(lines, output_line);
  EXPECT_TRUE(input_line.starts_with("quillmere: no sound input: ")) << defaults.stderr_text;
  EXPECT_TRUE(input_line.ends_with("; the input is silence")) << input_line;
  EXPECT_TRUE(output_line.starts_with("quillmere: no sound output: ")) << defaults.stderr_text;
  EXPECT_TRUE(output_line.ends_with("; there is no output")) << output_line;
  EXPECT_FALSE(std::getline(lines, extra)) << defaults.stderr_text;

  for (const char* named : {"--input=sound", "--output=sound"}) {
    auto asked = run_child(testing_support::program_path(), {keys, named}, no_device);
    EXPECT_EQ(asked.exit_status, 2) << named;
    EXPECT_NE(asked.stderr_text.find("quillmere: no sound"), std::string::npos) << named;
    EXPECT_EQ(asked.stderr_text.find("ALSA lib"), std::string::npos) << asked.stderr_text;
  }
}

}  // namespace
