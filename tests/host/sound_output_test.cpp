#include "host/sound_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "console/console.h"
#include "disk_audio.h"
#include "host/da_log.h"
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

// While the program waits for a key the device plays on from a dry ring;
// those frames were silence anyway, so nothing is counted, and the frames
// rendered for that time when the program wakes are dropped: the playback
// after the wait starts where its time says, without extra delay.
TEST_F(SoundOutputTest, AWaitForAKeyNeitherDelaysNorBreaksTheStream) {
  testing_support::RecordingOutput log;
  int rate_hz = 0;
  {
    host::SoundOutput output(pc::timing::default_clock_hz);
    rate_hz = output.rate_hz();
    host::SplitOutput both;
    both.add(output);
    both.add(log);
    TestMachine m("", MachineHosts{pc::timing::default_clock_hz, pc::Speed::realtime, nullptr,
                                   &both, &output});
    core::SharedState& s = m.program->state;
    const std::vector<std::uint8_t> noise = testing_support::random_bytes(65536, 2);
    std::copy(noise.begin(), noise.end(), s.BUFFER.begin());
    s.BUFSIZE = 0x3000;
    ASSERT_FALSE(m.call(sampling::FAST_DUMP));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // blocked on a key
    m.pc->clock.catch_up_with_wall();
    ASSERT_FALSE(m.call(sampling::FAST_DUMP));
    both.finish(m.pc->clock.now());
    EXPECT_EQ(output.underruns(), 0u);
  }
  std::vector<testing_support::TimedValue> writes;
  for (const testing_support::DaWrite& w : log.writes) writes.push_back({w.at, w.value});
  EXPECT_EQ(testing_support::compare_streams(
                testing_support::read_s16_frames(played),
                testing_support::expected_stream(writes, pc::timing::default_clock_hz, rate_hz)),
            testing_support::StreamDifference{});
}

// A program thread that falls behind while the value changes: the device
// played the held level where there was sound, and that is counted.
TEST_F(SoundOutputTest, SoundLostToADryRingIsCountedAsAnUnderrun) {
  host::SoundOutput output(pc::timing::default_clock_hz);
  pc::Clock clock(pc::timing::default_clock_hz, pc::Speed::max);
  auto at_ms = [&](int ms) { return clock.cycles_at(ms / 1000.0); };
  output.write(100, at_ms(0));
  output.advance_to(at_ms(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the ring runs dry
  EXPECT_EQ(output.underruns(), 0u);
  for (int ms = 20; ms < 200; ms += 5) output.write(static_cast<std::uint8_t>(ms), at_ms(ms));
  output.advance_to(at_ms(300));
  EXPECT_EQ(output.underruns(), 1u);
  EXPECT_EQ(output.status_text(), "sound out 48000 Hz, 1 underruns");
}

}  // namespace
