/*
 * Gives progress_text an activity, a current cycle, the clock rate and an input level, and
 * compares the whole line it returns. Counts of samples appear in hexadecimal, and units change
 * with size: Hz or kHz, seconds, minutes or hours.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/progress_text.h"

namespace {

using Kind = pc::Activity::Kind;

TEST(ProgressText, EachActivityAsTheStatusLineTellsIt) {
  constexpr double hz = 4'772'727.0;
  constexpr pc::Cycles start = 1'000'000;
  // 1,114,199 cycles a sample, or about 4.3 Hz at this clock; the 65,532 samples left after three
  // take some 15,300 seconds, shown as 4.2 h.
  constexpr pc::Cycles rate_0_dump = 87 + 17 * 65536;  // the slowest playback
  struct Case {
    const char* what;
    pc::Activity activity;
    pc::Cycles now;
    std::uint8_t level;
    std::string text;
  };
  // The extra 100 cycles in the first playing case are part of a sample and do not raise the
  // count. Past the end the count stops at the length, and a recording whose start lies ahead
  // reads 0%.
  const std::vector<Case> cases = {
      {"nothing under way", {}, start, 128, ""},
      {"playing at the default rate",
       {Kind::playing, start, 257, 0xFFFF},
       start + 0x1234 * 257 + 100,
       128,
       "playing 1234/FFFF, 18.6 kHz, 3.3 s left"},
      {"playing for hours",
       {Kind::playing, start, rate_0_dump, 0xFFFF},
       start + 3 * rate_0_dump,
       128,
       "playing 0003/FFFF, 4.3 Hz, 4.2 h left"},
      {"minutes left",
       {Kind::playing, start, 100'000, 0x1000},
       start,
       128,
       "playing 0000/1000, 47.7 Hz, 1.4 min left"},
      {"the whole buffer, done",
       {Kind::playing, start, 119, 65536},
       start + 10'000'000,
       128,
       "playing 10000/10000, 40.1 kHz, 0.0 s left"},
      {"a recording", {Kind::recording, start, 251, 1000}, start + 400 * 251, 128, "recording 40%"},
      {"a recording not yet begun", {Kind::recording, start, 251, 1000}, 0, 128, "recording 0%"},
      {"an open-ended recording", {Kind::recording, start, 251, 0}, start, 128, "recording"},
      {"a stream",
       {Kind::streaming, start, 5'000'000, 0},
       start + 3 * 5'000'000 + 1,
       128,
       "stream: 3 blocks, 3.1 s"},
      {"one block",
       {Kind::streaming, start, 5'000'000, 0},
       start + 5'000'000,
       128,
       "stream: 1 block, 1.0 s"},
      {"the word detector",
       {Kind::waiting_for_word, start, 0, 0},
       start,
       131,
       "waiting for a word (input level 131)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The level shows only in the word detector's line.
    EXPECT_EQ(host::progress_text(c.activity, c.now, hz, c.level), c.text);
  }
}

}  // namespace
