/*
 * Checks the two shifts of the 65,536-sample buffer, first by calling them directly and then
 * through the keys 5 and 6. Each table case lists the block moves it expects; the test applies
 * them to a copy of random samples and compares the whole buffer after the call. The second test
 * runs both keys in a row and works out their combined effect address by address.
 */
#include <gtest/gtest.h>

#include "sampling/shifts.h"
#include "support/audio_files.h"
#include "support/test_machine.h"

namespace {

using testing_support::TestMachine;

// Addresses `to` .. `to` + length - 1 receive what was at `from` ..
// (modulo 65,536); every other address keeps its sample.
struct Move {
  std::uint16_t to, from;
  std::size_t length;
};

struct ShiftCase {
  const char* name;
  void (*shift)(core::Program&);
  std::uint16_t bufsize;
  std::vector<Move> moves;
};

TEST(Shifts, MoveTheBufferByTheirDistancesWithTheWrappedCount) {
  // The count is BUFSIZE - 0x100 in 16 bits: 0x101 gives one sample, 0x100 gives 0, which moves
  // all 65,536 (0xFEFF + 0x101), and 0x80 gives 0xFF80 (0xFEFF + 0x81). A move that runs past
  // 0xFFFF is listed as two, split at the wrap.
  const ShiftCase cases[] = {
      {"right, BUFSIZE 0xFFFF", sampling::R_SHIFT, 0xFFFF, {{0, 0x101, 0xFEFF}}},
      {"left, BUFSIZE 0xFFFF", sampling::L_SHIFT, 0xFFFF, {{0x100, 0, 0xFEFF}}},
      {"right, BUFSIZE 0x101: one sample", sampling::R_SHIFT, 0x101, {{0, 0x101, 1}}},
      {"left, BUFSIZE 0x101: one sample", sampling::L_SHIFT, 0x101, {{0x100, 0, 1}}},
      {"right, BUFSIZE 0x100: the buffer rotates",
       sampling::R_SHIFT,
       0x100,
       {{0, 0x101, 0xFEFF}, {0xFEFF, 0, 0x101}}},
      {"left, BUFSIZE 0x100: the buffer rotates",
       sampling::L_SHIFT,
       0x100,
       {{0x100, 0, 0xFF00}, {0, 0xFF00, 0x100}}},
      {"right, BUFSIZE 0x80: source wraps past 0xFFFF",
       sampling::R_SHIFT,
       0x80,
       {{0, 0x101, 0xFEFF}, {0xFEFF, 0, 0x81}}},
      {"left, BUFSIZE 0x80: destination wraps past 0xFFFF",
       sampling::L_SHIFT,
       0x80,
       {{0x100, 0, 0xFF00}, {0, 0xFF00, 0x80}}},
  };
  const std::vector<std::uint8_t> before = testing_support::random_bytes(65536, 11);
  for (const ShiftCase& c : cases) {
    for (core::Direction direction : {core::Direction::forward, core::Direction::reverse}) {
      SCOPED_TRACE(c.name);
      TestMachine m;
      core::SharedState& s = m.program->state;
      std::copy(before.begin(), before.end(), s.BUFFER.begin());
      s.BUFSIZE = c.bufsize;
      s.START_ADDR = 0x1234;
      s.RATE = 7;
      s.direction = direction;
      std::vector<std::uint8_t> expected = before;
      // Reads come from `before`, not `expected`: a source that wraps to address 0 must yield the
      // sample held there at the start, although address 0 is also a destination.
      for (const Move& move : c.moves)
        for (std::size_t i = 0; i < move.length; ++i)
          expected[(move.to + i) & 0xFFFF] = before[(move.from + i) & 0xFFFF];
      ASSERT_FALSE(m.call(c.shift));
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), s.BUFFER.begin()));
      EXPECT_EQ(s.BUFSIZE, c.bufsize);
      EXPECT_EQ(s.START_ADDR, 0x1234);
      EXPECT_EQ(s.RATE, 7);
      EXPECT_EQ(s.direction, direction);
    }
  }
}

TEST(Shifts, KeysFiveThenSixDoNotRestoreTheBufferAndOnlyRefreshTheFields) {
  const std::vector<std::uint8_t> before = testing_support::random_bytes(65536, 5);
  TestMachine m("56");
  std::copy(before.begin(), before.end(), m.program->state.BUFFER.begin());
  m.run();
  const auto& buffer = m.program->state.BUFFER;
  // Right by 257 then left by 256: the old address j + 1 lands at j, from 0x100 to 0xFFFE.
  for (std::size_t j = 0x100; j < 0xFFFF; ++j) ASSERT_EQ(buffer[j], before[j + 1]) << j;
  // The left shift writes from 0x100 up, so these addresses keep what the right shift put there:
  // buffer[0] is the old sample at 0x101.
  for (std::size_t j = 0; j < 0x100; ++j) ASSERT_EQ(buffer[j], before[j + 0x101]) << j;
  EXPECT_EQ(buffer[0xFFFF], before[0xFFFF]);
  EXPECT_EQ(m.row_text(5).substr(0, 50), "Buffer Size: FFFF  Sample Rate: 000A  Start: 0000 ");
  EXPECT_EQ(m.attribute(7, 4), 0x4F);
}

}  // namespace
