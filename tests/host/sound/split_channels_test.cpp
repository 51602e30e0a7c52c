/*
 * Checks the split of interleaved bytes into two values per frame: channel one goes to `one`,
 * channel two to `two`, and a mono byte to both.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/sound/sound_input.h"

namespace {

TEST(SplitChannels, FirstChannelIsOneSecondIsTwoMonoGivesBoth) {
  // Twelve bytes make four frames of three channels; mono reads only the first 4, stereo the first
  // 8.
  const std::vector<std::uint8_t> data = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const struct {
    int channels;
    std::vector<std::uint8_t> one, two;
  } cases[] = {
      {1, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {2, {10, 30, 50, 70}, {20, 40, 60, 80}},
      {3, {10, 40, 70, 100}, {20, 50, 80, 110}},
  };
  for (const auto& c : cases) {
    std::vector<host::CapturedFrame> frames(4);
    host::split_channels(data.data(), c.channels, 4, frames.data());
    for (std::size_t f = 0; f < 4; ++f) {
      EXPECT_EQ(frames[f].one, c.one[f]) << c.channels << " channels, frame " << f;
      EXPECT_EQ(frames[f].two, c.two[f]) << c.channels << " channels, frame " << f;
    }
  }
}

}  // namespace
