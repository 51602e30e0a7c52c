/*
 * Checks the highlight first as arithmetic on cursor words, row in the high byte and column in the
 * low, then as attributes painted into a test machine's video memory.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/highlight.h"
#include "support/test_machine.h"

namespace {

using console::cursor_after;
using console::directory_mode;
using console::menu_mode;

// An empty `to` expects no new position at all, unlike a move that stays put, such as up from the
// top menu row.
struct Move {
  std::uint8_t mode, scan;
  std::uint16_t from;
  std::optional<std::uint16_t> to;
};

TEST(Highlight, MovesInBothModes) {
  using namespace pc::scan;
  // The menu stops at rows 7 and 22. The directory has 20 rows and columns at 0, 15, 30 and 45,
  // and its moves wrap: down from 0x132D, the last cell, gives 0x0000.
  const Move moves[] = {
      {menu_mode, down, 0x0704, 0x0804},        {menu_mode, down, 0x1604, 0x1604},
      {menu_mode, up, 0x0704, 0x0704},          {menu_mode, up, 0x1604, 0x1504},
      {menu_mode, right, 0x0904, std::nullopt}, {menu_mode, left, 0x0904, std::nullopt},
      {menu_mode, home, 0x0904, std::nullopt},  {menu_mode, pgdn, 0x0904, std::nullopt},
      {directory_mode, down, 0x132D, 0x0000},   {directory_mode, up, 0x0000, 0x132D},
      {directory_mode, down, 0x131E, 0x002D},   {directory_mode, up, 0x000F, 0x1300},
      {directory_mode, down, 0x050F, 0x060F},   {directory_mode, up, 0x050F, 0x040F},
      {directory_mode, right, 0x072D, 0x0700},  {directory_mode, right, 0x070F, 0x071E},
      {directory_mode, left, 0x0700, 0x072D},   {directory_mode, left, 0x071E, 0x070F},
      {directory_mode, home, 0x111E, 0x0000},   {directory_mode, end, 0x111E, std::nullopt},
  };
  for (const Move& m : moves)
    EXPECT_EQ(cursor_after(m.mode, m.scan, m.from), m.to)
        << "mode " << int(m.mode) << " scan " << std::hex << int(m.scan) << " from " << m.from;
}

TEST(Highlight, DownWalksTheDirectoryGridColumnByColumnAndBack) {
  std::uint16_t p = 0x0000;
  // 20 rows by 4 columns make 80 steps for a full round; 20 more reach the top of the second
  // column.
  for (int i = 0; i < 80; ++i) p = *cursor_after(directory_mode, pc::scan::down, p);
  EXPECT_EQ(p, 0x0000);
  for (int i = 0; i < 20; ++i) p = *cursor_after(directory_mode, pc::scan::down, p);
  EXPECT_EQ(p, 0x000F);
}

TEST(Highlight, DirectoryHighlightCoversTwelveCellsAndItsRemovalRestoresGreen) {
  testing_support::TestMachine m;
  pc::Pc& pc = *m.pc;
  console::fill(pc, 0, 0, 24, 79, console::plain_attribute);
  // Row 3, column 45: the 11 gives 12 painted cells, 45 to 56, and the loop also looks one cell
  // past each end.
  console::Highlight h{0x032D, 11, directory_mode};
  console::SET_CURSOR(pc, h, console::highlight_attribute);
  for (int c = 44; c <= 57; ++c)
    EXPECT_EQ(m.attribute(3, c), (c >= 45 && c <= 56) ? 0x4F : 0x02) << c;
  console::GET_SCAN(pc, h, pc::scan::right);
  EXPECT_EQ(h.CURSOR, 0x0300);
  EXPECT_EQ(m.attribute(3, 45), 0x02);
  EXPECT_EQ(m.attribute(3, 0), 0x4F);
  EXPECT_EQ(m.attribute(3, 11), 0x4F);
  EXPECT_EQ(m.attribute(3, 12), 0x02);
}

TEST(Highlight, ColorPaintsTheDisplayedPageOnly) {
  testing_support::TestMachine m;
  pc::Pc& pc = *m.pc;
  pc.write_byte(0x40, pc::BiosDataArea::active_page, 1);
  console::COLOR(pc, 1, 1, 1, 1, 0x4F);
  // Page 1 of 80-column text starts at offset 0x1000, and a cell's attribute is its odd byte.
  EXPECT_EQ(pc.video.peek(0x1001), 0x4F);
  EXPECT_EQ(pc.video.peek(0x0001), 0x07);
}

}  // namespace
