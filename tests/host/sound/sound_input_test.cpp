#include "host/sound/sound_input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sampling/recording.h"
#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/manual_audio.h"
#include "support/test_machine.h"

// The input on a manual device, on the test's own clock.

namespace {

using namespace std::chrono_literals;
using testing_support::MachineHosts;
using testing_support::ManualAudioBackend;
using testing_support::ManualWallClock;
using testing_support::TestMachine;

constexpr int device_rate_hz = 48000;

// Where `recording` sits in `stream` as one unbroken run, or npos.
std::size_t find_run(const std::vector<std::uint8_t>& stream, const std::uint8_t* recording,
                     std::size_t length) {
  auto at = std::search(stream.begin(), stream.end(), recording, recording + length);
  return at == stream.end() ? std::string::npos : static_cast<std::size_t>(at - stream.begin());
}

// A capture device that delivers `interleaved` from its start.
struct ManualCapture {
  explicit ManualCapture(std::vector<std::uint8_t> interleaved) {
    backend.capture_source = std::move(interleaved);
  }
  ManualWallClock wall;
  ManualAudioBackend backend{wall};
};

// With the emulated clock at a multiple of the device rate, one READ period
// is one device frame: each channel's recording is then an unbroken run of
// the device's input for that channel.
TEST(SoundInput, RecordingFromTheDeviceEqualsItsInput) {
  constexpr std::size_t frames = 3 * device_rate_hz;
  const std::vector<std::uint8_t> interleaved = testing_support::random_bytes(2 * frames, 21);
  ManualCapture device(interleaved);
  std::vector<std::uint8_t> left(frames), right(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    left[f] = interleaved[2 * f];
    right[f] = interleaved[2 * f + 1];
  }

  constexpr std::uint16_t rate = 10;
  const double clock_hz = static_cast<double>(device_rate_hz * sampling::read_period(rate));
  host::SoundInput input(clock_hz, device.backend, device.wall);
  ASSERT_EQ(input.rate_hz(), device_rate_hz);
  ASSERT_EQ(input.device_channels(), 2);
  TestMachine m("xx", MachineHosts{clock_hz, pc::Speed::max, &input});
  core::SharedState& s = m.program->state;
  s.RATE = rate;
  s.BUFSIZE = 0x4000;
  for (auto [ad_chan, channel] : {std::pair{3, &left}, std::pair{0x63, &right}}) {
    SCOPED_TRACE(ad_chan);
    s.AD_CHAN = static_cast<std::uint16_t>(ad_chan);
    ASSERT_FALSE(m.call(sampling::READ));
    EXPECT_NE(find_run(*channel, s.BUFFER.data(), s.BUFSIZE), std::string::npos);
  }
  EXPECT_EQ(input.overruns(), 0u);
  EXPECT_EQ(input.silent_seconds(), 0);
}

// A device nothing reads for a second is closed; the next recording opens
// it again and is as whole as the first.
TEST(SoundInput, AnUnreadDeviceClosesAndTheNextReadOpensItAgain) {
  const std::vector<std::uint8_t> interleaved = testing_support::random_bytes(2 * 48000, 22);
  ManualCapture device(interleaved);
  std::vector<std::uint8_t> left(interleaved.size() / 2);
  for (std::size_t f = 0; f < left.size(); ++f) left[f] = interleaved[2 * f];

  constexpr std::uint16_t rate = 10;
  const double clock_hz = static_cast<double>(device_rate_hz * sampling::read_period(rate));
  host::SoundInput input(clock_hz, device.backend, device.wall);
  TestMachine m("xx", MachineHosts{clock_hz, pc::Speed::max, &input});
  core::SharedState& s = m.program->state;
  s.RATE = rate;
  s.BUFSIZE = 0x2000;
  for (int recording = 0; recording < 2; ++recording) {
    SCOPED_TRACE(recording);
    ASSERT_FALSE(m.call(sampling::READ));
    EXPECT_TRUE(input.device_open());
    EXPECT_NE(find_run(left, s.BUFFER.data(), s.BUFSIZE), std::string::npos);
    m.pc->clock.advance(m.pc->clock.cycles_at(0.5));
    EXPECT_TRUE(input.device_open());
    m.pc->clock.advance(m.pc->clock.cycles_at(0.6));
    EXPECT_FALSE(input.device_open());
  }
  EXPECT_EQ(input.overruns(), 0u);
  EXPECT_EQ(input.silent_seconds(), 0);
}

// A realtime machine reading a manual capture device, one READ period a
// device frame, and the device's channel 1.
struct RealtimeCapture {
  static constexpr std::uint16_t rate = 10;
  static constexpr double clock_hz =
      static_cast<double>(device_rate_hz * sampling::read_period(rate));

  explicit RealtimeCapture(std::uint32_t seed)
      : device(testing_support::random_bytes(2 * 4 * device_rate_hz, seed)),
        m("xxxx", realtime_on(device.wall, input)) {
    const std::vector<std::uint8_t>& interleaved = device.backend.capture_source;
    for (std::size_t f = 0; f < interleaved.size() / 2; ++f) left.push_back(interleaved[2 * f]);
    m.program->state.RATE = rate;
    m.program->state.BUFSIZE = 0x4000;
  }
  static MachineHosts realtime_on(ManualWallClock& wall, host::SoundInput& input) {
    MachineHosts hosts{clock_hz, pc::Speed::realtime, &input};
    hosts.wall = &wall;
    return hosts;
  }
  bool recorded_the_input() const {
    const core::SharedState& s = m.program->state;
    return find_run(left, s.BUFFER.data(), s.BUFSIZE) != std::string::npos;
  }

  ManualCapture device;
  host::SoundInput input{clock_hz, device.backend, device.wall};
  TestMachine m;
  std::vector<std::uint8_t> left;
};

// A capture stream opened on an idle sound server can take 2 s to deliver
// its first block: the take waits for it and holds what the device heard,
// from its first sample on.
TEST(SoundInput, ATakeWaitsForADeviceSlowToDeliver) {
  RealtimeCapture c(23);
  c.device.backend.held_until = 2s;
  ASSERT_FALSE(c.m.call(sampling::READ));
  EXPECT_TRUE(c.recorded_the_input());
  EXPECT_EQ(c.input.silent_seconds(), 0);
  EXPECT_EQ(c.input.status_text(), "sound in 48000 Hz");
}

// A device that delivers nothing for 8 s: after several seconds the take
// goes on with silence, which the status tells. The next take tries the
// device again and, since it delivers by then, holds what it heard.
TEST(SoundInput, ASilentTakeIsToldAndTheNextTakeTriesTheDeviceAgain) {
  RealtimeCapture c(24);
  c.device.backend.held_until = 8s;
  ASSERT_FALSE(c.m.call(sampling::READ));
  const core::SharedState& s = c.m.program->state;
  EXPECT_TRUE(std::all_of(s.BUFFER.begin(), s.BUFFER.begin() + s.BUFSIZE,
                          [](std::uint8_t v) { return v == 128; }));
  const double take_seconds = static_cast<double>(s.BUFSIZE) / device_rate_hz;
  EXPECT_NEAR(c.input.silent_seconds(), take_seconds, 0.001);
  EXPECT_EQ(c.input.status_text(), "sound in 48000 Hz, 0.3 s silent");

  c.device.wall.sleep_for(3s);  // at the menu, while the device wakes
  ASSERT_FALSE(c.m.call(sampling::READ));
  EXPECT_TRUE(c.recorded_the_input());
  EXPECT_NEAR(c.input.silent_seconds(), take_seconds, 0.001);  // no more than before
}

// A device that goes away 0.1 s into a take (its sound server ended):
// the take goes on with silence at once, not after the stall limit, and
// says so; while the server is away the reads try to open a device only
// once a second; once it is back the next take holds what it heard.
TEST(SoundInput, ADeviceThatGoesAwayMidTakeIsToldAndTriedAgainOnceASecond) {
  RealtimeCapture c(26);
  c.device.wall.at(100ms, [&] {
    testing_support::ManualAudioDevice* d = c.device.backend.device(host::AudioDirection::capture);
    d->lose();
    d->hold_until(60s);  // and delivers no more
    c.device.backend.failing_opens = 1000;
  });
  ASSERT_FALSE(c.m.call(sampling::READ));
  const double take_seconds = static_cast<double>(c.m.program->state.BUFSIZE) / device_rate_hz;
  EXPECT_LT(c.device.wall.now(), std::chrono::duration<double>(take_seconds) + 200ms);
  EXPECT_GT(c.input.silent_seconds(), take_seconds - 0.15);
  EXPECT_NE(c.input.status_text().find(" s silent"), std::string::npos) << c.input.status_text();
  EXPECT_LE(c.device.backend.opens_tried, 2);  // the first, and one retry a second on

  c.device.backend.failing_opens = 0;  // the server is back
  c.device.wall.sleep_for(1500ms);
  const double silent_before = c.input.silent_seconds();
  ASSERT_FALSE(c.m.call(sampling::READ));
  EXPECT_TRUE(c.recorded_the_input());
  EXPECT_NEAR(c.input.silent_seconds(), silent_before, 0.001);
}

// A break while a take waits for a device that delivers nothing ends the
// wait then, with the break's reason.
TEST(SoundInput, ABreakEndsTheWaitForTheDevice) {
  pc::BreakRequest breaks;
  ManualCapture device(testing_support::random_bytes(2 * device_rate_hz, 25));
  host::SoundInput input(RealtimeCapture::clock_hz, device.backend, device.wall, &breaks);
  device.backend.held_until = 60s;
  device.wall.at(1s, [&] { breaks.request(pc::StopReason::interrupted); });
  TestMachine m("x", RealtimeCapture::realtime_on(device.wall, input));
  const std::optional<pc::MachineStop> stop = m.call(sampling::READ);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, pc::StopReason::interrupted);
  EXPECT_LT(device.wall.now(), 1s + 20ms);
}

}  // namespace
