/*
 * Works the converter card through the PC's port reads and writes, without running the program.
 * The analog input is a function the test supplies, called with the channel and the cycle, and the
 * D/A output is a list of writes with their cycles.
 */
#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using testing_support::TestMachine;

TEST(ConverterCard, ChannelSelectRoutesTheAdReads) {
  TestMachine m;
  m.input.signal = [](pc::InputChannel c, pc::Cycles) {
    return c == pc::InputChannel::one ? std::uint8_t{11} : std::uint8_t{22};
  };
  pc::Pc& pc = *m.pc;
  EXPECT_EQ(pc.in(0x30C), 11);
  pc.out(0x304, 0x63);
  EXPECT_EQ(pc.in(0x30C), 22);
  pc.out(0x304, 0x03);
  EXPECT_EQ(pc.in(0x30C), 11);
}

TEST(ConverterCard, DaWritesCarryTheirCycle) {
  TestMachine m;
  pc::Pc& pc = *m.pc;
  pc.out(0x310, 200);
  pc::Cycles first = pc.clock.now();
  pc.idle(10);
  pc.out(0x310, 7);
  ASSERT_EQ(m.output.writes.size(), 2u);
  // The stamp equals the clock after out() returns, so a write's own port time is already counted
  // in it.
  EXPECT_EQ(m.output.writes[0], (testing_support::DaWrite{200, first}));
  EXPECT_EQ(m.output.writes[1].at - first, 10 * pc::timing::idle_step + pc::timing::port_access);
}

TEST(ConverterCard, Ad573ConvertsChannelOneAtTheStartAndIsReadyAfterTheWait) {
  TestMachine m;
  m.input.signal = [](pc::InputChannel c, pc::Cycles at) {
    // Channel one stays below 0x80, so a sample from channel two, 0xFF, cannot pass for it.
    return static_cast<std::uint8_t>(c == pc::InputChannel::one ? at & 0x7F : 0xFF);
  };
  pc::Pc& pc = *m.pc;
  pc.out(0x304, 0x63);  // the AD573 path ignores the channel select
  pc.out(0x317, 0x33);
  pc.out(0x317, 0x13);
  std::uint8_t expected = static_cast<std::uint8_t>(pc.clock.now() & 0x7F);
  EXPECT_EQ(pc.in(0x31C), 0);  // not ready yet: the previous result
  pc.idle(27);
  EXPECT_EQ(pc.in(0x31C), expected);
}

TEST(IoBus, UnusedPortsReadFF) {
  TestMachine m;
  EXPECT_EQ(m.pc->in(0x3F8), 0xFF);
}

}  // namespace
