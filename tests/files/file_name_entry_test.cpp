/*
 * Types names into files::F_FILE and checks the prompt's screen, the beeps and the bytes left in
 * FILENM. In that buffer byte 0 holds 19, byte 1 the length typed, and the text starts at byte 2
 * with zeros after it to the end.
 */
#include <gtest/gtest.h>

#include "disk_machine.h"
#include "files/file_name_entry.h"

namespace {

using testing_support::DiskMachine;

// Reads up to the first zero, so it depends on the terminator that F_FILE leaves after the name.
std::string name_in(const core::Program& p) {
  return reinterpret_cast<const char*>(p.files.name());
}

TEST(FileNameEntry, ScreenHasItsPromptFieldAndErrorRows) {
  DiskMachine d("take.raw");
  auto stop = d.m.call(files::F_FILE);
  ASSERT_TRUE(stop);  // waiting for Enter when the keys ran out
  EXPECT_EQ(d.row(0).substr(0, 38), "Enter File name  Drive:\\path\\filename ");
  EXPECT_EQ(d.row(2).substr(0, 9), "take.raw ");
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(d.m.attribute(0, column), 0x02) << column;
    EXPECT_EQ(d.m.attribute(2, column), column <= 25 ? 0x4F : 0x07) << column;
    EXPECT_EQ(d.m.attribute(4, column), 0x07) << column;
    EXPECT_EQ(d.m.attribute(5, column), 0x84) << column;
    EXPECT_EQ(d.m.attribute(6, column), 0x84) << column;
  }
  pc::VideoSnapshot screen = d.m.screen();
  EXPECT_EQ(screen.cursor_row, 2);
  EXPECT_EQ(screen.cursor_column, 8);
  EXPECT_EQ(screen.cursor_start, 7);
  EXPECT_EQ(screen.cursor_end, 9);
}

struct EntryCase {
  const char* keys;
  std::string name;
  int beeps;
};

void PrintTo(const EntryCase& c, std::ostream* os) {
  *os << c.keys;
}

class NameTyped : public ::testing::TestWithParam<EntryCase> {};

TEST_P(NameTyped, EndsUpZeroTerminatedInFilenm) {
  const EntryCase& c = GetParam();
  DiskMachine d(c.keys);
  core::Program& p = *d.m.program;
  // With the buffer full of old text, an entry that stored its own characters without clearing the
  // rest would fail the loop below.
  std::fill(p.files.FILENM.begin() + 2, p.files.FILENM.end(), 'z');  // an earlier name
  ASSERT_FALSE(d.m.call(files::F_FILE));
  EXPECT_EQ(name_in(p), c.name);
  EXPECT_EQ(p.files.FILENM[0], 19);
  EXPECT_EQ(p.files.FILENM[1], c.name.size());
  for (std::size_t i = 2 + c.name.size(); i < p.files.FILENM.size(); ++i)
    EXPECT_EQ(p.files.FILENM[i], 0) << i;
  EXPECT_EQ(static_cast<int>(d.m.speaker.tones.size()), c.beeps);
  EXPECT_EQ(d.row(2).substr(0, c.name.size() + 1), c.name + " ");
  EXPECT_EQ(d.m.screen().cursor_start, 14);
  EXPECT_EQ(d.m.screen().cursor_end, 14);
}

// The field takes 18 characters. In the last case X and Y are refused with a beep each, Backspace
// removes the 8, and the exclamation mark takes its place.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameTyped,
    ::testing::Values(EntryCase{"<Enter>", "", 0},
                      EntryCase{"A:\\Sub\\x y*.?<Enter>", "A:\\Sub\\x y*.?", 0},
                      EntryCase{"abc<Backspace><Backspace>z<Enter>", "az", 0},
                      EntryCase{"123456789012345678<Enter>", "123456789012345678", 0},
                      EntryCase{"123456789012345678XY<Backspace>!<Enter>", "12345678901234567!",
                                2}));

TEST(FileNameEntry, ASecondEntryStartsEmpty) {
  DiskMachine d("first.raw<Enter>x<Enter>");
  core::Program& p = *d.m.program;
  ASSERT_FALSE(d.m.call(files::F_FILE));
  ASSERT_FALSE(d.m.call(files::F_FILE));
  EXPECT_EQ(name_in(p), "x");
  // The blanks after x show that first.raw is gone from the screen as well as from FILENM.
  EXPECT_EQ(d.row(2).substr(0, 3), "x  ");
}

}  // namespace
