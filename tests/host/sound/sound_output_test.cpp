#include "host/sound/sound_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "console/console.h"
#include "disk_audio.h"
#include "host/streams/da_log.h"
#include "sampling/playback.h"
#include "support/audio_files.h"
#include "support/expected_stream.h"
#include "support/test_machine.h"

namespace {

using testing_support::MachineHosts;
using testing_support::TestMachine;

using SoundOutputTest = DiskAudio;

// BEEP programs timer channel 2 to divisor 512 and holds the gate open for
// 65,535 delay-loop iterations: that tone, and nothing else, reaches the device.
TEST_F(SoundOutputTest, BeepIsAToneOfTheProgrammedFrequencyAndLength) {
  std::vector<std::int16_t> frames;
  double rate_hz = 0;
  {
    host::SoundOutput output(pc::timing::default_clock_hz);
    rate_hz = output.rate_hz();
    TestMachine m("", MachineHosts{pc::timing::default_clock_hz, pc::Speed::realtime, nullptr,
                                   &output, &output});
    m.pc->clock.advance(m.pc->clock.cycles_at(0.1));
    console::BEEP(*m.pc);
    m.pc->clock.advance(m.pc->clock.cycles_at(0.1));
    output.finish(m.pc->clock.now());
    EXPECT_EQ(output.underruns(), 0u);
    EXPECT_EQ(output.overruns(), 0u);
  }
  frames = testing_support::read_s16_frames(played);
  // The tone is where the square wave is: its edges are the sign changes.
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if ((frames[i - 1] < -1000) != (frames[i] < -1000) &&
        std::abs(frames[i] - frames[i - 1]) > 4000)
      edges.push_back(i);
  ASSERT_GT(edges.size(), 100u);
  const double seconds = (edges.back() - edges.front()) / rate_hz;
  const double frequency_hz = (edges.size() - 1) / 2.0 / seconds;
  EXPECT_NEAR(frequency_hz, pc::Speaker::timer_input_hz / 512, 10);
  EXPECT_NEAR(seconds, 65535.0 * pc::timing::delay_iteration / pc::timing::default_clock_hz, 0.002);
}

// The sound device's output and a log of the D/A writes, on a realtime
// machine whose buffer holds noise.
struct PlayingMachine {
  PlayingMachine(std::uint32_t noise_seed, std::uint16_t bufsize)
      : m("", MachineHosts{pc::timing::default_clock_hz, pc::Speed::realtime, nullptr, &both,
                           &output}) {
    both.add(output);
    both.add(log);
    const std::vector<std::uint8_t> noise = testing_support::random_bytes(65536, noise_seed);
    std::copy(noise.begin(), noise.end(), m.program->state.BUFFER.begin());
    m.program->state.BUFSIZE = bufsize;
  }
  void finish() { both.finish(m.pc->clock.now()); }

  host::SoundOutput output{pc::timing::default_clock_hz};
  testing_support::RecordingOutput log;
  host::SplitOutput both;
  TestMachine m;
};

std::vector<testing_support::TimedValue> timed_values(
    const std::vector<testing_support::DaWrite>& writes) {
  std::vector<testing_support::TimedValue> values;
  for (const testing_support::DaWrite& w : writes) values.push_back({w.at, w.value});
  return values;
}

// While the program waits for a key the device plays on from a dry ring;
// those frames were silence anyway, so nothing is counted, and the frames
// rendered for that time when the program wakes are dropped: the playback
// after the wait starts where its time says, without extra delay.
TEST_F(SoundOutputTest, AWaitForAKeyNeitherDelaysNorBreaksTheStream) {
  std::vector<testing_support::TimedValue> writes;
  int rate_hz = 0;
  {
    PlayingMachine p(2, 0x3000);
    rate_hz = p.output.rate_hz();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // blocked on a key
    p.m.pc->clock.catch_up_with_wall();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    p.finish();
    EXPECT_EQ(p.output.underruns(), 0u);
    writes = timed_values(p.log.writes);
  }
  EXPECT_EQ(testing_support::compare_streams(
                testing_support::read_s16_frames(played),
                testing_support::expected_stream(writes, pc::timing::default_clock_hz, rate_hz)),
            testing_support::StreamDifference{});
}

// A second with nothing changing closes the device; the next change opens
// it again and sounds whole. (The disk driver starts its file afresh then.)
TEST_F(SoundOutputTest, AtRestTheDeviceClosesAndTheNextChangeOpensItAgain) {
  std::vector<testing_support::TimedValue> writes;
  int rate_hz = 0;
  pc::Cycles second_from = 0;
  {
    PlayingMachine p(4, 0x1000);
    rate_hz = p.output.rate_hz();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.9));
    EXPECT_TRUE(p.output.device_open());
    p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.2));
    EXPECT_FALSE(p.output.device_open());
    const std::size_t first_again = p.log.writes.size();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    second_from = p.log.writes[first_again].at;
    EXPECT_TRUE(p.output.device_open());
    p.finish();
    EXPECT_EQ(p.output.underruns(), 0u);
    EXPECT_EQ(p.output.overruns(), 0u);
    writes = timed_values(p.log.writes);
  }
  // The stream the second time round, from the held level the first left.
  std::vector<std::int16_t> expected =
      testing_support::expected_stream(writes, pc::timing::default_clock_hz, rate_hz);
  expected.erase(
      expected.begin(),
      expected.begin() +
          static_cast<std::ptrdiff_t>(
              host::FrameClock(rate_hz, pc::timing::default_clock_hz).frame_at(second_from)));
  EXPECT_EQ(testing_support::compare_streams(testing_support::read_s16_frames(played), expected),
            testing_support::StreamDifference{});
}

// The disk driver's file as a pipe that the test starts reading after
// `delay`: until then the device takes a few periods, then nothing, as a
// sound server does when its sink is slow to wake. The driver's writes
// come in 4 KiB bursts (it writes through stdio), each read with its time.
class PipeSink {
 public:
  struct Arrival {
    std::size_t frames;  // in all, once this read is done
    std::chrono::steady_clock::time_point at;
  };

  PipeSink(const std::string& path, std::chrono::milliseconds delay) {
    mkfifo(path.c_str(), 0600);
    fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    fcntl(fd_, F_SETPIPE_SZ, 4096);
    fcntl(fd_, F_SETFL, 0);
    reader_ = std::thread([this, delay] {
      std::this_thread::sleep_for(delay);
      std::int16_t buffer[2048];
      // The pipe reads as ended until the device has opened it, too.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0 ||
                      (frames_.empty() && std::chrono::steady_clock::now() < give_up);) {
        if (n <= 0) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        frames_.insert(frames_.end(), buffer, buffer + n / 2);
        arrivals_.push_back({frames_.size(), std::chrono::steady_clock::now()});
      }
    });
  }
  ~PipeSink() {
    if (reader_.joinable()) reader_.join();
    close(fd_);
  }
  // Once the device has closed.
  const std::vector<std::int16_t>& played() {
    reader_.join();
    return frames_;
  }
  // How many frames the device had taken by `t`: those of the burst that
  // came next, less the frames it takes meanwhile at its rate; never fewer
  // than had come before.
  std::int64_t taken_by(std::chrono::steady_clock::time_point t, int rate_hz) const {
    std::int64_t before = 0;
    for (const Arrival& a : arrivals_) {
      if (a.at >= t) {
        const auto ahead = std::chrono::duration<double>(a.at - t).count() * rate_hz;
        return std::max(before,
                        static_cast<std::int64_t>(a.frames) - static_cast<std::int64_t>(ahead));
      }
      before = static_cast<std::int64_t>(a.frames);
    }
    return before;
  }

 private:
  int fd_ = -1;
  std::vector<std::int16_t> frames_;
  std::vector<Arrival> arrivals_;
  std::thread reader_;
};

// How far ahead of the device's takes writes were queued, in the device's
// own frames (so that a device slowed by a busy machine does not stretch a
// bound): the least over a burst's worth of frames, since the bursts make
// each estimate a sawtooth, and a reader woken late adds to some.
struct QueuedAhead {
  static constexpr std::uint64_t burst_frames = 2048;

  std::int64_t least_from(std::size_t from) const {
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = from; i < writes.size() && frame(i) < frame(from) + burst_frames; ++i)
      least = std::min(least, of(i));
    return least;
  }
  std::int64_t least_before(std::size_t end) const {
    std::size_t from = end - 1;
    while (from > 0 && frame(from - 1) + burst_frames > frame(end - 1)) --from;
    return least_from(from);
  }

  const PipeSink& sink;
  const host::FrameClock& clock;
  const std::vector<testing_support::TimedValue>& writes;
  const std::vector<std::chrono::steady_clock::time_point>& written_at;
  std::int64_t shift;  // a write sounds this many frames after its own frame in the stream

 private:
  std::uint64_t frame(std::size_t i) const { return clock.frame_at(writes[i].at); }
  std::int64_t of(std::size_t i) const {
    return static_cast<std::int64_t>(frame(i)) + shift -
           sink.taken_by(written_at[i], clock.rate_hz());
  }
};

// A device that takes nothing for its first half second leaves no delay
// behind: sound written a while later reaches it within one period and
// 10 ms of its writing, from its first sample to its last, whole.
TEST_F(SoundOutputTest, ASlowStartingDeviceLeavesNoLastingQueue) {
  unlink(played.c_str());
  PipeSink sink(played, std::chrono::milliseconds(500));
  std::vector<std::chrono::steady_clock::time_point> written_at;
  std::vector<testing_support::TimedValue> writes;
  int rate_hz = 0, period_frames = 0;
  {
    PlayingMachine p(3, 0x2000);
    p.log.on_write = [&] { written_at.push_back(std::chrono::steady_clock::now()); };
    rate_hz = p.output.rate_hz();
    period_frames = p.output.period_frames();
    p.m.pc->out(pc::ConverterCard::da_data_port, 128);
    p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.8));  // the device wakes meanwhile
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    p.finish();
    EXPECT_EQ(p.output.underruns(), 0u);
    writes = timed_values(p.log.writes);
  }
  const std::vector<std::int16_t>& frames = sink.played();
  std::vector<std::int16_t> expected =
      testing_support::expected_stream(writes, pc::timing::default_clock_hz, rate_hz);
  ASSERT_EQ(testing_support::compare_streams(frames, expected),
            testing_support::StreamDifference{});

  // Where each write sounds in the stream.
  auto sound = [](std::int16_t f) { return f != 0; };
  const auto first_sound =
      static_cast<std::size_t>(std::find_if(frames.begin(), frames.end(), sound) - frames.begin());
  const auto first_expected = static_cast<std::size_t>(
      std::find_if(expected.begin(), expected.end(), sound) - expected.begin());
  host::FrameClock clock(rate_hz, pc::timing::default_clock_hz);
  const QueuedAhead ahead{
      sink, clock, writes, written_at,
      static_cast<std::int64_t>(first_sound) - static_cast<std::int64_t>(first_expected)};
  const std::int64_t bound = period_frames + rate_hz / 100;
  // At the start, the middle and the end.
  EXPECT_LE(ahead.least_from(1), bound);
  EXPECT_LE(ahead.least_from(writes.size() / 2), bound);
  EXPECT_LE(ahead.least_before(writes.size()), bound);
}

// A key typed after the output has rested: the playback it starts goes out
// at the device's next take, not behind the queue the one before it left,
// and whole.
TEST_F(SoundOutputTest, AfterAWaitForAKeyTheNextSoundGoesOutAtTheNextTake) {
  unlink(played.c_str());
  PipeSink sink(played, std::chrono::milliseconds(0));
  std::vector<std::chrono::steady_clock::time_point> written_at;
  std::vector<testing_support::TimedValue> writes;
  std::size_t second = 0;
  int rate_hz = 0, period_frames = 0;
  {
    PlayingMachine p(5, 0x1000);
    p.log.on_write = [&] { written_at.push_back(std::chrono::steady_clock::now()); };
    rate_hz = p.output.rate_hz();
    period_frames = p.output.period_frames();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.005));        // the menu is painted
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // blocked on a key
    p.m.pc->clock.catch_up_with_wall();
    second = p.log.writes.size();
    ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
    p.finish();
    EXPECT_EQ(p.output.underruns(), 0u);
    writes = timed_values(p.log.writes);
  }
  const std::vector<std::int16_t>& frames = sink.played();
  const std::vector<std::int16_t> expected =
      testing_support::expected_stream(writes, pc::timing::default_clock_hz, rate_hz);
  host::FrameClock clock(rate_hz, pc::timing::default_clock_hz);
  const auto from = static_cast<std::ptrdiff_t>(clock.frame_at(writes[second].at));
  const std::vector<std::int16_t> second_playback(expected.begin() + from, expected.end());
  const auto found = std::search(frames.begin(), frames.end(), second_playback.begin(),
                                 second_playback.begin() + 64);
  ASSERT_NE(found, frames.end());
  const auto sounds_from = static_cast<std::size_t>(found - frames.begin());
  ASSERT_GE(frames.end() - found, std::ssize(second_playback));
  EXPECT_TRUE(std::equal(second_playback.begin(), second_playback.end(), found));

  const QueuedAhead ahead{sink, clock, writes, written_at,
                          static_cast<std::int64_t>(sounds_from) - from};
  EXPECT_LE(ahead.least_from(second), period_frames);
}

// A program thread that falls behind while the value changes: the device
// played the held level where there was sound, and that is counted. (One
// that falls behind while the level is held loses nothing: see above.)
TEST_F(SoundOutputTest, SoundLostToADryRingIsCountedAsAnUnderrun) {
  host::SoundOutput output(pc::timing::default_clock_hz);
  pc::Clock clock(pc::timing::default_clock_hz, pc::Speed::max);
  auto at_ms = [&](int ms) { return clock.cycles_at(ms / 1000.0); };
  output.write(100, at_ms(0));
  output.write(110, at_ms(15));  // a period queued: the device starts
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the ring runs dry
  EXPECT_EQ(output.underruns(), 0u);
  for (int ms = 20; ms < 200; ms += 5) output.write(static_cast<std::uint8_t>(ms), at_ms(ms));
  output.advance_to(at_ms(300));
  EXPECT_EQ(output.underruns(), 1u);
  EXPECT_EQ(output.status_text(), "sound out 48000 Hz, 1 underruns");
}

}  // namespace
