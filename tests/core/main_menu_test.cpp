/*
 * Runs the program without giving it any keys, so it stops once it wants one and the freshly drawn
 * menu is still there to check.
 */
#include <gtest/gtest.h>

#include "core/menu_screen.h"
#include "support/test_machine.h"

namespace {

using testing_support::TestMachine;

TEST(MainMenu, StartShowsTheMenuWithDefaultFieldsAndHighlight) {
  TestMachine m;
  pc::MachineStop stop = m.run();
  EXPECT_EQ(stop.why, pc::MachineStop::Why::keys_exhausted);
  EXPECT_EQ(m.row_text(1).substr(0, 13), "\xBA   Quillmere");
  EXPECT_EQ(m.row_text(5).substr(0, 50), "Buffer Size: FFFF  Sample Rate: 000A  Start: 0000 ");
  EXPECT_EQ(m.attribute(7, 4), 0x4F);
}

}  // namespace
