/*
 * Follows keys from the emulated controller through the keyboard interrupt into the BIOS buffer,
 * and out again by BIOS or DOS reads. A key moves on only when interrupts are enabled, its line is
 * unmasked and the buffer has room; until then it waits in the controller. The tests block one of
 * these conditions at a time and watch where the key stays.
 */
#include <gtest/gtest.h>

#include "pc/pc.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  // Equal pointers mean empty, so a full buffer must leave one of its sixteen slots unused, which
  // gives fifteen keys.
  bool bios_buffer_empty() {
    return pc.read_byte(0x40, pc::BiosDataArea::BUFFER_HEAD) ==
           pc.read_byte(0x40, pc::BiosDataArea::BUFFER_TAIL);
  }
  pc::Pc pc{pc::PcConfig{}, pc::Hosts{}};
};

TEST_F(KeyboardTest, KeysTypedWithInterruptsDisabledEnterTheBufferAtSti) {
  pc.cli();
  pc.keyboard.press({'a', 0x1E});
  pc.service_keyboard();
  EXPECT_TRUE(bios_buffer_empty());
  pc.sti();
  EXPECT_FALSE(bios_buffer_empty());
  EXPECT_EQ(pc.bios.read_key(), (pc::Key{'a', 0x1E}));
}

TEST_F(KeyboardTest, MaskedKeyboardLineHoldsKeysInTheController) {
  pc.out(0x21, 0xFF);
  pc.keyboard.press({'b', 0x30});
  pc.service_keyboard();
  EXPECT_TRUE(bios_buffer_empty());
  // 0xFD has just bit 1 clear, and opening that line delivers the waiting key without another
  // service call.
  pc.out(0x21, 0xFD);  // only the keyboard open
  EXPECT_FALSE(bios_buffer_empty());
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndLosesNone) {
  for (int i = 0; i < 20; ++i) pc.keyboard.press({static_cast<std::uint8_t>('a' + i), 0});
  pc.service_keyboard();
  EXPECT_EQ(pc.keyboard.waiting_in_controller(), 5u);
  std::string typed;
  // Reads free slots for the five keys still held back, which must follow in the order typed.
  for (int i = 0; i < 20; ++i) typed += static_cast<char>(pc.bios.read_key().ch);
  EXPECT_EQ(typed, "abcdefghijklmnopqrst");
  EXPECT_TRUE(bios_buffer_empty());
}

TEST_F(KeyboardTest, BufferPointersWrapAroundTheSixteenSlots) {
  // Three rounds of ten keys make 30, more than sixteen slots, so the pointers have to wrap.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 10; ++i) pc.keyboard.press({static_cast<std::uint8_t>('0' + i), 0});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pc.bios.read_key().ch, '0' + i);
  }
  std::uint16_t head = pc.bda.word(pc::BiosDataArea::BUFFER_HEAD);
  EXPECT_GE(head, pc::BiosDataArea::buffer_start);
  EXPECT_LT(head, pc::BiosDataArea::buffer_end);
}

TEST_F(KeyboardTest, DosReadWithoutEchoGivesZeroThenTheScanCodeOfAnExtendedKey) {
  pc.keyboard.press({0, pc::scan::up});
  pc.keyboard.press({'x', 0x2D});
  EXPECT_EQ(pc.dos.key_waiting(), 0xFF);
  // Zero announces an extended key, and the next read gives its scan code; the plain 'x' takes one
  // read.
  EXPECT_EQ(pc.dos.read_key_no_echo(), 0);
  EXPECT_EQ(pc.dos.key_waiting(), 0xFF);  // the scan code is still to come
  EXPECT_EQ(pc.dos.read_key_no_echo(), pc::scan::up);
  EXPECT_EQ(pc.dos.read_key_no_echo(), 'x');
  EXPECT_EQ(pc.dos.key_waiting(), 0x00);
}

TEST_F(KeyboardTest, ServiceCallRestoresTheCallersInterruptFlag) {
  pc.cli();
  pc.keyboard.press({'k', 0x25});
  EXPECT_EQ(pc.dos.key_waiting(), 0xFF);  // DOS enables interrupts inside
  EXPECT_FALSE(pc.interrupts_enabled());
}

}  // namespace
