/*
 * Computes the frames a run's D/A writes should produce and compares them with what was played.
 * The comparison lines both streams up at their first nonzero frame, so a different length of
 * leading silence does not count.
 */
#include "support/expected_stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/sound/dc_blocker.h"
#include "host/sound/sound_output.h"
#include "pc/frame_clock.h"
#include "support/audio_files.h"

namespace testing_support {

// Writes must be in time order. For writes at frames 2, 2 and 5, frames 0 and 1 hold 128, frames 2
// to 4 hold the second value, and the stream ends before the third is used.
std::vector<std::int16_t> expected_stream(const std::vector<TimedValue>& writes, double clock_hz,
                                          int rate_hz) {
  pc::FrameClock frames(rate_hz, clock_hz);
  host::DcBlocker blocker(rate_hz);
  std::vector<std::int16_t> stream;
  if (writes.empty()) return stream;
  std::uint8_t held = 128;
  std::size_t next = 0;
  const std::uint64_t end = frames.frame_at(writes.back().at);
  for (std::uint64_t f = 0; f < end; ++f) {
    while (next < writes.size() && frames.frame_at(writes[next].at) <= f)
      held = writes[next++].value;
    stream.push_back(blocker.step(host::SoundOutput::converter_level(held)));
  }
  return stream;
}

// With no tolerance, played 0 0 5 6 against expected 0 5 7 gives one differing frame, at index 1.
// Extra frames at the end of `played` are ignored.
StreamDifference compare_streams(const std::vector<std::int16_t>& played,
                                 const std::vector<std::int16_t>& expected, int tolerance) {
  auto sound = [](std::int16_t f) { return f != 0; };
  auto p = std::find_if(played.begin(), played.end(), sound);
  auto e = std::find_if(expected.begin(), expected.end(), sound);
  const auto wanted = static_cast<std::size_t>(expected.end() - e);
  const auto there = static_cast<std::size_t>(played.end() - p);
  StreamDifference d;
  d.first = wanted;
  for (std::size_t k = 0; k < wanted; ++k) {
    if (k >= there || std::abs(p[k] - e[k]) > tolerance) {
      d.first = std::min(d.first, k);
      ++d.frames;
    }
  }
  // Makes a full match equal to a default StreamDifference.
  if (d.frames == 0) d.first = 0;
  return d;
}

std::ostream& operator<<(std::ostream& out, const StreamDifference& d) {
  return out << d.frames << " frames differ, the first " << d.first
             << " frames after the first sound";
}

std::vector<std::int16_t> read_s16_frames(const std::string& path) {
  std::vector<std::uint8_t> bytes = read_bytes(path);
  // An odd last byte is dropped.
  std::vector<std::int16_t> frames(bytes.size() / 2);
  std::memcpy(frames.data(), bytes.data(), frames.size() * 2);
  return frames;
}

}  // namespace testing_support
