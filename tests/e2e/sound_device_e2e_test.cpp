#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/expected_stream.h"
#include "support/private_sound_server.h"
#include "support/program_run.h"

// Whole runs that keep pace with a sound device in real time.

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

// A sine of 40 samples a period, loaded with `k` and played by DUMP
// through a PulseAudio server of the test's own into a null sink, heard on
// the sink's monitor: the tone at the pitch and length the sample period
// gives, with no gap in it. The server resamples, so the tone is measured,
// not compared frame by frame.
TEST(SoundDevice, PlaybackThroughAPulseAudioNullSinkIsTheWholeTone) {
  testing_support::PrivateSoundServer server("test_sink");
  ASSERT_TRUE(server.running()) << "pulseaudio would not start";
  ScratchFolder dir;
  constexpr int samples = 16000, period_samples = 40;
  std::vector<std::uint8_t> tone(samples);
  for (int i = 0; i < samples; ++i)
    tone[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(std::lround(128 + 100 * std::sin(2 * M_PI * i / period_samples)));
  testing_support::write_bytes((dir / "TONE.RAW").string(), tone);
  dir.write("keys", "kTONE.RAW<Enter>q");
  // One monitor held for the whole run: a monitor started just before a
  // sound hears the null sink's stale block first.
  const std::string monitor = (dir / "monitor.raw").string(), pid = (dir / "parec.pid").string();
  ASSERT_EQ(server.command("parec -d test_sink.monitor --raw --format=s16le --channels=1 "
                           "--rate=48000 --latency-msec=10 >'" +
                           monitor + "' 2>/dev/null & echo $! >'" + pid + "'"),
            0);
  // A fresh server's first stream takes about 2 s to start taking, which
  // the program waits out; a first client wakes the sink to keep this short.
  ASSERT_EQ(server.wake_sink(), 0);
  RunOptions pulse;
  for (const auto& [name, value] : server.environment()) pulse.environment[name] = value;
  auto result =
      run_quillmere({"--output=sound", "--speed=realtime", "--keys=keys"}, dir.path(), pulse);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the monitor's last block
  std::system(("kill $(cat '" + pid + "')").c_str());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no underrun report

  const std::vector<std::int16_t> heard = testing_support::read_s16_frames(monitor);
  auto loud = [](std::int16_t f) { return std::abs(f) > 2000; };
  const auto first = std::find_if(heard.begin(), heard.end(), loud);
  ASSERT_NE(first, heard.end()) << heard.size() << " frames heard, all quiet";
  const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
  const double rate_hz = pc::timing::default_clock_hz / sampling::dump_period(10);
  const double seconds = static_cast<double>(last - first) / 48000;
  EXPECT_NEAR(seconds, samples / rate_hz, 0.02);
  // Rising zero crossings give the pitch; no stretch longer than a period
  // without a loud frame is a gap.
  int rising = 0;
  std::ptrdiff_t quiet = 0, longest_quiet = 0;
  for (auto f = first + 1; f < last; ++f) {
    if (f[-1] < 0 && *f >= 0) ++rising;
    quiet = loud(*f) ? 0 : quiet + 1;
    longest_quiet = std::max(longest_quiet, quiet);
  }
  const double pitch_hz = rate_hz / period_samples;
  EXPECT_NEAR(rising / seconds, pitch_hz, pitch_hz * 0.01);
  EXPECT_LT(longest_quiet, 48000 / pitch_hz);
}

// Rising crossings of the middle, with a margin against noise.
int rising_crossings(const std::vector<std::uint8_t>& take) {
  int rising = 0;
  bool low = false;
  for (std::uint8_t v : take) {
    if (v < 118) low = true;
    if (low && v > 138) {
      ++rising;
      low = false;
    }
  }
  return rising;
}

// A 440 Hz tone played into a private PulseAudio server's null sink, whose
// monitor is the default source, recorded with `r` take after take: soon
// after start (the server's first capture stream is slow to deliver), then
// after 1.5 s and 3 s at the menu (the device closed at rest meanwhile).
// Every take holds the tone at its pitch, from its first sample to its last.
TEST(SoundDevice, EveryTakeFromAPulseAudioSourceHoldsTheToneItHeard) {
  testing_support::PrivateSoundServer server("test_sink");
  ASSERT_TRUE(server.running()) << "pulseaudio would not start";
  ScratchFolder dir;
  const std::string pid = (dir / "pacat.pid").string();
  ASSERT_EQ(server.command("pactl set-default-source test_sink.monitor && "
                           "(sox -V1 -n -t raw -r 48000 -c 1 -e signed -b 16 - synth 60 sine 440 "
                           "gain -3 | pacat --raw --format=s16le --channels=1 --rate=48000 "
                           "-d test_sink) >/dev/null 2>&1 & echo $! >'" +
                           pid + "'"),
            0);
  // 192 times * take BUFSIZE to 0x3FFF: takes of 16,383 samples.
  std::string keys = std::string(192, '*') + "<wait 300>";
  for (const char* take : {"1", "2", "3"}) {
    if (take[0] == '2') keys += "<wait 1500>";
    if (take[0] == '3') keys += "<wait 3000>";
    keys += std::string("r<wait 100> <wait 1500>jT") + take + ".RAW<Enter>";
  }
  dir.write("keys", keys + "q");
  RunOptions pulse;
  for (const auto& [name, value] : server.environment()) pulse.environment[name] = value;
  auto result = run_quillmere({"--input=sound", "--output=none", "--speed=realtime", "--keys=keys"},
                              dir.path(), pulse);
  std::system(("kill $(cat '" + pid + "')").c_str());
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // no silence, no overrun

  const double read_rate_hz = pc::timing::default_clock_hz / sampling::read_period(10);
  for (const char* name : {"T1.RAW", "T2.RAW", "T3.RAW"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> take = testing_support::read_bytes((dir / name).string());
    ASSERT_EQ(take.size(), 0x3FFFu);
    const double seconds = static_cast<double>(take.size()) / read_rate_hz;
    EXPECT_NEAR(rising_crossings(take) / seconds, 440, 440 * 0.02);
    // The tone from the first sample on: the first half holds half the crossings.
    const std::vector<std::uint8_t> first_half(take.begin(), take.begin() + take.size() / 2);
    EXPECT_NEAR(rising_crossings(first_half) * 2 / seconds, 440, 440 * 0.03);
  }
}

// A capture source that stops delivering (the null sink suspended under
// its monitor): a take waits a few seconds, goes on with silence and says
// so, and the program ends when its keys do; a break during the wait ends
// it at once. Closing the stuck device used to hold the program for good.
TEST(SoundDevice, ACaptureSourceThatStopsNeitherHangsTheProgramNorHoldsABreak) {
  testing_support::PrivateSoundServer server("test_sink");
  ASSERT_TRUE(server.running()) << "pulseaudio would not start";
  ASSERT_EQ(server.command("pactl set-default-source test_sink.monitor && "
                           "pactl suspend-sink test_sink 1"),
            0);
  ScratchFolder dir;
  dir.write("keys", "r<wait 100> <wait 2000>q");
  RunOptions pulse;
  for (const auto& [name, value] : server.environment()) pulse.environment[name] = value;
  const std::vector<std::string> arguments{"--input=sound", "--output=none", "--speed=realtime",
                                           "--keys=keys"};
  auto started = std::chrono::steady_clock::now();
  auto ended = run_quillmere(arguments, dir.path(), pulse);
  EXPECT_EQ(ended.exit_status, 0) << ended.err;
  EXPECT_NE(ended.err.find(" s silent"), std::string::npos) << ended.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

  pulse.signal_after = std::chrono::milliseconds(2500);  // while the take waits
  pulse.signal_number = SIGINT;
  started = std::chrono::steady_clock::now();
  auto broken = run_quillmere(arguments, dir.path(), pulse);
  EXPECT_EQ(broken.exit_status, 130) << broken.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3500));
}

// In realtime the detector follows the live input: here SDL's disk audio
// driver capturing real speech after half a second of silence.
TEST(WordWaitRun, InRealtimeTheDetectorHearsASpokenWordThroughTheSoundDevice) {
  ScratchFolder dir;
  std::string speech = (dir / "speech.wav").string(), raw = (dir / "captured.raw").string();
  ASSERT_EQ(std::system(("espeak-ng -w " + speech + " seven && sox -V1 -D " + speech +
                         " -t raw -r 48000 -c 2 -e unsigned-integer -b 8 " + raw +
                         " gain -n 18 pad 0.5 1")
                            .c_str()),
            0);
  dir.write("keys.txt", "t");
  testing_support::RunOptions disk_audio;
  disk_audio.environment = {{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILEIN", raw},
                            {"SDL_DISKAUDIOFILE", (dir / "played.raw").string()}};
  auto started = std::chrono::steady_clock::now();
  auto result = run_quillmere({"--keys=keys.txt", "--input=sound", "--output=none",
                               "--speed=realtime", "--screen-dump=out.txt"},
                              dir.path(), disk_audio);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_GT(seconds, 0.5);  // the silence came first, at its own pace
  // The first display of the training waits for its key, with the counts
  // of the word recorded.
  std::istringstream dump(dir.read("out.txt"));
  std::vector<std::string> rows(6);
  for (std::string& row : rows) std::getline(dump, row);
  EXPECT_EQ(rows[2].substr(0, 14), "Recording ....");
  EXPECT_EQ(rows[4].substr(0, 16), " POS   NEG   AVG");
  EXPECT_GT(std::stoi(rows[5].substr(13, 4), nullptr, 16), 0x0800) << rows[5];
}

}  // namespace
