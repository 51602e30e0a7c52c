/*
 * Runs the two playback commands on a prepared buffer and examines the values and cycle times of
 * the converter writes. The window runs from START_ADDR until the address count reaches BUFSIZE,
 * and direction decides which way the addresses go. One test checks the data and the state left
 * behind, the other the pace.
 */
#include <gtest/gtest.h>

#include "sampling/playback.h"
#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/test_machine.h"

namespace {

using core::Direction;
using testing_support::TestMachine;

struct Player {
  const char* name;
  void (*command)(core::Program&);
};
constexpr Player players[] = {{"DUMP", sampling::DUMP}, {"FAST_DUMP", sampling::FAST_DUMP}};

// The count is BUFSIZE minus START_ADDR at 16 bits, with 0 standing for 65,536, whatever the
// direction. From 0xFFF0 to 0x0010 that is 0x20 samples; in reverse from 0x1000 with BUFSIZE
// 0x2000 it is 0x1000 samples going down.
struct WindowCase {
  const char* name;
  Direction direction;
  std::uint16_t start_addr, bufsize;
  std::uint16_t first;  // first address played
  std::size_t count;
};

TEST(Playback, BothPlayersSendTheWindowAlongTheWalk) {
  const WindowCase cases[] = {
      {"defaults: 0 to 0xFFFE", Direction::forward, 0, 0xFFFF, 0, 0xFFFF},
      {"defaults in reverse: 0, then 0xFFFF down to 2", Direction::reverse, 0, 0xFFFF, 0, 0xFFFF},
      {"empty window: the whole buffer once", Direction::forward, 0x1234, 0x1234, 0x1234, 65536},
      {"empty window in reverse", Direction::reverse, 0x1234, 0x1234, 0x1234, 65536},
      {"start above the end wraps through 0xFFFF", Direction::forward, 0xFFF0, 0x0010, 0xFFF0,
       0x20},
      {"reverse plays down from the start", Direction::reverse, 0x1000, 0x2000, 0x1000, 0x1000},
  };
  const std::vector<std::uint8_t> pattern = testing_support::random_bytes(65536, 3);
  for (const Player& player : players) {
    for (const WindowCase& c : cases) {
      SCOPED_TRACE(std::string(player.name) + ": " + c.name);
      TestMachine m;
      core::SharedState& s = m.program->state;
      std::copy(pattern.begin(), pattern.end(), s.BUFFER.begin());
      s.direction = c.direction;
      s.START_ADDR = c.start_addr;
      s.BUFSIZE = c.bufsize;
      ASSERT_FALSE(m.call(player.command));
      ASSERT_EQ(m.output.writes.size(), c.count);
      std::uint16_t address = c.first;
      for (std::size_t i = 0; i < c.count; ++i) {
        ASSERT_EQ(m.output.writes[i].value, pattern[address]) << "sample " << i;
        // The cast keeps the address at 16 bits, so 0xFFFF is followed by 0 going forward and 0 by
        // 0xFFFF in reverse.
        address = static_cast<std::uint16_t>(address + s.step());
      }
      // Playback must leave the buffer and the window as they were, and interrupts enabled again.
      EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), s.BUFFER.begin()));
      EXPECT_EQ(s.START_ADDR, c.start_addr);
      EXPECT_EQ(s.BUFSIZE, c.bufsize);
      EXPECT_TRUE(m.pc->interrupts_enabled());
      EXPECT_EQ(m.row_text(0).substr(0, 18), "Playing back .... ");
    }
  }
}

// The gap between successive writes for a RATE.
std::vector<pc::Cycles> write_periods(void (*command)(core::Program&), std::uint16_t rate) {
  TestMachine m;
  m.program->state.BUFSIZE = 0x40;
  m.program->state.RATE = rate;
  EXPECT_FALSE(m.call(command));
  std::vector<pc::Cycles> periods;
  for (std::size_t i = 1; i < m.output.writes.size(); ++i)
    periods.push_back(m.output.writes[i].at - m.output.writes[i - 1].at);
  return periods;
}

TEST(Playback, DumpFollowsRateAndFastDumpIgnoresIt) {
  for (std::uint16_t rate : {0, 1, 10, 0xFFFF}) {
    SCOPED_TRACE(rate);
    // Comparing whole vectors checks the number of gaps as well as their evenness: 0x40 writes
    // have 0x3F gaps between them.
    EXPECT_EQ(write_periods(sampling::DUMP, rate),
              std::vector<pc::Cycles>(0x3F, sampling::dump_period(rate)));
    EXPECT_EQ(write_periods(sampling::FAST_DUMP, rate),
              std::vector<pc::Cycles>(0x3F, sampling::fast_dump_period));
  }
  // RATE 0 waits 65,536 iterations and RATE 1 waits one, hence 65,535 between them.
  EXPECT_EQ(sampling::dump_period(0) - sampling::dump_period(1),
            65535 * pc::timing::delay_iteration);
}

}  // namespace
