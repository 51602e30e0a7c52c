#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scope/drawing_pass.h"
#include "scope/scope.h"
#include "support/graphics_text.h"
#include "support/test_machine.h"

namespace {

using testing_support::graphics_text;
using testing_support::TestMachine;

constexpr std::uint8_t low_sample = 0, high_sample = 254;  // drawn at y = 36 and y = 163
constexpr int grid_rows[] = {35, 48, 61, 74, 87, 100, 113, 126, 139, 152, 165};

// A readout as the view prints it: a blank, four hex digits, a blank.
std::string hex_field(int value) {
  char text[8];
  std::snprintf(text, sizeof text, " %04X ", value & 0xFFFF);
  return text;
}

bool on_grid_row(int y) {
  for (int r : grid_rows)
    if (y == r) return true;
  return false;
}

// A program about to open the view on a window of the buffer.
struct View {
  explicit View(const std::string& keys, std::uint16_t start = 0, std::uint16_t end = 0xFFFF)
      : m(keys) {
    state().START_ADDR = start;
    state().BUFSIZE = end;
    // Left-overs of an earlier visit, which the entry must reset.
    m.program->scope.TBASE = 9;
    m.program->scope.CURSOR_X = m.program->scope.CURSOR_O = 7;
  }
  core::SharedState& state() { return m.program->state; }
  scope::ScopeView& view() { return m.program->scope; }
  void sample(std::uint16_t offset, std::uint8_t value) {
    state().BUFFER[static_cast<std::uint16_t>(state().START_ADDR + offset)] = value;
  }
  // Runs SCOPE until it returns or the keys run out; true when it returned.
  bool open() { return !m.call(scope::SCOPE).has_value(); }
  bool pass() {
    bool complete = false;
    m.call([&](core::Program& p) { complete = scope::draw_pass(p); });
    return complete;
  }
  bool lit(int x, int y) const { return m.screen().pixel(x, y); }
  std::string text(int row, int column, int length) const {
    return graphics_text(m.screen(), row, column, length);
  }
  // The columns lit on row y.
  std::vector<int> lit_columns(int y) const {
    std::vector<int> columns;
    for (int x = 0; x < pc::frame_width; ++x)
      if (lit(x, y)) columns.push_back(x);
    return columns;
  }
  bool any_lit(int x_from, int x_to, int y_from, int y_to) const {
    for (int y = y_from; y <= y_to; ++y)
      for (int x = x_from; x <= x_to; ++x)
        if (lit(x, y)) return true;
    return false;
  }

  TestMachine m;
};

// A window longer than the screen: the trace ends with the last segment
// that fits. The sample at the last point is high, so that segment shows as
// a steep stroke just left of it; the grid lines cross row 150 too.
TEST(ScopeView, LongWindowEndsWithTheLastSegmentThatFits) {
  struct Case {
    std::string keys;
    std::uint16_t start, end;
    int tbase, segments, last_x;
    std::uint16_t end_addr;
    int readout_2;
  };
  const Case cases[] = {
      {"", 0x0000, 0xFFFF, 4, 147, 638, 149, 0x0095},
      {"<Up>", 0x0000, 0xFFFF, 5, 117, 635, 119, 0x0077},
      {"<Down><Down><Down><Down>", 0x0000, 0xFFFF, 1, 588, 638, 590, 0x024E},
      {"", 0x0500, 0x0500, 4, 147, 638, 149, 0x0595},  // empty window: 65,536
      {"", 0x0010, 0x0008, 4, 147, 638, 149, 0x00A5},  // start above the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + " start " + std::to_string(c.start));
    View v(c.keys, c.start, c.end);
    v.sample(static_cast<std::uint16_t>(c.segments), high_sample);
    v.sample(static_cast<std::uint16_t>(c.segments + 1), high_sample);
    EXPECT_FALSE(v.open());
    EXPECT_EQ(v.view().TBASE, c.tbase);
    EXPECT_EQ(v.view().END_ADDR, c.end_addr);
    EXPECT_EQ(v.text(22, 74, 6), hex_field(c.readout_2));
    EXPECT_EQ(v.text(22, 6, 6), hex_field(c.start));
    std::vector<int> row = v.lit_columns(150);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], 50);
    EXPECT_EQ(row[1], 344);
    EXPECT_GE(row[2], c.last_x - c.tbase);
    EXPECT_LT(row[2], c.last_x);
    EXPECT_EQ(row[3], 638);
  }
}

// n samples give n segments through n + 1 samples, one beyond the window.
TEST(ScopeView, ShortWindowDrawsOneSegmentPerSample) {
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    View v("", 0x0100, static_cast<std::uint16_t>(0x0100 + n));
    for (int k = 0; k <= n + 2; ++k) v.sample(k, k % 2 == 1 ? high_sample : low_sample);
    EXPECT_FALSE(v.open());
    EXPECT_EQ(v.view().END_ADDR, n + 1);
    EXPECT_EQ(v.text(22, 74, 6), hex_field(0x0100 + n + 1));
    int last_x = 50 + 4 * n;
    bool stroke_before_end = false;
    for (int y = 37; y < 163; ++y) {
      if (on_grid_row(y)) continue;
      stroke_before_end |= v.lit(last_x - 1, y);
      for (int x = last_x; x < 340; ++x) ASSERT_FALSE(v.lit(x, y)) << x << "," << y;
    }
    EXPECT_TRUE(stroke_before_end);
  }
}

TEST(ScopeView, FromTbase589NoSegmentFitsButTheRestIsDrawn) {
  for (std::uint16_t tbase : {588, 589, 32718, 40000, 65535}) {
    SCOPED_TRACE(tbase);
    View v("");
    v.state().BUFFER.fill(high_sample);
    v.view().TBASE = tbase;
    v.view().CURSOR_X = v.view().CURSOR_O = 1;
    EXPECT_TRUE(v.pass());
    EXPECT_EQ(v.view().END_ADDR, tbase == 588 ? 3 : 2);
    EXPECT_EQ(v.lit_columns(163).size(), tbase == 588 ? 589u : 3u);  // 50..638, or the grid
    EXPECT_TRUE(v.lit(41, 35));
    EXPECT_EQ(v.text(1, 0, 9), "Cursor X:");
  }
}

TEST(ScopeView, ReverseTraceRunsDownwardWhileReadoutsCountForward) {
  View v("<PgUp>", 0x1000, 0x2000);
  v.state().direction = core::Direction::reverse;
  for (int k = 1; k < 0x200; ++k) {
    v.state().BUFFER[0x1000 - k] = high_sample;
    v.state().BUFFER[0x1000 + k] = low_sample;
  }
  v.state().BUFFER[0x1000] = 0x80;
  EXPECT_FALSE(v.open());
  for (int x : {60, 300, 637}) {
    EXPECT_TRUE(v.lit(x, 163)) << x;
    EXPECT_FALSE(v.lit(x, 36)) << x;
  }
  EXPECT_EQ(v.text(22, 74, 6), " 1095 ");
  EXPECT_EQ(v.text(1, 0, 50), "Cursor X: 1001  Value: 0000   Delta Time:    0001 ");
  EXPECT_EQ(v.text(2, 0, 50), "Cursor O: 1000  Value: 0080   Delta Voltage: 0080 ");
}

TEST(ScopeView, BothCursorsAtOneLieOnTheLeftGridLine) {
  View v("", 0x0200);
  v.sample(0, 0x5A);
  EXPECT_FALSE(v.open());
  EXPECT_EQ(v.lit_columns(172), std::vector<int>{50});
  EXPECT_TRUE(v.lit(50, 174));
  EXPECT_FALSE(v.lit(50, 175));
  EXPECT_EQ(v.text(1, 0, 50), "Cursor X: 0200  Value: 005A   Delta Time:    0000 ");
  EXPECT_EQ(v.text(2, 0, 50), "Cursor O: 0200  Value: 005A   Delta Voltage: 0000 ");
}

TEST(ScopeView, DeltaTimeIsXMinusOAndDeltaVoltageOMinusX) {
  View v("<PgDn><PgDn>", 0x0300);
  v.sample(0, 0x80);
  v.sample(2, 0x40);
  EXPECT_FALSE(v.open());
  EXPECT_EQ(v.lit_columns(172), (std::vector<int>{50, 58}));
  EXPECT_EQ(v.text(1, 0, 50), "Cursor X: 0300  Value: 0080   Delta Time:    FFFE ");
  EXPECT_EQ(v.text(2, 0, 50), "Cursor O: 0302  Value: 0040   Delta Voltage: FFC0 ");
}

TEST(ScopeView, ScaleDigitsStandAtColumnOne) {
  View v("");
  EXPECT_FALSE(v.open());
  EXPECT_EQ(v.text(5, 0, 3), " 2 ");
  EXPECT_EQ(v.text(9, 0, 3), " 1 ");
  EXPECT_EQ(v.text(12, 0, 3), " 0 ");
  EXPECT_EQ(v.text(15, 0, 3), " 1 ");
  EXPECT_EQ(v.text(19, 0, 3), " 2 ");
}

// A cursor or TBASE that puts a line or a point right of the screen draws
// nothing there, and nothing at the place its 16-bit column would wrap to:
// the frame equals that of the same pass with the cursor at 1, outside the
// readout rows. Its readouts are shown all the same.
TEST(ScopeView, FarCursorsAndHugeTbaseWriteNothingOutsideTheFrame) {
  struct Case {
    std::uint16_t tbase, cursor_x;
    int readout_3;
  };
  const Case cases[] = {
      {4, 149, 0x0094},    // x = 642
      {4, 16400, 0x400F},  // x = 65,646, which 16 bits would wrap to 110
      {40000, 2, 0x0001},  // x = 40,050, negative as a signed word
      {65535, 65535, 0xFFFE},
  };
  auto frame_of = [](std::uint16_t tbase, std::uint16_t cursor_x, std::string* readout_3) {
    View v("");
    for (int a = 0; a < 65536; ++a) v.state().BUFFER[a] = static_cast<std::uint8_t>(a * 37);
    v.view().TBASE = tbase;
    v.view().CURSOR_X = cursor_x;
    v.view().CURSOR_O = 1;
    EXPECT_TRUE(v.pass());
    if (readout_3 != nullptr) *readout_3 = v.text(1, 9, 6);
    return v.m.screen().memory;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tbase) + " " + std::to_string(c.cursor_x));
    std::string readout_3;
    auto far = frame_of(c.tbase, c.cursor_x, &readout_3);
    auto reference = frame_of(c.tbase, 1, nullptr);
    EXPECT_EQ(readout_3, hex_field(c.readout_3));
    for (int y = 24; y < pc::frame_height; ++y)
      for (int x = 0; x < pc::frame_width; x += 8) {
        std::size_t at = pc::frame_offset(x, y);
        ASSERT_EQ(far[at], reference[at]) << x << "," << y;
      }
    for (std::size_t gap : {0x1F40u, 0x3F40u})
      for (std::size_t at = gap; at < gap + 0xC0; ++at) ASSERT_EQ(far[at], 0) << at;
  }
}

TEST(ScopeView, KeyWaitingDuringTheTraceCutsThePassShort) {
  View v("<wait 3>x");
  v.state().BUFFER.fill(high_sample);
  EXPECT_FALSE(v.pass());
  EXPECT_LT(v.view().END_ADDR, 149);
  EXPECT_TRUE(v.lit(51, 163));
  EXPECT_FALSE(v.lit(600, 163));
  EXPECT_FALSE(v.any_lit(0, 639, 0, 35));         // no labels, readouts or top grid line
  EXPECT_FALSE(v.any_lit(0, 639, 164, 199));      // no lower grid, cursors or readouts
  EXPECT_FALSE(v.m.pc->keyboard.buffer_empty());  // the key stays
}

TEST(ScopeView, AfterACutPassAnOrdinaryKeyLeavesAndAViewKeyRedraws) {
  View leave("<wait 3><Esc>");
  EXPECT_TRUE(leave.open());
  EXPECT_EQ(leave.m.pc->video.mode(), pc::text_mode);

  View redraw("<wait 3><Up>");
  EXPECT_FALSE(redraw.open());
  EXPECT_EQ(redraw.m.pc->video.mode(), pc::graphics_mode);
  EXPECT_EQ(redraw.view().END_ADDR, 119);
  EXPECT_EQ(redraw.text(22, 74, 6), " 0077 ");
}

TEST(ScopeView, OtherKeysLeaveInTextModeAndOnlyScrollingOutlastsTheVisit) {
  for (std::string keys : {"q", "<Enter>", "<Esc>", "<F1>", "<Ins>", "<Right><Right><Up>x"}) {
    SCOPED_TRACE(keys);
    View v(keys, 0x0040, 0x1000);
    EXPECT_TRUE(v.open());
    EXPECT_EQ(v.m.pc->video.mode(), pc::text_mode);
    EXPECT_EQ(v.state().START_ADDR, keys[1] == 'R' ? 0x0060 : 0x0040);
    EXPECT_EQ(v.state().BUFSIZE, 0x1000);
  }
}

TEST(ScopeView, LeftArrowAtStart8GivesFFF8InTheMenu) {
  TestMachine m("33333333s<Left><Esc>");
  EXPECT_EQ(m.run().why, pc::StopReason::keys_exhausted);
  EXPECT_EQ(m.pc->video.mode(), pc::text_mode);
  EXPECT_NE(m.row_text(5).find("Start: FFF8"), std::string::npos) << m.row_text(5);
}

}  // namespace
