#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/expected_stream.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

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
  ScratchFolder dir;
  testing_support::write_u8_wav((dir / "in.wav").string(), testing_support::random_bytes(64000, 9),
                                1, 32000);
  dir.write("keys", "hx" + std::string(37, 'i') + "q");
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "out.raw"}};
  disk_audio.timeout = std::chrono::seconds(150);
  auto result = run_quillmere(
      {"--input=in.wav", "--output=sound", "--speed=realtime", "--keys=keys", "--da-log=da.log"},
      dir.path(), disk_audio);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no notice, no underrun report

  double clock_hz = 0;
  std::vector<testing_support::TimedValue> writes =
      read_da_log((dir / "da.log").string(), clock_hz);
  ASSERT_EQ(writes.size(), 37u * 0xFFFF);
  std::vector<std::int16_t> expected = testing_support::expected_stream(writes, clock_hz, 48000);
  ASSERT_GT(expected.size(), 60u * 48000);
  std::vector<std::int16_t> played = testing_support::read_s16_frames((dir / "out.raw").string());
  EXPECT_EQ(testing_support::compare_streams(played, expected),
            testing_support::StreamDifference{});
}

// A key script runs on its own: it opens a sound device only when one is
// named, so the disk driver's file appears only then.
TEST(SoundDevice, AHeadlessRunOpensOnlyTheDevicesItNames) {
  ScratchFolder dir;
  dir.write("keys", "q");
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", "out.raw"},
                            {"SDL_DISKAUDIOFILEIN", "/dev/zero"}};
  auto defaults = run_quillmere({"--keys=keys"}, dir.path(), disk_audio);
  EXPECT_EQ(defaults.exit_status, 0);
  EXPECT_EQ(defaults.err, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.raw"));

  auto named = run_quillmere({"--keys=keys", "--output=sound"}, dir.path(), disk_audio);
  EXPECT_EQ(named.exit_status, 0) << named.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out.raw"));
}

// The segment replay in realtime: a 4,095-sample window recorded from a
// file, replayed while a rate key and a window key come mid-pass. The device
// plays exactly what the D/A log says, through both changes.
TEST(SoundDevice, ReplayReachesTheDeviceWholeAcrossLiveRateAndWindowChanges) {
  ScratchFolder dir;
  testing_support::write_u8_wav((dir / "in.wav").string(), testing_support::random_bytes(8000, 5),
                                1, 32000);
  // 240 times * takes BUFSIZE to 0x0FFF; h records that much.
  dir.write("keys", std::string(240, '*') + "hxz<wait 400>-<wait 400>*<wait 600>x");
  RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", "out.raw"}};
  auto result = run_quillmere(
      {"--input=in.wav", "--output=sound", "--speed=realtime", "--keys=keys", "--da-log=da.log"},
      dir.path(), disk_audio);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no underrun report

  double clock_hz = 0;
  std::vector<testing_support::TimedValue> writes =
      read_da_log((dir / "da.log").string(), clock_hz);
  // About 1.4 s at 23.7 kHz and then 26.2 kHz; the last passes 256 samples shorter.
  ASSERT_GT(writes.size(), 30'000u);
  std::vector<pc::Cycles> gaps;
  for (std::size_t i = 1; i < writes.size(); ++i) gaps.push_back(writes[i].at - writes[i - 1].at);
  EXPECT_NE(std::count(gaps.begin(), gaps.end(), sampling::replay_period(10)), 0);
  EXPECT_NE(std::count(gaps.begin(), gaps.end(), sampling::replay_period(9)), 0);
  const std::size_t last_pass = 0x0EFF;
  auto same_value = [](const auto& a, const auto& b) { return a.value == b.value; };
  EXPECT_TRUE(
      std::equal(writes.end() - last_pass, writes.end(), writes.end() - 2 * last_pass, same_value));
  std::vector<std::int16_t> expected = testing_support::expected_stream(writes, clock_hz, 48000);
  std::vector<std::int16_t> played = testing_support::read_s16_frames((dir / "out.raw").string());
  EXPECT_EQ(testing_support::compare_streams(played, expected),
            testing_support::StreamDifference{});
}

TEST(SoundDevice, ANamedDeviceThatWillNotOpenIsAnErrorAndAlsaStaysQuiet) {
  ScratchFolder dir;
  dir.write("keys", "q");
  RunOptions no_device;
  no_device.environment = {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CARD", "NoSuchCardHere"}};
  for (const char* named : {"--input=sound", "--output=sound"}) {
    auto asked = run_quillmere({"--keys=keys", named}, dir.path(), no_device);
    EXPECT_EQ(asked.exit_status, 2) << named;
    EXPECT_NE(asked.err.find("quillmere: no sound"), std::string::npos) << named;
    EXPECT_EQ(asked.err.find("ALSA lib"), std::string::npos) << asked.err;
  }
}

}  // namespace
