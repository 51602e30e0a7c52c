/*
 * Drives the program through its menu with scripted keys and checks the screen and the state that
 * result. A TestMachine takes the script, run() plays it until the keys run out or the program
 * ends, and the cells, the tones and program->state are read afterwards. A script that ends inside
 * a prompt or a view leaves that screen standing, which is how such screens are examined. The
 * highlight is known by its attribute, 0x4F, and starts on row 7.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/test_machine.h"

namespace {

using pc::MachineStop;
using pc::StopReason;
using testing_support::TestMachine;

// Fifty columns are exactly what fields_of builds: 13 + 4 for the length, 15 + 4 for the rate, 9 +
// 4 for the start, and one closing blank.
std::string status_fields(const TestMachine& m) {
  return m.row_text(5).substr(0, 50);
}

std::string fields_of(const char* length, const char* rate, const char* start) {
  return std::string("Buffer Size: ") + length + "  Sample Rate: " + rate + "  Start: " + start +
         " ";
}

// Scans the whole screen, so a result of 1 also proves that the cell a move left behind has lost
// its highlight.
int highlighted_cells(const TestMachine& m) {
  int count = 0;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) count += m.attribute(r, c) == 0x4F;
  return count;
}

TEST(MainMenu, StartShowsBannerFieldsAndOneHighlightedCell) {
  TestMachine m;
  EXPECT_EQ(m.run().why, StopReason::keys_exhausted);
  EXPECT_EQ(m.row_text(1).substr(0, 13), "\xBA   Quillmere");
  EXPECT_EQ(m.row_text(2).substr(19, 4), "V1.8");
  EXPECT_EQ(status_fields(m), fields_of("FFFF", "000A", "0000"));
  EXPECT_EQ(m.row_text(7)[4], 'p');
  EXPECT_EQ(m.attribute(7, 4), 0x4F);
  EXPECT_EQ(highlighted_cells(m), 1);
}

TEST(MainMenu, ColoursFollowTheRectanglesAtTheirEdges) {
  TestMachine m;
  m.run();
  struct Cell {
    int row, column;
    std::uint8_t attribute;
  };
  // Cells on both sides of an edge are listed, so a rectangle one cell too wide or too narrow
  // fails. In row 5 the length's digits fill columns 13 to 16, while their colour runs on through
  // 17 and stops before 18.
  const Cell cells[] = {
      {0, 0, 0x09},   {3, 79, 0x09},  {4, 0, 0x02},  {4, 70, 0x02},  {4, 71, 0x09}, {5, 12, 0x02},
      {5, 13, 0x0D},  {5, 17, 0x0D},  {5, 18, 0x02}, {5, 31, 0x02},  {5, 32, 0x0D}, {5, 37, 0x0D},
      {5, 38, 0x02},  {5, 44, 0x02},  {5, 45, 0x0D}, {5, 49, 0x0D},  {5, 50, 0x02}, {5, 70, 0x02},
      {5, 71, 0x07},  {5, 79, 0x07},  {6, 0, 0x02},  {22, 79, 0x02}, {23, 0, 0x0C}, {23, 77, 0x0C},
      {23, 78, 0x00}, {23, 79, 0x00}, {24, 0, 0x0C}, {24, 79, 0x0C},
  };
  for (const Cell& c : cells)
    EXPECT_EQ(m.attribute(c.row, c.column), c.attribute) << c.row << "," << c.column;
}

// bufsize is the raw BUFSIZE, which marks the window's end and not its length. The field on the
// screen shows BUFSIZE - START_ADDR in 16 bits: after "3" that is 0x0000 - 0x0001 = 0xFFFF.
struct AdjustmentCase {
  const char* keys;
  std::uint16_t bufsize, start, rate;
  std::string fields;
};

void PrintTo(const AdjustmentCase& c, std::ostream* os) {
  *os << c.keys;
}

class WindowAdjustment : public ::testing::TestWithParam<AdjustmentCase> {};

TEST_P(WindowAdjustment, ChangesStateAndFieldsWithWrap) {
  const AdjustmentCase& c = GetParam();
  TestMachine m(c.keys);
  m.run();
  EXPECT_EQ(m.program->state.BUFSIZE, c.bufsize);
  EXPECT_EQ(m.program->state.START_ADDR, c.start);
  EXPECT_EQ(m.program->state.RATE, c.rate);
  EXPECT_EQ(status_fields(m), c.fields);
}

// The keys 3, 4, # and $ move both ends and keep the length; 7, 8, & and * move the end alone. In
// "33333338" seven steps take START_ADDR to 7 and BUFSIZE from 0xFFFF through 0 to 6, then 8 takes
// BUFSIZE to 5, so the length shown is 5 - 7 = 0xFFFE. Eleven minus keys take the rate from 10
// past 0 to 0xFFFF.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowAdjustment,
    ::testing::Values(
        AdjustmentCase{"3", 0x0000, 0x0001, 10, fields_of("FFFF", "000A", "0001")},
        AdjustmentCase{"4", 0xFFFE, 0xFFFF, 10, fields_of("FFFF", "000A", "FFFF")},
        AdjustmentCase{"#", 0x00FF, 0x0100, 10, fields_of("FFFF", "000A", "0100")},
        AdjustmentCase{"$", 0xFEFF, 0xFF00, 10, fields_of("FFFF", "000A", "FF00")},
        AdjustmentCase{"7", 0x0000, 0x0000, 10, fields_of("0000", "000A", "0000")},
        AdjustmentCase{"8", 0xFFFE, 0x0000, 10, fields_of("FFFE", "000A", "0000")},
        AdjustmentCase{"&", 0x00FF, 0x0000, 10, fields_of("00FF", "000A", "0000")},
        AdjustmentCase{"*", 0xFEFF, 0x0000, 10, fields_of("FEFF", "000A", "0000")},
        AdjustmentCase{"+", 0xFFFF, 0x0000, 11, fields_of("FFFF", "000B", "0000")},
        AdjustmentCase{"<KP+><KP->-", 0xFFFF, 0x0000, 9, fields_of("FFFF", "0009", "0000")},
        AdjustmentCase{"-----------", 0xFFFF, 0x0000, 0xFFFF, fields_of("FFFF", "FFFF", "0000")},
        AdjustmentCase{"33333338", 0x0005, 0x0007, 10, fields_of("FFFE", "000A", "0007")},
        AdjustmentCase{"3#7*+y", 0xFFFF, 0x0000, 10, fields_of("FFFF", "000A", "0000")},
        AdjustmentCase{"3#7*+Y", 0xFFFF, 0x0000, 10, fields_of("FFFF", "000A", "0000")}));

TEST(MainMenu, ResetLeavesChannelAndDirectionAlone) {
  // The 2 after c answers the channel prompt, while the first 2 sets the direction; the 3 moves
  // the window, so that y has something to reset.
  TestMachine m("2c23y");
  m.run();
  EXPECT_EQ(m.program->state.AD_CHAN, 0x63);
  EXPECT_EQ(m.program->state.direction, core::Direction::reverse);
  EXPECT_EQ(m.program->state.START_ADDR, 0);
  EXPECT_EQ(m.program->state.BUFSIZE, 0xFFFF);
}

TEST(MainMenu, DirectionKeys) {
  // The 1 has to undo the 2 here, so forward cannot pass merely as the starting value.
  TestMachine m("21");
  m.run();
  EXPECT_EQ(m.program->state.direction, core::Direction::forward);
  TestMachine r("12");
  r.run();
  EXPECT_EQ(r.program->state.direction, core::Direction::reverse);
}

TEST(MainMenu, ChannelSelectionBeepsOnAWrongKeyAndWaitsWithItsPrompt) {
  TestMachine m("cx<Up>");
  m.run();
  EXPECT_EQ(m.row_text(0).substr(0, 33), "Select A/D Channel to read (1,2) ");
  // x, then the extended key, taken whole with its scan code: two beeps.
  EXPECT_EQ(m.speaker.tones.size(), 2u);
  // The pitch is the PC timer's input of 1,193,182 Hz over a divisor of 512, about 2,330 Hz.
  EXPECT_NEAR(m.speaker.tones.at(0), 1193182.0 / 512, 0.01);
  EXPECT_EQ(m.program->state.AD_CHAN, 3);
}

TEST(MainMenu, ChannelSelectionSetsTheChannelAndRepaints) {
  for (auto [keys, channel] : {std::pair{"cx2", 0x63}, std::pair{"C2c1", 3}}) {
    TestMachine m(keys);
    m.run();
    EXPECT_EQ(m.program->state.AD_CHAN, channel) << keys;
    EXPECT_EQ(m.row_text(1).substr(0, 13), "\xBA   Quillmere") << keys;
  }
}

TEST(MainMenu, QuitKeysEndWithStatusZeroOnAClearedScreen) {
  // Fourteen steps down from row 7 reach row 21, the quit row, so Enter there must end the program
  // just as the letters do.
  for (const char* keys : {"q", "Q", "x", "X",
                           "<Down><Down><Down><Down><Down><Down><Down><Down>"
                           "<Down><Down><Down><Down><Down><Down><Enter>"}) {
    TestMachine m(keys);
    MachineStop stop = m.run();
    EXPECT_EQ(stop.why, StopReason::program_ended) << keys;
    EXPECT_EQ(stop.dos_status, 0) << keys;
    pc::VideoSnapshot s = m.screen();
    EXPECT_EQ(m.row_text(7), std::string(80, ' ')) << keys;
    EXPECT_EQ(s.cursor_row, 0);
    EXPECT_EQ(s.cursor_column, 0);
    EXPECT_EQ(s.cursor_start, 0x0D);
    EXPECT_EQ(s.cursor_end, 0x0D);
  }
}

TEST(MainMenu, EnterOnTheBlankRowReportsAnInvalidFunction) {
  std::string keys;
  for (int i = 0; i < 16; ++i) keys += "<Down>";  // one more than needed: row 22 is the limit
  TestMachine m(keys + "<Enter>");
  m.run();
  EXPECT_EQ(m.row_text(24).substr(0, 31), "    Invalid function was called");
  EXPECT_EQ(m.attribute(24, 4), 0x0C);
  EXPECT_EQ(m.speaker.tones.size(), 1u);
  EXPECT_EQ(m.attribute(22, 4), 0x4F);
  EXPECT_EQ(highlighted_cells(m), 1);
}

TEST(MainMenu, EnterRunsTheLetterUnderTheHighlight) {
  // Row 13 holds c: the channel selection.
  TestMachine m("<Down><Down><Down><Down><Down><Down><Enter>2");
  m.run();
  EXPECT_EQ(m.program->state.AD_CHAN, 0x63);
}

TEST(MainMenu, EnterOnRowFourteenOpensTheViewExactlyAsS) {
  TestMachine by_enter("<Down><Down><Down><Down><Down><Down><Down><Enter>");
  by_enter.run();
  TestMachine by_key("s");
  by_key.run();
  // Asserted first, since equal memory would say nothing about the view if Enter had left the PC
  // in text mode.
  ASSERT_EQ(by_enter.screen().mode, pc::graphics_mode);
  EXPECT_EQ(by_enter.screen().memory, by_key.screen().memory);
}

TEST(MainMenu, HighlightStopsAtRowsSevenAndTwentyTwo) {
  struct Case {
    const char* keys;
    int row;
  };
  // From row 7, fifteen steps down land exactly on row 22 and seventeen would pass it by two. The
  // second script shows that the other cursor keys in it move nothing.
  const Case cases[] = {
      {"<Up>", 7},
      {"<Down><Right><Left><Home><End><PgUp>", 8},
      {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down>",
       22},
      {"<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>"
       "<Down><Down><Down>",
       22},
  };
  for (const Case& c : cases) {
    TestMachine m(c.keys);
    m.run();
    EXPECT_EQ(m.attribute(c.row, 4), 0x4F) << c.keys;
    EXPECT_EQ(highlighted_cells(m), 1) << c.keys;
  }
}

TEST(MainMenu, StatusRefreshMovesTheHighlightHome) {
  TestMachine m("<Down><Down><Down>+");
  m.run();
  EXPECT_EQ(m.attribute(10, 4), 0x02);
  EXPECT_EQ(m.attribute(7, 4), 0x4F);
  EXPECT_EQ(status_fields(m), fields_of("FFFF", "000B", "0000"));
}

TEST(MainMenu, InvalidKeyMessageSurvivesStatusRefreshesUntilARepaint) {
  TestMachine m("w7");
  m.run();
  EXPECT_EQ(m.row_text(24).substr(4, 27), "Invalid function was called");
  EXPECT_EQ(status_fields(m), fields_of("0000", "000A", "0000"));
  EXPECT_EQ(m.speaker.tones.size(), 1u);

  // Selecting a channel redraws the whole menu, which clears row 24; the 7 before it refreshes the
  // fields alone.
  TestMachine repainted("w7c1");
  repainted.run();
  EXPECT_EQ(repainted.row_text(24), std::string(80, ' '));
}

TEST(MainMenu, KeysOutsideTheDispatchAreInvalid) {
  for (const char* keys : {"w", "0", "9", "<Esc>", "<Tab>", " ", "%", "<Ctrl-A>"}) {
    TestMachine m(keys);
    m.run();
    EXPECT_EQ(m.row_text(24).substr(4, 27), "Invalid function was called") << keys;
  }
}

}  // namespace
