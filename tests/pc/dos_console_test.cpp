/*
 * Prints strings and edits typed lines through the DOS services of an emulated PC, then compares
 * the text screen, the caller's buffer and the speaker's tones with what is expected. Printing
 * starts wherever the video cursor was last set, so the tests place it first. For line input the
 * key script is handed to the machine before the service runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

using testing_support::TestMachine;

std::string field(const TestMachine& m, int row, int from, int count) {
  return m.row_text(row).substr(from, count);
}

TEST(DosConsole, PrintStringKeepsAttributesAndFollowsCrLf) {
  TestMachine m;
  // Paints row 3 with 0x4F beforehand, so a print that wrote its own attribute would show there;
  // row 4 keeps 0x07.
  m.pc->video.scroll_up(0, 0x4F, 3, 0, 3, 79);
  m.pc->video.set_cursor_position(0, 3, 5);
  m.pc->dos.print_string("ab\r\ncd$");
  EXPECT_EQ(field(m, 3, 5, 2), "ab");
  EXPECT_EQ(m.attribute(3, 5), 0x4F);
  EXPECT_EQ(field(m, 4, 0, 2), "cd");
  EXPECT_EQ(m.attribute(4, 0), 0x07);
}

TEST(DosConsole, PrintingPastTheBottomRowScrollsTheScreen) {
  TestMachine m;
  m.pc->video.set_cursor_position(0, 0, 0);
  m.pc->dos.print_string("top$");
  m.pc->video.set_cursor_position(0, 24, 0);
  m.pc->dos.print_string("last\r\nnew$");
  // The line feed on row 24 moves the screen up one row: "last" goes to 23, "new" takes 24 and
  // "top" leaves row 0.
  EXPECT_EQ(field(m, 23, 0, 4), "last");
  EXPECT_EQ(field(m, 24, 0, 3), "new");
  EXPECT_NE(field(m, 0, 0, 3), "top");
}

struct LineInputCase {
  const char* keys;
  std::string stored;  // bytes 2.. up to and including the CR
  int bells;
};

void PrintTo(const LineInputCase& c, std::ostream* os) {
  *os << c.keys;
}

class BufferedInput : public ::testing::TestWithParam<LineInputCase> {};

TEST_P(BufferedInput, StoresCountTextAndCarriageReturn) {
  const LineInputCase& c = GetParam();
  TestMachine m(c.keys);
  // Byte 0 is the capacity counting the carriage return, so 19 leaves room for 18 characters; in
  // the last case X and Y are refused with one tone apiece. Byte 1 receives the count without the
  // return.
  std::uint8_t buffer[41] = {19};
  m.pc->video.set_cursor_position(0, 2, 0);
  ASSERT_FALSE(m.call([&](core::Program& p) { p.pc.dos.buffered_input(buffer); }));
  std::string stored(reinterpret_cast<char*>(buffer + 2), buffer[1] + 1);
  EXPECT_EQ(stored, c.stored);
  EXPECT_EQ(buffer[1], c.stored.size() - 1);
  EXPECT_EQ(static_cast<int>(m.speaker.tones.size()), c.bells);
  // The echo must match the edited text, so erased characters may not stay in front of it; a lone
  // Enter compares zero characters.
  EXPECT_EQ(field(m, 2, 0, c.stored.size() - 1), c.stored.substr(0, c.stored.size() - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferedInput,
                         ::testing::Values(LineInputCase{"<Enter>", "\r", 0},
                                           LineInputCase{"a:\\x.raw<Enter>", "a:\\x.raw\r", 0},
                                           LineInputCase{"abc<Backspace>d<Enter>", "abd\r", 0},
                                           LineInputCase{"<Backspace>z<Enter>", "z\r", 0},
                                           LineInputCase{"abc<Esc>xy<Enter>", "xy\r", 0},
                                           LineInputCase{"<Up>*.*<Enter>", "*.*\r", 0},
                                           LineInputCase{"123456789012345678XY<Enter>",
                                                         "123456789012345678\r", 2}));

}  // namespace
