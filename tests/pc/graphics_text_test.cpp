/*
 * Checks the 8 by 8 font and then text drawn with it in graphics mode, where characters exist only
 * as pixels in video memory. The console and DOS prints share one cursor, so the second carries on
 * where the first stopped.
 */
#include <gtest/gtest.h>

#include <set>

#include "console/console.h"
#include "pc/font8x8.h"
#include "support/graphics_text.h"
#include "support/test_machine.h"

namespace {

using testing_support::graphics_text;
using testing_support::TestMachine;

TEST(Font8x8, EveryPrintableCharacterHasItsOwnGlyphAndTheRestAreBlank) {
  std::set<pc::Glyph> seen;
  for (int ch = ' '; ch <= '~'; ++ch) {
    const pc::Glyph& glyph = pc::font8x8_glyph(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(glyph == pc::Glyph{}, ch == ' ') << "character " << ch;
    EXPECT_TRUE(seen.insert(glyph).second) << "character " << ch << " looks like another";
  }
  for (int ch : {0x00, 0x0D, 0x7F, 0x80, 0xFF})
    EXPECT_EQ(pc::font8x8_glyph(static_cast<std::uint8_t>(ch)), pc::Glyph{}) << ch;
}

TEST(GraphicsText, DosPrintsDrawGlyphsIntoTheCellsOfBothBanks) {
  TestMachine m;
  pc::Pc& pc = *m.pc;
  pc.video.set_mode(pc::graphics_mode);
  pc.write_byte(0xB800, 0x0000, 0xFF);  // a lit cell elsewhere stays lit
  console::LOCATE(pc, 0x0305);
  console::print(pc, "Hz 7\r\n9$");
  pc.dos.print_character('q');

  pc::VideoSnapshot s = m.screen();
  const pc::Glyph& h = pc::font8x8_glyph('H');
  for (int line = 0; line < 8; ++line)
    EXPECT_EQ(s.memory[pc::frame_offset(40, 24 + line)], h[line]) << line;
  // Reads one cell beyond the text on both sides, so stray pixels in the neighbours would show.
  EXPECT_EQ(graphics_text(s, 3, 4, 6), " Hz 7 ");
  EXPECT_EQ(graphics_text(s, 4, 0, 3), "9q ");
  EXPECT_EQ(s.memory[0], 0xFF);
  EXPECT_EQ(pc.video.cursor_row(), 4);
  EXPECT_EQ(pc.video.cursor_column(), 2);
}

}  // namespace
