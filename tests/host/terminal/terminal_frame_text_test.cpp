// The frame's text drawn as characters among the braille dots, so the
// view's readouts can be read on any terminal.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/frame_text.h"
#include "pc/font8x8.h"
#include "support/offscreen_terminal.h"
#include "support/snapshots.h"
#include "support/test_machine.h"

namespace host::terminal {
void PrintTo(const FrameText& t, std::ostream* os) {
  *os << t.row << "," << t.column << " \"" << t.text << "\"";
}
}  // namespace host::terminal

namespace {

using host::terminal::FrameText;
using testing_support::light;
using testing_support::OffscreenTerminal;

// Drawn as the BIOS draws a character in graphics mode.
void draw_text(pc::VideoSnapshot& s, int row, int column, const std::string& text) {
  for (char c : text) {
    const pc::Glyph& glyph = pc::font8x8_glyph(static_cast<std::uint8_t>(c));
    for (int line = 0; line < 8; ++line)
      s.memory[pc::frame_offset(column * 8, row * 8 + line)] = glyph[line];
    ++column;
  }
}

TEST(TerminalFrameText, RunsOfExactGlyphs) {
  struct Case {
    const char* what;
    std::string drawn;  // at row 3, column 10
    std::vector<std::pair<int, int>> extra_pixels;
    std::vector<FrameText> found;
  };
  const std::vector<Case> cases = {
      {"one word", "Value:", {}, {{3, 10, "Value:"}}},
      {"one blank joins words", "Delta Time:", {}, {{3, 10, "Delta Time:"}}},
      {"two blanks part them", "X: 01  Value", {}, {{3, 10, "X: 01"}, {3, 17, "Value"}}},
      {"a trailing blank is not text", "FF ", {}, {{3, 10, "FF"}}},
      {"a pixel more is no glyph", "0000", {{99, 31}}, {{3, 10, "00"}, {3, 13, "0"}}},
      {"a lone line is not text", "", {{85, 24}, {85, 25}, {85, 26}}, {}},
      {"last column", std::string(69, ' ') + "0077", {}, {{3, 79, "0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::VideoSnapshot s = testing_support::dark_frame();
    draw_text(s, 3, 10, c.drawn.substr(0, 70));
    for (auto [x, y] : c.extra_pixels) light(s, x, y);
    EXPECT_EQ(host::terminal::frame_text(s), c.found);
  }
}

TEST(TerminalFrameText, TheRestIsLeftForTheDots) {
  pc::VideoSnapshot s = testing_support::dark_frame();
  draw_text(s, 0, 0, "AB");
  for (int x = 0; x < 640; ++x) light(s, x, 4);  // through the text: no longer text
  draw_text(s, 5, 2, "CD");
  light(s, 100, 100);
  std::vector<FrameText> texts = host::terminal::frame_text(s);
  ASSERT_EQ(texts, (std::vector<FrameText>{{5, 2, "CD"}}));
  pc::VideoSnapshot rest = host::terminal::without_text(s, texts);
  pc::VideoSnapshot expected = testing_support::dark_frame();
  draw_text(expected, 0, 0, "AB");
  for (int x = 0; x < 640; ++x) light(expected, x, 4);
  light(expected, 100, 100);
  EXPECT_EQ(rest.memory, expected.memory);
}

// The view of a sine wave with both cursors moved, at each size, as the
// terminal shows it. QUILLMERE_UPDATE_GOLDEN=1 writes the files anew.
class BrailleView : public testing::Test {
 protected:
  static pc::VideoSnapshot view() {
    testing_support::TestMachine m("s<Up><PgUp><PgUp><PgUp><PgUp><PgUp><PgDn><PgDn>");
    for (int i = 0; i < 65536; ++i)
      m.program->state.BUFFER[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(i / 7.0));
    m.run();
    return m.screen();
  }
  static std::filesystem::path golden(int columns, int rows) {
    return std::filesystem::path(__FILE__).parent_path() / "golden" /
           ("braille_view_" + std::to_string(columns) + "x" + std::to_string(rows) + ".txt");
  }
};

constexpr int grey = 248, yellow = 227;

// Where a text stands on a screen of glyphs: its row and column, or -1.
std::pair<int, int> find_text(const std::vector<std::string>& screen, const std::string& text) {
  for (std::size_t row = 0; row < screen.size(); ++row)
    if (std::size_t at = screen[row].find(text); at != std::string::npos) {
      std::string before = screen[row].substr(0, at);
      int column = 0;
      for (unsigned char c : before) column += (c & 0xC0) != 0x80;
      return {static_cast<int>(row), column};
    }
  return {-1, -1};
}

TEST_F(BrailleView, ReadoutsReadAsTextAtEachSize) {
  struct Size {
    int columns, rows;
  };
  const pc::VideoSnapshot frame = view();
  for (Size size : {Size{80, 25}, Size{120, 40}, Size{160, 51}}) {
    SCOPED_TRACE(testing::Message() << size.columns << "x" << size.rows);
    OffscreenTerminal terminal("xterm-256color", size.columns, size.rows);
    terminal.screen->draw(frame, "status");
    std::vector<std::string> screen = terminal.shown_text();
    std::ostringstream shown;
    for (const std::string& row : screen) shown << row << '\n';

    std::filesystem::path file = golden(size.columns, size.rows);
    if (std::getenv("QUILLMERE_UPDATE_GOLDEN") != nullptr) std::ofstream(file) << shown.str();
    std::ifstream stored(file);
    std::stringstream expected;
    expected << stored.rdbuf();
    EXPECT_EQ(shown.str(), expected.str()) << "golden " << file;

    // Cursor X at address 5, O at 2, each with its sample, and the deltas.
    for (const char* readout : {"Cursor X: 0005", "Value: 00BA", "Delta Time:", "0003",
                                "Cursor O: 0002", "Value: 0099", "Delta Voltage: FFDF"}) {
      SCOPED_TRACE(readout);
      auto [row, column] = find_text(screen, readout);
      ASSERT_GE(row, 0) << shown.str();
      EXPECT_EQ(terminal.shown()[row][column].foreground, yellow) << "text stands out";
    }
    // At 80x25 each 8x8 cell is a terminal cell: the rows of the frame's text.
    if (size.rows == 25) {
      EXPECT_EQ(find_text(screen, "Cursor X: 0005"), std::make_pair(1, 0));
      EXPECT_EQ(find_text(screen, "Cursor O: 0002"), std::make_pair(2, 0));
      EXPECT_EQ(find_text(screen, "0000"), std::make_pair(22, 7)) << "Start, bottom left";
    }
    // The trace is dots, in its own colour.
    auto [trace_row, trace_column] = find_text(screen, "\u2800");
    ASSERT_GE(trace_row, 0);
    int dots = 0;
    for (const auto& row : terminal.shown())
      for (const auto& cell : row)
        if (cell.glyph.size() == 3 && cell.glyph != "\u2800" && cell.glyph[0] == '\xe2' &&
            cell.glyph[1] >= '\xa0' && cell.glyph[1] <= '\xa3') {
          ++dots;
          EXPECT_EQ(cell.foreground, grey);
        }
    EXPECT_GT(dots, 100);
  }
}

}  // namespace

namespace {

// In a box smaller than the frame's 80x25 cells the texts are squeezed
// together: each is cut a blank before the next of its row, and of two rows
// that fall on one, the upper stands; none runs into another.
TEST_F(BrailleView, SqueezedReadoutsAreCutBeforeTheNext) {
  const pc::VideoSnapshot frame = view();
  const int rows = 19, columns = 60;
  std::vector<host::terminal::FrameCell> cells =
      host::terminal::readable_frame(frame, rows, columns);
  int labels = 0;
  for (int row = 0; row < rows; ++row) {
    std::string text;
    for (int column = 0; column < columns; ++column) {
      const auto& cell = cells[static_cast<std::size_t>(row) * columns + column];
      text += cell.text ? static_cast<char>(cell.glyph) : '|';
    }
    for (const char* label : {"Value:", "Delta"}) {
      std::size_t at = text.find(label);
      if (at == std::string::npos) continue;
      ++labels;
      EXPECT_EQ(text[at - 1], '|') << text;
    }
  }
  EXPECT_EQ(labels, 2) << "the upper row's Value: and Delta readouts stand";
}

}  // namespace
