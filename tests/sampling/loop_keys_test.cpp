#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using testing_support::TestMachine;

// A key typed 100 ms into a recording or playback waits until the loop has
// run its full count, then reaches the menu as its next command.
TEST(SampleLoops, KeysTypedDuringALoopAreSeenOnlyAfterIt) {
  const struct {
    const char* keys;  // the command and its prompt key
    bool records;
  } cases[] = {{"rx", true}, {"hx", true}, {"p", false}, {"i", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine m(std::string(c.keys) + "<wait 100>7");
    bool key_reached_bios_during_loop = false, interrupts_on_during_loop = false;
    auto look = [&] {
      key_reached_bios_during_loop |= !m.pc->keyboard.buffer_empty();
      interrupts_on_during_loop |= m.pc->interrupts_enabled();
    };
    m.input.signal = [&](pc::InputChannel, pc::Cycles) {
      look();
      return std::uint8_t{128};
    };
    m.output.on_write = look;
    EXPECT_EQ(m.run().why, pc::StopReason::keys_exhausted);
    EXPECT_FALSE(key_reached_bios_during_loop);
    EXPECT_FALSE(interrupts_on_during_loop);
    std::size_t samples = c.records ? m.input.reads.size() : m.output.writes.size();
    EXPECT_EQ(samples, 0xFFFFu);
    EXPECT_EQ(m.program->state.BUFSIZE, 0x0000);  // the 7 acted once, after the loop
    EXPECT_EQ(m.row_text(5).substr(0, 18), "Buffer Size: 0000 ");
  }
}

}  // namespace
