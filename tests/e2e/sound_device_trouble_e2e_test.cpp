#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/expected_stream.h"
#include "support/private_sound_server.h"
#include "support/program_run.h"

// Whole runs through a private PulseAudio server whose device is slow or
// goes away, and what the program asks of the server around its sounds.

namespace {

using testing_support::PrivateSoundServer;
using testing_support::RunOptions;
using testing_support::ScratchFolder;

constexpr int period_samples = 40;

// A sine of `seconds` as DUMP plays it, in TONE.RAW for `k`.
void write_tone(const ScratchFolder& dir, double seconds) {
  const double rate_hz = pc::timing::default_clock_hz / sampling::dump_period(10);
  std::vector<std::uint8_t> tone(static_cast<std::size_t>(seconds * rate_hz));
  for (std::size_t i = 0; i < tone.size(); ++i)
    tone[i] = static_cast<std::uint8_t>(
        std::lround(128 + 100 * std::sin(2 * M_PI * static_cast<double>(i) / period_samples)));
  testing_support::write_bytes((dir / "TONE.RAW").string(), tone);
}

// The sink's monitor, held until the object goes: started at once, or by
// the command start() gives.
class Monitor {
 public:
  Monitor(const PrivateSoundServer& server, const ScratchFolder& dir, bool now = true)
      : file_((dir / "monitor.raw").string()), pid_((dir / "parec.pid").string()) {
    if (now) server.command(start());
  }
  ~Monitor() { stop(); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  std::string start() const {
    return "parec -d test_sink.monitor --raw --format=s16le --channels=1 --rate=48000 "
           "--latency-msec=10 >'" +
           file_ + "' 2>/dev/null & echo $! >'" + pid_ + "'";
  }
  // Seconds of the last sound heard: from its last loud frame back to
  // the first after a fiftieth of a second of quiet (a tone has none; a
  // monitor started on a server that has just returned may hear the sound
  // before it closer than it was).
  double last_sound_seconds() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last block
    stop();
    const std::vector<std::int16_t> heard = testing_support::read_s16_frames(file_);
    auto loud = [](std::int16_t f) { return std::abs(f) > 2000; };
    const auto last = std::find_if(heard.rbegin(), heard.rend(), loud);
    auto first = last;
    for (auto f = last; f != heard.rend() && f - first < 960; ++f)
      if (loud(*f)) first = f;
    return static_cast<double>(first - last) / 48000;
  }

 private:
  void stop() {
    if (!stopped_) std::system(("kill $(cat '" + pid_ + "') 2>/dev/null").c_str());
    stopped_ = true;
  }

  std::string file_, pid_;
  bool stopped_ = false;
};

// A server of the test's own, and a folder with a tone and a key script.
struct ToneRun {
  ToneRun(double seconds, const std::string& keys) {
    write_tone(dir, seconds);
    dir.write("keys", keys);
  }
  testing_support::ProgramResult run(const std::vector<std::string>& arguments) const {
    RunOptions pulse;
    for (const auto& [name, value] : server.environment()) pulse.environment[name] = value;
    return testing_support::run_quillmere(arguments, dir.path(), pulse);
  }

  void wake_sink() const { ASSERT_EQ(server.wake_sink(), 0); }

  PrivateSoundServer server{"test_sink"};
  ScratchFolder dir;
};

// Headless at max speed only the device holds the playback to its pace. A
// fresh server's idle null sink takes one period and then nothing for
// about 2 s: the program waits for it, and the whole tone is heard.
TEST(SoundDevice, AtMaxSpeedADeviceSlowToStartPlaysTheWholeTone) {
  ToneRun t(1.5, "kTONE.RAW<Enter>q");
  ASSERT_TRUE(t.server.running()) << "pulseaudio would not start";
  Monitor monitor(t.server, t.dir);
  auto result = t.run({"--output=sound", "--keys=keys"});
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.err, "");  // nothing lost
  EXPECT_NEAR(monitor.last_sound_seconds(), 1.5, 0.03);
}

// The server ends 0.7 s into a 2 s tone and starts again 0.8 s later. The
// program goes on silently by the wall clock, opens the device again once
// it is back, plays the next tone there whole, and tells at exit that the
// device was lost.
TEST(SoundDevice, ASoundServerThatGoesAwayAndReturnsIsToldAndPlayedAgain) {
  ToneRun t(2, "kTONE.RAW<Enter><wait 2500>pq");
  ASSERT_TRUE(t.server.running()) << "pulseaudio would not start";
  const std::string script = QUILLMERE_SOURCE_DIR "/scripts/private-sound-server";
  const std::string folder = t.server.file("");
  // The monitor on the server as it returns, and a client waking its sink.
  Monitor monitor(t.server, t.dir, false);
  ASSERT_EQ(
      t.server.command("(sleep 0.7; '" + script + "' stop '" + folder + "'; sleep 0.8; '" + script +
                       "' start '" + folder + "' test_sink quillmere_source; " + monitor.start() +
                       "; " + t.server.sink_waking_command() + ") >/dev/null 2>&1 &"),
      0);
  const auto start = std::chrono::steady_clock::now();
  auto result = t.run({"--output=sound", "--speed=realtime", "--keys=keys"});
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_NE(result.err.find("quillmere: sound out 48000 Hz, device was lost for "),
            std::string::npos)
      << result.err;
  EXPECT_LT(took, 2 + 2.5 + 2 + 1.5);  // the wall clock's pace, with no stall waited out
  EXPECT_NEAR(monitor.last_sound_seconds(), 2, 0.03);
}

// Both devices named, the program opens a stream only while it sounds:
// none at the menu before, one while a tone plays, none again once it has
// rested; the server is asked what streams the program has while it runs.
// Another client keeps the sink running at a low latency throughout, as a
// desktop's sounds would: an idle null sink takes a new stream's first
// period and then nothing for up to 2 s, which would hold the tone back.
TEST(SoundDevice, AStreamIsOpenOnlyWhileTheProgramSounds) {
  ToneRun t(0.5, "<wait 1000>kTONE.RAW<Enter><wait 2000>q");
  ASSERT_TRUE(t.server.running()) << "pulseaudio would not start";
  ASSERT_EQ(t.server.command("timeout 6 pacat --raw --latency-msec=10 -d test_sink /dev/zero "
                             ">/dev/null 2>&1 &"),
            0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto streams = [&t] {
    t.server.command(
        "(pactl list sink-inputs && pactl list source-outputs) | grep -c "
        "'application.name = \"Quillmere\"' >'" +
        (t.dir / "streams").string() + "'");
    return t.dir.read("streams");
  };
  std::vector<std::pair<double, std::string>> seen;
  RunOptions pulse;
  for (const auto& [name, value] : t.server.environment()) pulse.environment[name] = value;
  const auto start = std::chrono::steady_clock::now();
  pulse.signal_when = [&] {
    const double at =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (double due : {0.7, 1.25, 2.7})
      if (at >= due && seen.size() < 3 && (seen.empty() || seen.back().first < due))
        seen.push_back({due, streams()});
    return false;
  };
  auto result = testing_support::run_quillmere(
      {"--input=sound", "--output=sound", "--speed=realtime", "--keys=keys"}, t.dir.path(), pulse);
  ASSERT_EQ(result.exit_status, 0) << result.err;
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].second, "0\n") << "at the menu, before any sound";
  EXPECT_EQ(seen[1].second, "1\n") << "while the tone plays";
  // The device played the tone a queue's length behind the program, and
  // plays out what the server holds before the stream ends.
  EXPECT_EQ(seen[2].second, "0\n") << "at rest after it";
}

// SIGINT a second into a 3 s tone played with a long period (no key is
// read): the program ends at once, and the queue it had (a period and a
// half, and what the server holds) is not heard after the break.
TEST(SoundDevice, ABreakSilencesAPlaybackAtOnce) {
  ToneRun t(3, "kTONE.RAW<Enter>q");
  ASSERT_TRUE(t.server.running()) << "pulseaudio would not start";
  Monitor monitor(t.server, t.dir);
  t.wake_sink();
  RunOptions pulse;
  for (const auto& [name, value] : t.server.environment()) pulse.environment[name] = value;
  pulse.signal_after = std::chrono::milliseconds(1000);
  pulse.signal_number = SIGINT;
  auto result = testing_support::run_quillmere(
      {"--output=sound", "--speed=realtime", "--keys=keys"}, t.dir.path(), pulse);
  EXPECT_EQ(result.exit_status, 130) << result.err;
  // Heard from the start to the break, and at most one take of the device after it.
  const double heard = monitor.last_sound_seconds();
  EXPECT_GT(heard, 0.8);
  EXPECT_LT(heard, 1.0 + 0.1);
}

}  // namespace
