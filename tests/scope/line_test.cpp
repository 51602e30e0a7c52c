/*
 * Checks line and pixel drawing by comparing all of video memory with an image built from a list
 * of expected points, so a stray pixel fails as surely as a missing one. The worked examples also
 * check the step state that LINE leaves in its LineState. Further tests cover clipping at the
 * frame edges and the byte, mask and OR behaviour of PUT_PIXEL. Each case draws on a new machine,
 * which must be in graphics mode first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/line.h"
#include "support/test_machine.h"

namespace {

using scope::LINE;
using scope::LineState;
using scope::PUT_PIXEL;
using testing_support::TestMachine;

struct Point {
  int x, y;
};
using Memory = std::array<std::uint8_t, pc::video_memory_size>;

// The video memory that holds exactly these lit pixels.
Memory memory_with(const std::vector<Point>& pixels) {
  Memory memory{};
  // The leftmost of eight pixels is the high bit, so x = 9 gives 0x40. The points must lie inside
  // the frame, since they index the array directly.
  for (Point p : pixels)
    memory[pc::frame_offset(p.x, p.y)] |= static_cast<std::uint8_t>(0x80 >> (p.x & 7));
  return memory;
}

std::vector<Point> row(int y, int from_x, int to_x) {
  std::vector<Point> pixels;
  // Both ends are included, and x counts down when from_x is the larger: 638 to 41 gives 598
  // points.
  for (int x = from_x; from_x <= to_x ? x <= to_x : x >= to_x; x += from_x <= to_x ? 1 : -1)
    pixels.push_back({x, y});
  return pixels;
}

std::vector<Point> column(int x, int from_y, int to_y) {
  std::vector<Point> pixels;
  for (int y = from_y; y <= to_y; ++y) pixels.push_back({x, y});
  return pixels;
}

// Scaled x starts at 50 * 32 = 1600 and grows by 12 a step while y rises one row. Dividing by 32
// and dropping the fraction gives the column: step 2 is 1624, column 50, and step 3 is 1636,
// column 51.
std::vector<Point> steep_up_left() {
  const int xs[] = {50, 50, 50, 51, 51, 51, 52, 52, 53, 53};
  std::vector<Point> pixels;
  for (int i = 0; i < 10; ++i) pixels.push_back({xs[i], 100 - i});
  return pixels;
}

struct LineCase {
  std::string name;
  Point from, to;
  // The larger of the two distances. It is also the count of pixels, because the end point itself
  // is not plotted.
  std::uint16_t number;
  // Signed steps in 1/32 column and 1/128 row, truncated: 3 rows over 10 steps is 384 / 10 = 38.
  // The lost fraction is why the shallow line ends at 100 * 128 + 380 and not at 103 * 128.
  std::int16_t incx, incy;
  std::vector<Point> pixels;
  std::uint16_t x1_after, y1_after;  // the scaled position one step past the last pixel
};

const std::vector<LineCase> worked_examples = {
    {"diagonal tie",
     {50, 100},
     {54, 104},
     4,
     32,
     128,
     {{50, 100}, {51, 101}, {52, 102}, {53, 103}},
     54 * 32,
     104 * 128},
    {"shallow",
     {50, 100},
     {60, 103},
     10,
     32,
     38,
     {{50, 100},
      {51, 100},
      {52, 100},
      {53, 100},
      {54, 101},
      {55, 101},
      {56, 101},
      {57, 102},
      {58, 102},
      {59, 102}},
     60 * 32,
     100 * 128 + 380},
    {"shallow drawn back",
     {60, 103},
     {50, 100},
     10,
     -32,
     -38,
     {{60, 103},
      {59, 102},
      {58, 102},
      {57, 102},
      {56, 101},
      {55, 101},
      {54, 101},
      {53, 100},
      {52, 100},
      {51, 100}},
     50 * 32,
     103 * 128 - 380},
    {"steep upwards", {50, 100}, {54, 90}, 10, 12, -128, steep_up_left(), 50 * 32 + 120, 90 * 128},
    {"grid row", {638, 35}, {40, 35}, 598, -32, 0, row(35, 638, 41), 40 * 32, 35 * 128},
    {"grid column", {50, 35}, {50, 170}, 135, 0, 128, column(50, 35, 169), 50 * 32, 170 * 128},
    {"one step", {50, 100}, {51, 100}, 1, 32, 0, {{50, 100}}, 51 * 32, 100 * 128},
    {"zero length plots nothing", {70, 70}, {70, 70}, 0, 32, 128, {}, 70 * 32, 70 * 128},
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTest, LightsExactlyTheStepsPixelsAndLeavesTheStepState) {
  const LineCase& c = GetParam();
  TestMachine m;
  m.pc->video.set_mode(pc::graphics_mode);
  LineState line{static_cast<std::uint16_t>(c.from.x), static_cast<std::uint16_t>(c.from.y),
                 static_cast<std::uint16_t>(c.to.x), static_cast<std::uint16_t>(c.to.y)};
  LINE(*m.pc, line);
  EXPECT_EQ(line.NUMBER, c.number);
  // The increments are held unsigned; the cast lets a leftward step compare as -32 instead of
  // 65,504.
  EXPECT_EQ(static_cast<std::int16_t>(line.INCX), c.incx);
  EXPECT_EQ(static_cast<std::int16_t>(line.INCY), c.incy);
  EXPECT_EQ(line.X1, c.x1_after);
  EXPECT_EQ(line.Y1, c.y1_after);
  EXPECT_EQ(line.X2, c.to.x);
  EXPECT_EQ(line.Y2, c.to.y);
  EXPECT_TRUE(m.screen().memory == memory_with(c.pixels));
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, LineTest, ::testing::ValuesIn(worked_examples),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "grid row" becomes "grid_row".
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// Points off the frame are dropped, however far off; the 16-bit scaled x of
// column 2148 would have wrapped round to column 100.
TEST(LineClipping, OnlyThePartInsideTheFrameIsLit) {
  struct Case {
    Point from, to;
    std::vector<Point> pixels;
  };
  // The end point stays unlit here too, so -10 to 10 stops at column 9. Column -32768 times 32 is
  // 0 in 16 bits, which would put that line at the left edge if the product wrapped.
  const Case cases[] = {
      {{600, 50}, {700, 50}, row(50, 600, 639)},
      {{-10, 60}, {10, 60}, row(60, 0, 9)},
      {{100, 190}, {100, 260}, column(100, 190, 199)},
      {{2148, 35}, {2148, 175}, {}},
      {{1100, 10}, {1300, 12}, {}},
      {{-32768, 20}, {-32000, 30}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y));
    TestMachine m;
    m.pc->video.set_mode(pc::graphics_mode);
    LineState line{static_cast<std::uint16_t>(c.from.x), static_cast<std::uint16_t>(c.from.y),
                   static_cast<std::uint16_t>(c.to.x), static_cast<std::uint16_t>(c.to.y)};
    LINE(*m.pc, line);
    EXPECT_TRUE(m.screen().memory == memory_with(c.pixels));
  }
}

TEST(PutPixel, SetsOneBitAtTheBankRowAndColumnOffset) {
  struct Case {
    std::uint16_t x, y, offset;
    std::uint8_t mask;
  };
  // Odd rows start at 0x2000 and each pair of rows takes 80 bytes: (639, 199) is 0x2000 + 99 * 80
  // + 79 = 0x3F3F, with the last bit of the byte.
  const Case cases[] = {
      {0, 0, 0x0000, 0x80},     {9, 1, 0x2001, 0x40}, {639, 199, 0x3F3F, 0x01},
      {7, 2, 0x0050, 0x01},     {8, 3, 0x2051, 0x80}, {320, 100, 0x0FC8, 0x80},
      {638, 198, 0x1F3F, 0x02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    TestMachine m;
    m.pc->video.set_mode(pc::graphics_mode);
    PUT_PIXEL(*m.pc, c.x, c.y);
    Memory expected{};
    expected[c.offset] = c.mask;
    EXPECT_TRUE(m.screen().memory == expected);
  }
}

TEST(PutPixel, OrsIntoTheByteAndNeverDarkens) {
  TestMachine m;
  m.pc->video.set_mode(pc::graphics_mode);
  m.pc->write_byte(0xB800, 0x2001, 0x0F);
  PUT_PIXEL(*m.pc, 9, 1);
  // The repeat would clear the pixel if the bit were toggled; with OR, 0x0F | 0x40 stays 0x4F.
  PUT_PIXEL(*m.pc, 9, 1);
  PUT_PIXEL(*m.pc, 12, 1);  // already lit
  EXPECT_EQ(m.pc->read_byte(0xB800, 0x2001), 0x4F);
}

TEST(PutPixel, DropsPointsOutsideTheFrame) {
  TestMachine m;
  m.pc->video.set_mode(pc::graphics_mode);
  // Without a range check, (640, 0) would give offset 80 and light column 0 of row 2.
  for (auto [x, y] : {std::pair<int, int>{640, 0}, {0, 200}, {0xFFFF, 5}, {700, 10}, {5, 0xFFFF}})
    PUT_PIXEL(*m.pc, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  EXPECT_TRUE(m.screen().memory == Memory{});
}

}  // namespace
