#include "host/sound_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "console/console.h"
#include "disk_audio.h"
#include "support/test_machine.h"

namespace {

using testing_support::MachineHosts;
using testing_support::TestMachine;

std::vector<std::int16_t> read_frames(const std::string& path) {
  std::vector<std::uint8_t> bytes = testing_support::read_bytes(path);
  std::vector<std::int16_t> frames(bytes.size() / 2);
  std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
  return frames;
}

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
  frames = read_frames(played);
  // The tone is where the square wave is: its edges are the sign changes.
  std::vector<std::size_t> edges;
  for (std::size_t i = 1; i < frames.size(); ++i)
    if ((frames[i - 1] < -1000) != (frames[i] < -1000) &&
        std::abs(frames[i] - frames[i - 1]) > 6000)
      edges.push_back(i);
  ASSERT_GT(edges.size(), 100u);
  const double seconds = (edges.back() - edges.front()) / rate_hz;
  const double frequency_hz = (edges.size() - 1) / 2.0 / seconds;
  EXPECT_NEAR(frequency_hz, pc::Speaker::timer_input_hz / 512, 10);
  EXPECT_NEAR(seconds, 65535.0 * pc::timing::delay_iteration / pc::timing::default_clock_hz, 0.002);
}

}  // namespace
