/*
 * Checks the functions that turn a PC video snapshot into terminal output, mostly through tables
 * of cases walked in a loop. The text tests cover attributes, colours, the cursor and the fitting
 * of the screen into a terminal's size. The graphics tests start from a dark frame, light chosen
 * pixels and pass it through scaling into a bitmap or braille cells. The sixel test then decodes
 * its image and compares it with the bitmap it came from, while the kitty test looks only at the
 * framing. No test leaves state for another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/bitmap.h"
#include "host/terminal/braille.h"
#include "host/terminal/colours.h"
#include "host/terminal/cursor_shape.h"
#include "host/terminal/graphics_replies.h"
#include "host/terminal/layout.h"
#include "host/terminal/pixel_images.h"
#include "support/snapshots.h"

namespace {

using namespace host::terminal;

using testing_support::light;

pc::VideoSnapshot graphics_frame() {
  return testing_support::dark_frame();
}

TEST(TerminalColours, AttributesAtEachDepth) {
  struct Case {
    std::uint8_t attribute;
    ColourDepth depth;
    CellStyle style;
  };
  // The low four bits of the attribute are the foreground, the next three the background, and the
  // top bit sets the fourth field: 0xF1 gives 1 on 7 with that field true. The style keeps PC
  // colour numbers, so 0x4F stays 15 on 4 here; turning them into the terminal's own numbers is
  // checked separately below.
  const std::vector<Case> cases = {
      {0x09, ColourDepth::palette256, {9, 0}},
      {0x4F, ColourDepth::sixteen, {15, 4}},
      {0x84, ColourDepth::palette256, {4, 0, false, true}},
      {0x0C, ColourDepth::eight, {4, 0, true}},  // bright as bold
      {0x02, ColourDepth::eight, {2, 0}},
      {0x4F, ColourDepth::none, {7, 0, true, false, true}},  // a background as reverse
      {0xF1, ColourDepth::direct, {1, 7, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attribute);
    EXPECT_EQ(style_for_attribute(c.attribute, c.depth), c.style);
  }
}

TEST(TerminalColours, CgaColoursOnEachTerminal) {
  // Light blue, light red, green, brown and light grey; the 256-colour
  // entries are the nearest of the fixed cube and grey ramp.
  struct Case {
    int cga, palette256, sixteen, direct;
  };
  // In the sixteen-colour column the PC's blue and red bits trade places: 9 (1001) becomes 12
  // (1100) and 6 (110) becomes 3 (011), while 2, 7 and 0 read the same either way. A cube entry is
  // 16 + 36r + 6g + b, so light blue is 16 + 36 + 6 + 5 = 63.
  const std::vector<Case> cases = {
      {9, 63, 12, 0x5555FF}, {12, 203, 9, 0xFF5555}, {2, 34, 2, 0x00AA00},
      {6, 130, 3, 0xAA5500}, {7, 248, 7, 0xAAAAAA},  {0, 16, 0, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cga);
    EXPECT_EQ(terminal_colour(c.cga, ColourDepth::palette256), c.palette256);
    EXPECT_EQ(terminal_colour(c.cga, ColourDepth::sixteen), c.sixteen);
    EXPECT_EQ(terminal_colour(c.cga, ColourDepth::direct), c.direct);
  }
}

TEST(TerminalCursor, ShapeFollowsScanLinesAndPosition) {
  struct Case {
    std::uint8_t start, end;
    int row, column;
    CursorShape shape;
  };
  // A start line of 0 gives a block and one of 6 or later an underline; the cases settle nothing
  // in between. An end above the start hides the cursor, as does a position past row 24 or column
  // 79.
  const std::vector<Case> cases = {
      {6, 7, 0, 0, CursorShape::underline},  // the BIOS default
      {0, 7, 5, 5, CursorShape::block},
      {0x0D, 0x0D, 24, 79, CursorShape::underline},
      {0x07, 0x09, 3, 10, CursorShape::underline},
      {0x00, 0x0F, 3, 10, CursorShape::block},
      {0x20, 0x07, 3, 10, CursorShape::hidden},  // the disable bit
      {0x07, 0x03, 3, 10, CursorShape::hidden},
      {6, 7, 78, 0, CursorShape::hidden},  // parked off the screen
      {6, 7, 0, 80, CursorShape::hidden},
  };
  for (const Case& c : cases) {
    // The scan lines are bytes, which would stream as characters without the casts.
    SCOPED_TRACE(testing::Message()
                 << int(c.start) << "-" << int(c.end) << " at " << c.row << "," << c.column);
    EXPECT_EQ(cursor_shape(c.start, c.end, c.row, c.column), c.shape);
  }
}

// One row short, the lowest blank row goes, never the cursor's; with none
// blank, the row at the far end from the cursor.
TEST(TerminalLayout, TheRowLeftOutIsABlankOneOrAwayFromTheCursor) {
  struct Case {
    std::vector<int> written;  // rows holding text; the rest are blank
    int cursor_row;
    int left_out;
  };
  std::vector<int> all(25);
  for (int r = 0; r < 25; ++r) all[r] = r;
  // Each element equals its index, so erasing element 22 leaves exactly row 22 blank.
  std::vector<int> but_22 = all;
  but_22.erase(but_22.begin() + 22);
  // With text on rows 0 and 1 the lowest blank row is 24; once the cursor stands there, 23 goes
  // instead, although 24 is blank too.
  const Case cases[] = {
      {but_22, 0, 22}, {{0, 1}, 0, 24}, {{0, 1}, 24, 23}, {all, 3, 24}, {all, 24, 0},
  };
  for (const Case& c : cases) {
    pc::VideoSnapshot s = testing_support::blank_text_screen();
    for (int r : c.written) testing_support::put_text(s, r, 0, "x");
    s.cursor_row = static_cast<std::uint8_t>(c.cursor_row);
    EXPECT_EQ(leave_out_row(s), c.left_out);
  }
}

TEST(TerminalLayout, ScreenLineAndFrameForEachSize) {
  struct Case {
    int rows, columns;
    int text_rows, text_columns, line_row;
    bool too_small;
    int graphics_rows, graphics_columns;
    int braille_rows, braille_columns;  // never smaller than the text screen
  };
  // The graphics box takes 8 columns for every 3 rows, rounded down: 29 rows give 77 columns. At
  // 40x80 that would need 104 columns, so the 80 available set the height, 80 * 3 / 8 = 30. A
  // status line, where there is one, is the last row and is taken off before the box is sized.
  const std::vector<Case> cases = {
      {25, 80, 25, 80, -1, false, 25, 66, 25, 80},    {30, 100, 25, 80, 29, false, 29, 77, 29, 80},
      {51, 160, 25, 80, 50, false, 50, 133, 50, 133}, {20, 60, 19, 60, 19, true, 19, 50, 19, 60},
      {40, 80, 25, 80, 39, false, 30, 80, 30, 80},  // narrow: the width decides
      {40, 120, 25, 80, 39, false, 39, 104, 39, 104}, {25, 79, 24, 79, 24, true, 24, 64, 24, 79},
      {24, 80, 24, 80, -1, false, 24, 64, 24, 80},  // one row short: the PC's 25 in 24
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
    Layout l = layout_for(c.rows, c.columns);
    EXPECT_EQ(l.text_rows, c.text_rows);
    EXPECT_EQ(l.text_columns, c.text_columns);
    EXPECT_EQ(l.line_row, c.line_row);
    EXPECT_EQ(l.too_small, c.too_small);
    EXPECT_EQ(l.graphics_rows, c.graphics_rows);
    EXPECT_EQ(l.graphics_columns, c.graphics_columns);
    EXPECT_EQ(l.braille_rows, c.braille_rows);
    EXPECT_EQ(l.braille_columns, c.braille_columns);
    EXPECT_EQ(l.status_in_title, l.line_row < 0 || l.too_small);
    // Being one row short needs the full 80 columns: 25x79 also shows 24 text rows, but counts as
    // too small.
    EXPECT_EQ(l.one_row_short, c.rows == 24 && c.columns >= 80);
  }
  // The call takes rows first, while the message puts columns first.
  EXPECT_EQ(too_small_notice(20, 60), "Quillmere needs a terminal of 80x25; this one is 60x20");
}

// A one-pixel trace, grid line or cursor must survive any shrinking.
TEST(TerminalGraphics, PoolingKeepsEveryOnePixelLine) {
  struct Size {
    int width, height;
  };
  // At 64x25 a bitmap pixel stands for 10x8 frame pixels, so column 413 must survive in column 41
  // and row 137 in row 17. The last size equals the frame's and must change nothing.
  for (Size size : {Size{132, 100}, Size{266, 200}, Size{64, 25}, Size{640, 200}}) {
    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
    pc::VideoSnapshot horizontal = graphics_frame(), vertical = graphics_frame();
    for (int x = 0; x < pc::frame_width; ++x) light(horizontal, x, 137);
    for (int y = 0; y < pc::frame_height; ++y) light(vertical, 413, y);
    Bitmap h = scale_frame(horizontal, size.width, size.height);
    Bitmap v = scale_frame(vertical, size.width, size.height);
    // One whole row and one whole column lit, nothing else.
    auto full_lines = [](const Bitmap& b, bool rows) {
      int lines = 0, length = rows ? b.width : b.height;
      for (int line = 0; line < (rows ? b.height : b.width); ++line) {
        int n = 0;
        for (int i = 0; i < length; ++i) n += rows ? b.at(i, line) : b.at(line, i);
        lines += n == length;
      }
      return lines;
    };
    EXPECT_EQ(full_lines(h, true), 1);
    EXPECT_EQ(full_lines(v, false), 1);
    // Counting full lines would miss stray pixels in partly lit ones; the totals rule those out.
    EXPECT_EQ(std::count(v.lit.begin(), v.lit.end(), 1), size.height);
    EXPECT_EQ(std::count(h.lit.begin(), h.lit.end(), 1), size.width) << "only that row";
  }
}

TEST(TerminalGraphics, GrowingRepeatsPixels) {
  pc::VideoSnapshot s = graphics_frame();
  light(s, 1, 1);
  // Twice the size each way, so frame pixel (1, 1) covers 2 to 3 in both directions and its
  // neighbours must stay dark.
  Bitmap b = scale_frame(s, 1280, 400);
  EXPECT_TRUE(b.at(2, 2) && b.at(3, 3));
  EXPECT_FALSE(b.at(1, 1) || b.at(4, 2) || b.at(2, 4));
}

TEST(TerminalGraphics, BrailleDotsOfACell) {
  pc::VideoSnapshot s = graphics_frame();
  light(s, 0, 0);      // top left dot of the first cell
  light(s, 639, 199);  // bottom right dot of the last
  // 320x200 dots at 160x50 cells: one dot per two pixels across, one per row.
  std::vector<char32_t> cells = braille_frame(s, 50, 160);
  ASSERT_EQ(cells.size(), 50u * 160u);
  // A cell is U+2800 plus one bit per dot: the top left dot is 0x01 and the bottom right 0x80.
  // Pixel (639, 199) is dot (319, 199), which falls in column 159 of row 49, the last cell.
  EXPECT_EQ(cells.front(), U'\u2801');
  EXPECT_EQ(cells.back(), U'\u2880');
  EXPECT_EQ(std::count(cells.begin(), cells.end(), U'\u2800'), 50 * 160 - 2);
}

// Reads a sixel image back: the pixels painted in colour 1.
Bitmap decode_sixel(const std::string& image, int width, int height) {
  Bitmap b{width, height, std::vector<std::uint8_t>(width * height, 0)};
  std::size_t at = image.find('#', image.find("\"1;1;"));
  // Palette definitions start with '#' as well, and the loop would take their numbers for pixels.
  // The walk therefore begins at the first "#0" after the 100;100;100 entry.
  at = image.find("#0", image.find("100;100;100") + 1);
  int colour = 0, x = 0, top = 0;
  while (at < image.size() && image[at] != '\x1b') {
    char c = image[at];
    int repeat = 1;
    if (c == '#') {
      // Reads a single digit, enough for colours 0 and 1.
      colour = image[at + 1] - '0';
      at += 2;
      continue;
    }
    // Back to the left edge of the same six-row band, so that another colour can be laid over it.
    if (c == '$') {
      x = 0;
      ++at;
      continue;
    }
    if (c == '-') {
      x = 0;
      top += 6;
      ++at;
      continue;
    }
    if (c == '!') {
      // A run such as "!12~" means '~' twelve times. The position is left on the repeated
      // character, so the increment at the loop's end steps past it as for a single one.
      std::size_t end = image.find_first_not_of("0123456789", at + 1);
      repeat = std::stoi(image.substr(at + 1, end - at - 1));
      at = end;
      c = image[at];
    }
    // A character less '?' gives six pixels, lowest bit on top: '@' lights only the top one, '~'
    // all six. As 200 rows are 33 bands and 2 rows over, the height check drops the rest of the
    // last band.
    for (int r = 0; r < repeat; ++r, ++x)
      for (int bit = 0; bit < 6; ++bit)
        if (colour == 1 && ((c - '?') >> bit & 1) && top + bit < height)
          b.lit[(top + bit) * width + x] = 1;
    ++at;
  }
  return b;
}

TEST(TerminalGraphics, SixelImageHoldsTheBitmap) {
  pc::VideoSnapshot s = graphics_frame();
  for (int x = 0; x < 640; ++x) light(s, x, (x * 7) % 200);  // a jagged trace
  for (int y = 0; y < 200; ++y) light(s, 320, y);
  // The same size as the frame, so the bitmap holds its pixels one for one.
  Bitmap b = scale_frame(s, 640, 200);
  std::string image = sixel_image(b);
  EXPECT_TRUE(image.starts_with("\x1bP0;0;0q\"1;1;640;200"));
  EXPECT_TRUE(image.ends_with("\x1b\\"));
  EXPECT_EQ(image.find('\x1b', 1), image.size() - 2) << "nothing else for the terminal to act on";
  EXPECT_EQ(decode_sixel(image, 640, 200).lit, b.lit);
}

TEST(TerminalGraphics, KittyImageIsAPngInChunks) {
  pc::VideoSnapshot s = graphics_frame();
  for (int i = 0; i < 200; ++i) light(s, (i * 97) % 640, i);
  std::string image = kitty_image(scale_frame(s, 640, 200), 66, 25);
  EXPECT_TRUE(image.starts_with(kitty_delete_images));
  // q=2 keeps the terminal from answering, since a reply would arrive among the keys typed; C=1
  // leaves the cursor where it was.
  std::size_t first = image.find("\x1b_Ga=T,f=100,t=d,q=2,C=1,c=66,r=25,");
  ASSERT_NE(first, std::string::npos);
  // Eight base64 characters carry six bytes, the first six of the signature's eight.
  EXPECT_EQ(image.substr(image.find(';', first) + 1, 8), "iVBORw0K") << "a PNG signature";
  EXPECT_TRUE(image.ends_with("\x1b\\"));
  EXPECT_NE(image.rfind("m=0;"), std::string::npos);
}

TEST(TerminalGraphics, RepliesTellWhatTheTerminalDraws) {
  struct Case {
    std::string replies;
    bool answered, sixel, kitty;
    std::string other;
  };
  // The reply ending in 'c' is what makes the terminal count as answered, and a 4 among its
  // numbers means sixel. Kitty graphics need an OK, so an error reply leaves them off. Keys typed
  // meanwhile must come back as other input, not be lost.
  const std::vector<Case> cases = {
      {"\x1b[?62;4;6;22c", true, true, false, ""},
      {"\x1b[?1;2c", true, false, false, ""},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, ""},
      {"\x1b_Gi=31;ENOENT:x\x1b\\\x1b[?62;c", true, false, false, ""},
      {"q\x1b[?64;42c", true, false, false, "q"},  // 42 is not 4
      {"ab", false, false, false, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replies);
    GraphicsReplies r = parse_graphics_replies(c.replies);
    EXPECT_EQ(r.answered, c.answered);
    EXPECT_EQ(r.sixel, c.sixel);
    EXPECT_EQ(r.kitty, c.kitty);
    EXPECT_EQ(r.other_input, c.other);
  }
}

}  // namespace
