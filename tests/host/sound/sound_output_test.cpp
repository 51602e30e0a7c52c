#include "host/sound/sound_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "console/console.h"
#include "host/streams/split_output.h"
#include "sampling/playback.h"
#include "support/audio_files.h"
#include "support/expected_stream.h"
#include "support/manual_audio.h"
#include "support/test_machine.h"

// The output on a manual device, on the test's own clock: each run is
// exact, frame for frame and take for take, and takes no real time.

namespace {

using namespace std::chrono_literals;
using testing_support::DeviceRecord;
using testing_support::MachineHosts;
using testing_support::ManualAudioBackend;
using testing_support::ManualWallClock;
using testing_support::TestMachine;
using testing_support::TimedValue;
using Duration = pc::WallClock::Duration;

constexpr double clock_hz = pc::timing::default_clock_hz;

MachineHosts realtime_on(ManualWallClock& wall, host::SoundOutput& output,
                         pc::AnalogOutput& card_output, pc::Speed speed = pc::Speed::realtime) {
  MachineHosts hosts{clock_hz, speed, nullptr, &card_output, &output};
  hosts.wall = &wall;
  return hosts;
}

// BEEP programs timer channel 2 to divisor 512 and holds the gate open for
// 65,535 delay-loop iterations: that tone, and nothing else, reaches the device.
TEST(SoundOutput, BeepIsAToneOfTheProgrammedFrequencyAndLength) {
  ManualWallClock wall;
  ManualAudioBackend backend(wall);
  double rate_hz = 0;
  {
    host::SoundOutput output(clock_hz, backend, wall);
    rate_hz = output.rate_hz();
    TestMachine m("", realtime_on(wall, output, output));
    m.pc->clock.advance(m.pc->clock.cycles_at(0.1));
    console::BEEP(*m.pc);
    m.pc->clock.advance(m.pc->clock.cycles_at(0.1));
    output.finish(m.pc->clock.now());
    EXPECT_EQ(output.underruns(), 0u);
    EXPECT_EQ(output.overruns(), 0u);
  }
  ASSERT_EQ(backend.records.size(), 1u);
  const std::vector<std::int16_t>& frames = backend.records[0].played;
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
  EXPECT_NEAR(seconds, 65535.0 * pc::timing::delay_iteration / clock_hz, 0.002);
}

// The sound output and a log of the D/A writes with the moment of each on
// the wall clock, on a realtime machine whose buffer holds noise.
struct PlayingMachine {
  PlayingMachine(std::uint32_t noise_seed, std::uint16_t bufsize,
                 pc::Speed speed = pc::Speed::realtime, const std::string& keys = "")
      : m(keys, with_breaks(realtime_on(wall, output, both, speed))) {
    both.add(output);
    both.add(log);
    output.watch_stops(&m.stop_request);
    log.on_write = [this] { written_at.push_back(wall.now()); };
    const std::vector<std::uint8_t> noise = testing_support::random_bytes(65536, noise_seed);
    std::copy(noise.begin(), noise.end(), m.program->state.BUFFER.begin());
    m.program->state.BUFSIZE = bufsize;
  }
  MachineHosts with_breaks(MachineHosts hosts) {
    hosts.breaks = &breaks;
    return hosts;
  }
  void finish() { both.finish(m.pc->clock.now()); }
  // The program blocked on a key for `length` of real time.
  void wait_for_a_key(Duration length) {
    m.pc->clock.before_blocking();  // as the keyboard does
    wall.sleep_for(length);
    m.pc->clock.catch_up_with_wall();
  }
  std::vector<TimedValue> writes() const {
    std::vector<TimedValue> values;
    for (const testing_support::DaWrite& w : log.writes) values.push_back({w.at, w.value});
    return values;
  }
  std::vector<std::int16_t> expected() const {
    return testing_support::expected_stream(writes(), clock_hz, output.rate_hz());
  }

  ManualWallClock wall;
  ManualAudioBackend backend{wall};
  pc::BreakRequest breaks;
  host::SoundOutput output{clock_hz, backend, wall, &breaks};
  testing_support::RecordingOutput log;
  std::vector<Duration> written_at;
  host::SplitOutput both;
  TestMachine m;
};

// How far ahead of the device's takes the output queued each write, in
// the device's frames: a write sounds `shift` frames after its own frame
// in the stream.
struct QueuedAhead {
  std::int64_t of(std::size_t i) const {
    return static_cast<std::int64_t>(clock.frame_at(writes[i].at)) + shift -
           static_cast<std::int64_t>(device.frames_taken_by(written_at[i]));
  }
  std::int64_t most() const {
    std::int64_t most = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) most = std::max(most, of(i));
    return most;
  }

  const DeviceRecord& device;
  pc::FrameClock clock;
  const std::vector<TimedValue>& writes;
  const std::vector<Duration>& written_at;
  std::int64_t shift;
};

std::size_t first_sound(const std::vector<std::int16_t>& frames) {
  return static_cast<std::size_t>(
      std::find_if(frames.begin(), frames.end(), [](std::int16_t f) { return f != 0; }) -
      frames.begin());
}

// While the program waits for a key the device plays on from a dry ring;
// those frames were silence anyway, so nothing is counted, and the frames
// rendered for that time when the program wakes are dropped: the playback
// after the wait starts no later than its time says.
TEST(SoundOutput, AWaitForAKeyNeitherDelaysNorBreaksTheStream) {
  PlayingMachine p(2, 0x3000);
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.wait_for_a_key(80ms);  // shorter than the rest that closes the device
  const std::size_t first_again = p.log.writes.size();
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(p.output.underruns(), 0u);
  ASSERT_EQ(p.backend.records.size(), 1u);
  const testing_support::DeviceRecord& record = p.backend.records[0];
  const std::vector<std::int16_t> expected = p.expected();
  auto first_sound = [](const std::vector<std::int16_t>& stream) {
    return static_cast<std::uint64_t>(
        std::find_if(stream.begin(), stream.end(), [](std::int16_t f) { return f != 0; }) -
        stream.begin());
  };
  // A played frame's place in the stream.
  const std::uint64_t offset = first_sound(expected) - first_sound(record.played);
  const std::uint64_t second =
      pc::FrameClock(p.output.rate_hz(), clock_hz).frame_at(p.log.writes[first_again].at);
  auto from = [](const std::vector<std::int16_t>& stream, std::uint64_t f) {
    return std::vector<std::int16_t>(stream.begin() + static_cast<std::ptrdiff_t>(f), stream.end());
  };
  // The ring ran dry at the held level: the output rested, so the second
  // sound went out at a take of the device, whole (to a step of the DC
  // blocker's residue), and no later than its place.
  std::optional<std::uint64_t> heard_at;
  for (const testing_support::Take& take : record.takes) {
    if (take.frames_before + offset > second) break;
    if (testing_support::compare_streams(from(record.played, take.frames_before),
                                         from(expected, second),
                                         1) == testing_support::StreamDifference{})
      heard_at = take.frames_before;
  }
  ASSERT_TRUE(heard_at);
  // The first sound whole, up to there.
  EXPECT_EQ(
      testing_support::compare_streams(
          std::vector<std::int16_t>(record.played.begin(),
                                    record.played.begin() + static_cast<std::ptrdiff_t>(*heard_at)),
          std::vector<std::int16_t>(
              expected.begin(),
              expected.begin() + static_cast<std::ptrdiff_t>(*heard_at + offset))),
      testing_support::StreamDifference{});
}

// Until its first change the output is silence, with no device: a run
// that sounds nothing neither waits for one (at max speed its takes would
// pace the emulated time) nor opens it.
TEST(SoundOutput, ARunThatSoundsNothingNeverWaitsForTheDevice) {
  ManualWallClock wall;
  ManualAudioBackend backend(wall);
  {
    host::SoundOutput output(clock_hz, backend, wall);
    TestMachine m("", realtime_on(wall, output, output, pc::Speed::max));
    m.pc->clock.advance(m.pc->clock.cycles_at(0.5));
    output.finish(m.pc->clock.now());
    EXPECT_EQ(wall.now(), Duration::zero());
  }
  EXPECT_TRUE(backend.records.empty());
}

// A tenth of a second with nothing changing closes the device; the next
// change opens it again and sounds whole.
TEST(SoundOutput, AtRestTheDeviceClosesAndTheNextChangeOpensItAgain) {
  PlayingMachine p(4, 0x1000);
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.09));
  EXPECT_TRUE(p.output.device_open());
  // A tenth of a second from where the device is, behind the queue.
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.04));
  EXPECT_FALSE(p.output.device_open());
  const std::size_t first_again = p.log.writes.size();
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  const pc::Cycles second_from = p.log.writes[first_again].at;
  EXPECT_TRUE(p.output.device_open());
  p.finish();
  EXPECT_EQ(p.output.underruns(), 0u);
  EXPECT_EQ(p.output.overruns(), 0u);
  ASSERT_EQ(p.backend.records.size(), 2u);
  // The stream the second time round, from the held level the first left.
  // What the DC blocker still holds of the first sound after a tenth of a
  // second is a millionth of it, and depends on the frames the close
  // dropped: it may round a frame by one step the other way.
  std::vector<std::int16_t> expected = p.expected();
  expected.erase(
      expected.begin(),
      expected.begin() + static_cast<std::ptrdiff_t>(
                             pc::FrameClock(p.output.rate_hz(), clock_hz).frame_at(second_from)));
  EXPECT_EQ(testing_support::compare_streams(p.backend.records[1].played, expected, 1),
            testing_support::StreamDifference{});
}

// A device that takes nothing for its first half second, as a sound server
// slow to wake, leaves no delay behind: every write of the sound that
// comes later is queued at most a period and 10 ms ahead of the device's
// takes, and the stream is whole.
TEST(SoundOutput, ASlowStartingDeviceLeavesNoLastingQueue) {
  PlayingMachine p(3, 0x2000);
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.8));
  p.backend.held_until = p.wall.now() + 500ms;
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(p.output.underruns(), 0u);
  const DeviceRecord& device = p.backend.records.at(0);
  const std::vector<std::int16_t> expected = p.expected();
  ASSERT_EQ(testing_support::compare_streams(device.played, expected),
            testing_support::StreamDifference{});
  const std::vector<TimedValue> writes = p.writes();
  const auto shift = static_cast<std::int64_t>(first_sound(device.played)) -
                     static_cast<std::int64_t>(first_sound(expected));
  const QueuedAhead ahead{device, {p.output.rate_hz(), clock_hz}, writes, p.written_at, shift};
  EXPECT_LE(ahead.most(), p.output.period_frames() + p.output.rate_hz() / 100);
}

// A key typed after the output has rested: the playback it starts goes out
// at the device's next take, not behind the queue the one before it left,
// and whole.
TEST(SoundOutput, AfterAWaitForAKeyTheNextSoundGoesOutAtTheNextTake) {
  PlayingMachine p(5, 0x1000);
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.005));  // the menu is painted
  p.wait_for_a_key(80ms);                                 // the device rests, open
  const std::size_t second = p.log.writes.size();
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(p.output.underruns(), 0u);
  const std::vector<std::int16_t>& frames = p.backend.records.at(0).played;
  const std::vector<std::int16_t> expected = p.expected();
  const std::vector<TimedValue> writes = p.writes();
  const pc::FrameClock clock(p.output.rate_hz(), clock_hz);
  const auto from = static_cast<std::ptrdiff_t>(clock.frame_at(writes[second].at));
  const std::vector<std::int16_t> second_playback(expected.begin() + from, expected.end());
  // The DC blocker's residue of the first playback after the rest depends
  // on where the device was: a step either way.
  auto near = [](std::int16_t a, std::int16_t b) { return std::abs(a - b) <= 1; };
  const auto found = std::search(frames.begin(), frames.end(), second_playback.begin(),
                                 second_playback.begin() + 64, near);
  ASSERT_NE(found, frames.end());
  ASSERT_GE(frames.end() - found, std::ssize(second_playback));
  EXPECT_TRUE(std::equal(second_playback.begin(), second_playback.end(), found, near));

  const QueuedAhead ahead{p.backend.records[0], clock, writes, p.written_at,
                          (found - frames.begin()) - from};
  EXPECT_GE(ahead.of(second), 0);
  EXPECT_LE(ahead.of(second), p.output.period_frames());
}

// A device granted another rate and period than asked still plays every
// frame in its place.
TEST(SoundOutput, AnotherRateAndPeriodStillPlayEveryFrameInPlace) {
  for (const host::AudioFormat grant : {host::AudioFormat{44100, 1, 1024, host::SampleType::s16},
                                        host::AudioFormat{96000, 1, 256, host::SampleType::s16}}) {
    SCOPED_TRACE(grant.rate_hz);
    ManualWallClock wall;
    ManualAudioBackend backend(wall);
    backend.grant = grant;
    host::SoundOutput output(clock_hz, backend, wall);
    ASSERT_EQ(output.rate_hz(), grant.rate_hz);
    ASSERT_EQ(output.period_frames(), grant.period_frames);
    testing_support::RecordingOutput log;
    host::SplitOutput both;
    both.add(output);
    both.add(log);
    TestMachine m("", realtime_on(wall, output, both));
    const std::vector<std::uint8_t> noise = testing_support::random_bytes(0x2000, 6);
    std::copy(noise.begin(), noise.end(), m.program->state.BUFFER.begin());
    m.program->state.BUFSIZE = 0x2000;
    ASSERT_FALSE(m.call(sampling::FAST_DUMP));
    both.finish(m.pc->clock.now());
    std::vector<TimedValue> writes;
    for (const testing_support::DaWrite& w : log.writes) writes.push_back({w.at, w.value});
    EXPECT_EQ(testing_support::compare_streams(
                  backend.records.at(0).played,
                  testing_support::expected_stream(writes, clock_hz, grant.rate_hz)),
              testing_support::StreamDifference{});
    EXPECT_EQ(output.underruns() + output.overruns(), 0u);
  }
}

// A program thread that falls behind while the value changes: the device
// played the held level where there was sound, and that is counted. (One
// that falls behind while the level is held loses nothing: see above.)
TEST(SoundOutput, SoundLostToADryRingIsCountedAsAnUnderrun) {
  ManualWallClock wall;
  ManualAudioBackend backend(wall);
  host::SoundOutput output(clock_hz, backend, wall);
  pc::Clock clock(clock_hz, pc::Speed::max);
  auto at_ms = [&](int ms) { return clock.cycles_at(ms / 1000.0); };
  output.write(100, at_ms(0));
  output.write(110, at_ms(15));  // a period queued: the device starts
  wall.sleep_for(300ms);         // the ring runs dry
  EXPECT_EQ(output.underruns(), 0u);
  for (int ms = 20; ms < 200; ms += 5) output.write(static_cast<std::uint8_t>(ms), at_ms(ms));
  output.advance_to(at_ms(300));
  EXPECT_EQ(output.underruns(), 1u);
  EXPECT_EQ(output.status_text(), "sound out 48000 Hz, 1 underruns");
}

// A device that stops taking in the middle of a playback for longer than
// the program waits: after the stall limit the program goes on by the wall
// clock, the sound it renders meanwhile is dropped, counted once as an
// overrun and told in seconds, and when the device takes again the next
// playback is queued no further ahead than before.
TEST(SoundOutput, AStallIsOneOverrunToldInSecondsAndLeavesNoDelayBehind) {
  PlayingMachine p(7, 0xC000);
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.05));
  p.backend.held_until = p.wall.now() + 5200ms;
  // 7.4 s of sound: after the 5 s wait the emulated PC catches up with the
  // wall, and the device takes again at 6.23 s.
  for (int i = 0; i < 6; ++i) ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(p.output.underruns(), 0u);
  EXPECT_EQ(p.output.overruns(), 1u);
  // All the sound rendered from the wait on (at 1.03 s) to the device's take.
  EXPECT_NEAR(p.output.lost_seconds(), 5.2, 0.01);
  EXPECT_EQ(p.output.status_text(),
            "sound out 48000 Hz, 1 overruns, 5.2 s of sound lost: the device took nothing for "
            "5.2 s");
  const DeviceRecord& device = p.backend.records.at(0);
  const std::vector<TimedValue> writes = p.writes();
  // The last writes are queued as close to the device as before the stall.
  const pc::FrameClock clock(p.output.rate_hz(), clock_hz);
  const std::vector<std::int16_t> expected = p.expected();
  const std::vector<std::int16_t> tail(expected.end() - 4800, expected.end());
  const auto found =
      std::search(device.played.begin(), device.played.end(), tail.begin(), tail.end());
  ASSERT_NE(found, device.played.end());
  const std::int64_t shift =
      (found - device.played.begin()) - static_cast<std::int64_t>(expected.size() - tail.size());
  const QueuedAhead ahead{device, clock, writes, p.written_at, shift};
  EXPECT_LE(ahead.of(writes.size() - 1), p.output.period_frames() + p.output.rate_hz() / 100);
}

// At max speed only the device holds the playback to its pace. A sound
// server slow to start (PulseAudio's idle null sink takes one period, then
// nothing for 2 s) is waited for: the whole playback reaches the device,
// nothing is lost, and it takes its own length plus the wait.
TEST(SoundOutput, AtMaxSpeedADeviceSlowToStartIsWaitedFor) {
  PlayingMachine p(8, 0x8000, pc::Speed::max);
  p.wall.at(1ms, [&] { p.backend.device()->hold_until(2s); });  // after its first take
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(p.output.underruns() + p.output.overruns(), 0u);
  EXPECT_EQ(p.output.lost_seconds(), 0);
  EXPECT_EQ(p.output.status_text(), "sound out 48000 Hz");
  EXPECT_EQ(testing_support::compare_streams(p.backend.records.at(0).played, p.expected()),
            testing_support::StreamDifference{});
  const double length = static_cast<double>(p.expected().size()) / p.output.rate_hz();
  EXPECT_GT(std::chrono::duration<double>(p.wall.now()).count(), 2 + length - 0.1);
}

// The device goes away mid-playback (its sound server ended) and returns
// 2.2 s later: it is closed and told as lost, the emulated PC keeps its
// pace by the wall clock, the device is tried again once a second, and the
// next playback after its return is heard whole.
TEST(SoundOutput, ALostDeviceIsToldAndOpenedAgainWhenItReturns) {
  PlayingMachine p(9, 0xFFFF);
  std::string while_lost;
  int tries_while_away = 0;
  p.wall.at(300ms, [&] {
    p.backend.device()->lose();
    p.backend.failing_opens = 1000;
  });
  p.wall.at(2500ms, [&] {
    while_lost = p.output.status_text();
    tries_while_away = p.backend.opens_tried - 1;
    p.backend.failing_opens = 0;
  });
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));  // 2.1 s
  EXPECT_NEAR(p.m.pc->clock.seconds(p.m.pc->clock.now()),
              std::chrono::duration<double>(p.wall.now()).count(), 0.05);
  for (int i = 0; i < 15; ++i) p.wait_for_a_key(100ms);  // the menu, woken by its key waits
  const std::size_t second = p.log.writes.size();
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  EXPECT_EQ(while_lost, "sound out 48000 Hz, device lost for 2.2 s");
  EXPECT_EQ(tries_while_away, 2);  // at 1.3 s and 2.3 s; at 3.3 s it opens
  EXPECT_TRUE(p.backend.records.at(0).played.size() < 48000u);
  EXPECT_EQ(p.output.losses(), 1u);
  EXPECT_FALSE(p.output.device_lost());
  EXPECT_EQ(p.output.status_text(), "sound out 48000 Hz, device was lost for 3.0 s");
  ASSERT_EQ(p.backend.records.size(), 2u);
  // The last second of it, past the DC blocker's settling from the sound it missed.
  const std::vector<std::int16_t> expected = p.expected();
  const pc::FrameClock clock(p.output.rate_hz(), clock_hz);
  ASSERT_LT(clock.frame_at(p.writes()[second].at) + 48000, expected.size());
  const std::vector<std::int16_t>& played = p.backend.records[1].played;
  EXPECT_NE(std::search(played.begin(), played.end(), expected.end() - 48000, expected.end()),
            played.end());
}

// Where no key is read the device takes a long period, which it gets
// once it has taken its first, short one (so the sound starts at once) and
// the ring holds a long one; at the menu, where any sound may start, a
// short one again, but only once the device has played out all it was
// given: the program goes on in step with what is heard. The stream is
// whole across both changes.
TEST(SoundOutput, ThePeriodFollowsWhatTheProgramDoes) {
  PlayingMachine p(10, 0xFFFF);
  p.output.follow(&p.m.pc->activity);
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.001));  // at the menu
  const Duration went_on = p.wall.now();
  p.m.pc->clock.advance(p.m.pc->clock.cycles_at(0.05));
  p.finish();
  EXPECT_EQ(p.output.underruns() + p.output.overruns(), 0u);
  const DeviceRecord& device = p.backend.records.at(0);
  const auto short_frames = std::size_t(host::SoundOutput::wanted.period_frames);
  const auto long_frames = std::size_t(host::long_playback_frames(p.output.rate_hz()));
  EXPECT_EQ(device.takes.front().frames, short_frames);
  const auto last_long =
      std::find_if(device.takes.rbegin(), device.takes.rend(),
                   [&](const testing_support::Take& t) { return t.frames == long_frames; });
  ASSERT_NE(last_long, device.takes.rend());
  ASSERT_NE(last_long, device.takes.rbegin());
  EXPECT_EQ(std::prev(last_long)->frames, short_frames);
  // Played out before the program went on.
  EXPECT_GE(went_on,
            last_long->at + Duration(std::chrono::seconds(long_frames)) / p.output.rate_hz());
  EXPECT_EQ(testing_support::compare_streams(device.played, p.expected()),
            testing_support::StreamDifference{});
}

// What the program's time runs ahead of what is heard: with the long
// period, a second the device holds and the ring's second and a half. The
// program's time less that follows the sound as the device plays it,
// through the playback and its play-out, the held level the device takes
// meanwhile not counted as sound still to come.
TEST(SoundOutput, WhatIsHeardFollowsTheDeviceNotTheProgram) {
  PlayingMachine p(13, 0xFFFF);
  p.output.follow(&p.m.pc->activity);
  struct Seen {
    Duration at;
    double heard_s;
  };
  std::vector<Seen> seen;
  for (Duration t = 250ms; t < 4s; t += 250ms)
    p.wall.at(t, [&p, &seen] {
      seen.push_back(
          {p.wall.now(), p.m.pc->clock.seconds(p.m.pc->clock.now()) - p.output.unheard_seconds()});
    });
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  const DeviceRecord& device = p.backend.records.at(0);
  const std::vector<TimedValue> writes = p.writes();
  const double first_s = p.m.pc->clock.seconds(writes.front().at);
  const double last_s = p.m.pc->clock.seconds(writes.back().at);
  const auto sounding_from = device.takes.front().at;
  std::size_t checked = 0;
  for (const Seen& s : seen) {
    const double heard_s = first_s + std::chrono::duration<double>(s.at - sounding_from).count();
    if (heard_s > last_s) break;
    SCOPED_TRACE(std::chrono::duration<double>(s.at).count());
    EXPECT_NEAR(s.heard_s, heard_s, 0.015);
    ++checked;
  }
  EXPECT_GE(checked, 6u);  // the whole playback of 1.64 s, to its last quarter second
}

// A device whose period cannot change keeps the short one and its queue:
// the program never runs further ahead of it, even where no key is read.
TEST(SoundOutput, ADeviceWhosePeriodCannotChangeKeepsTheShortQueue) {
  PlayingMachine p(11, 0x8000);
  p.backend.fixed_periods = true;
  p.output.follow(&p.m.pc->activity);
  ASSERT_FALSE(p.m.call(sampling::FAST_DUMP));
  p.finish();
  const std::vector<TimedValue> writes = p.writes();
  double most_ahead = 0;
  for (std::size_t i = 0; i < writes.size(); ++i)
    most_ahead = std::max(most_ahead, p.m.pc->clock.seconds(writes[i].at) -
                                          std::chrono::duration<double>(p.written_at[i]).count());
  EXPECT_LT(most_ahead, 0.03);
  EXPECT_EQ(p.output.period_frames(), host::SoundOutput::wanted.period_frames);
  EXPECT_EQ(testing_support::compare_streams(p.backend.records.at(0).played, p.expected()),
            testing_support::StreamDifference{});
}

// A break, or Ctrl-C back to the menu, 300 ms into a playback: what the
// ring and the device held then is not heard. The host wakes the wait for
// the device as it asks for the stop, so the device is flushed then, not
// at its next take, a long period later.
TEST(SoundOutput, AStopDropsWhatIsQueued) {
  struct Case {
    const char* what;
    void (*stop)(PlayingMachine&);
  };
  const Case cases[] = {
      // A signal's, which wakes the wait through the break request itself.
      {"a break", [](PlayingMachine& p) { p.breaks.request(pc::StopReason::interrupted); }},
      // The terminal's thread asks for the stop, then wakes the wait.
      {"Ctrl-C back to the menu",
       [](PlayingMachine& p) {
         p.m.stop_request.request(pc::StopReason::interrupted);
         p.output.wake_waits();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayingMachine p(12, 0xFFFF, pc::Speed::realtime, "p");
    const host::SignalWakesOutput signal_wakes(p.breaks, p.output);
    p.output.follow(&p.m.pc->activity);
    p.wall.at(300ms, [&] { c.stop(p); });
    p.m.run();
    p.finish();
    p.wall.sleep_for(500ms);  // the device goes on taking
    const DeviceRecord& device = p.backend.records.at(0);
    ASSERT_FALSE(device.flushes.empty());
    EXPECT_EQ(device.flushes.front(), 300ms);
    const testing_support::StreamDifference heard =
        testing_support::compare_streams(device.played, p.expected());
    // Heard up to the stop (the takes until then), and nothing after it.
    const auto by_stop = static_cast<std::size_t>(device.frames_taken_by(300ms));
    EXPECT_GT(heard.first, by_stop / 2);
    EXPECT_LE(heard.first, by_stop);
    // Given the short period before the flush, the device takes no long one
    // anew (its next take was due a long period after its last).
    p.wall.sleep_for(1s);
    const auto after_stop =
        std::find_if(device.takes.begin(), device.takes.end(),
                     [](const testing_support::Take& t) { return t.at > 300ms; });
    ASSERT_NE(after_stop, device.takes.end());
    for (auto t = after_stop; t != device.takes.end(); ++t)
      EXPECT_EQ(t->frames, std::size_t(host::SoundOutput::wanted.period_frames));
  }
}

}  // namespace
