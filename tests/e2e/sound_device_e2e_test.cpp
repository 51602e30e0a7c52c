#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "host/dc_blocker.h"
#include "host/frame_clock.h"
#include "support/audio_files.h"
#include "support/child_process.h"

namespace {

using testing_support::run_child;

struct DaWrite {
  std::uint64_t at;
  int value;
};

std::vector<DaWrite> read_da_log(const std::string& path, double& clock_hz) {
  std::ifstream log(path);
  std::string hash, word;
  log >> hash >> word >> clock_hz;
  std::vector<DaWrite> writes;
  DaWrite w{};
  while (log >> w.at >> w.value) writes.push_back(w);
  return writes;
}

// What the device should play for the D/A writes: the held value at each
// frame, through the DC blocker, up to the frame of the last write.
std::vector<std::int16_t> expected_stream(const std::vector<DaWrite>& writes, double clock_hz,
                                          int rate_hz) {
  host::FrameClock frames(rate_hz, clock_hz);
  host::DcBlocker blocker(rate_hz);
  std::vector<std::int16_t> stream;
  int held = 128;
  std::size_t next = 0;
  const std::uint64_t end = frames.frame_at(writes.back().at);
  for (std::uint64_t f = 0; f < end; ++f) {
    while (next < writes.size() && frames.frame_at(writes[next].at) <= f)
      held = writes[next++].value;
    stream.push_back(blocker.step((held - 128) * 256.0));
  }
  return stream;
}

std::size_t first_sound(const std::vector<std::int16_t>& stream) {
  for (std::size_t i = 0; i < stream.size(); ++i)
    if (stream[i] != 0) return i;
  return stream.size();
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
  std::vector<DaWrite> writes = read_da_log(dir.file("da.log"), clock_hz);
  ASSERT_EQ(writes.size(), 37u * 0xFFFF);
  std::vector<std::int16_t> expected = expected_stream(writes, clock_hz, 48000);
  ASSERT_GT(expected.size(), 60u * 48000);

  std::vector<std::uint8_t> bytes = testing_support::read_bytes(dir.file("out.raw"));
  std::vector<std::int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);
  const std::size_t e0 = first_sound(expected), p0 = first_sound(played);
  ASSERT_LT(p0, played.size());
  const std::size_t length = expected.size() - e0;
  ASSERT_GE(played.size() - p0, length);
  std::size_t wrong = 0, first_wrong = length;
  for (std::size_t k = 0; k < length; ++k) {
    if (played[p0 + k] != expected[e0 + k]) {
      ++wrong;
      first_wrong = std::min(first_wrong, k);
    }
  }
  EXPECT_EQ(wrong, 0u) << "first at " << first_wrong / 48000.0 << " s";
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
