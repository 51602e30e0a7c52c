/*
 * Draws video snapshots on an offscreen terminal and searches the bytes sent to it, or the text it
 * then shows, for what must and must not be there. Text screens are checked for correct glyphs,
 * for sending no more than the changes, and for the status line or size notice. Graphics frames
 * are checked as braille dots and as pixel images, including the change from pixels to dots when
 * an encoder throws. Taking the output also empties it, so each check after a draw sees that
 * draw's bytes alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "host/terminal/curses_api.h"
#include "host/terminal/drawing_fallback.h"
#include "host/text/cp437.h"
#include "support/offscreen_terminal.h"
#include "support/snapshots.h"

namespace {

using host::terminal::PixelEncoders;
using host::terminal::PixelGraphics;
using testing_support::glyphs;
using testing_support::OffscreenTerminal;
using testing_support::put_text;

// next_utf8 moves the position past the character it read, which is what ends the loop. An empty
// string counts as valid.
bool valid_utf8(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size())
    if (!host::next_utf8(bytes, at)) return false;
  return true;
}

// The terminal acts only on what ncurses itself sends: CSI and charset
// selection, never a title, a device control string or a bell.
void expect_only_ncurses_controls(const std::string& out) {
  EXPECT_TRUE(valid_utf8(out)) << "a raw C1 byte would be malformed UTF-8";
  EXPECT_EQ(out.find('\a'), std::string::npos);
  // Resumes one byte after each ESC, so none is passed over. Besides CSI and the charset choices,
  // ESC = and ESC > are let through because they switch the keypad mode. The ASSERT leaves only
  // this helper, and the calling test goes on.
  for (std::size_t at = out.find('\x1b'); at != std::string::npos; at = out.find('\x1b', at + 1)) {
    ASSERT_LT(at + 1, out.size());
    EXPECT_NE(std::string("[()>=").find(out[at + 1]), std::string::npos)
        << "ESC " << out[at + 1] << " at byte " << at;
  }
}

TEST(TerminalScreen, EveryByteOfVideoMemoryArrivesAsItsGlyph) {
  OffscreenTerminal terminal("xterm-256color", 80, 25);
  pc::VideoSnapshot s = testing_support::blank_text_screen();
  // Lays the codes out 64 to a row: code 200 goes to row 3, column 8. The runs of 32 looked for
  // below thus lie within one row and reach the output unbroken.
  for (int code = 0; code < 256; ++code)
    s.memory[s.cell_offset(code / 64, code % 64)] = static_cast<std::uint8_t>(code);
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows,
  // and would swallow the 2.
  const std::string attack =
      "\x1b]2;hacked\a\x1b[31m\x1b[?25l\x1bP$q\x9b"
      "2J";
  put_text(s, 10, 0, attack);
  terminal.screen->draw(s, "");
  std::string out = terminal.take_output();
  expect_only_ncurses_controls(out);
  EXPECT_NE(out.find(glyphs(attack)), std::string::npos);
  // Starts at 0x20, so the first 32 codes are not looked for as a run. They are still drawn, and
  // the check on controls above covers them.
  for (int code = 0x20; code < 0x100; code += 0x20) {
    SCOPED_TRACE(code);
    std::string run;
    for (int c = code; c < code + 0x20 && c < 0x100; ++c) run += static_cast<char>(c);
    EXPECT_NE(out.find(glyphs(run)), std::string::npos);
  }
}

TEST(TerminalScreen, OnlyChangedCellsAreSent) {
  OffscreenTerminal terminal("xterm-256color", 80, 25);
  pc::VideoSnapshot s = testing_support::blank_text_screen();
  put_text(s, 1, 0, "The first picture");
  terminal.screen->draw(s, "");
  EXPECT_NE(terminal.take_output().find("The first picture"), std::string::npos);

  terminal.screen->draw(s, "");
  std::string unchanged = terminal.take_output();
  EXPECT_EQ(unchanged.find("first"), std::string::npos);

  put_text(s, 12, 40, "Z");
  terminal.screen->draw(s, "");
  std::string one_cell = terminal.take_output();
  EXPECT_NE(one_cell.find('Z'), std::string::npos);
  // A row has 80 cells, so a limit below 80 bytes leaves no room for sending even one row cell by
  // cell.
  EXPECT_LT(one_cell.size(), 80u) << one_cell;
}

TEST(TerminalScreen, StatusLineWhenLargerNoticeWhenSmaller) {
  pc::VideoSnapshot s = testing_support::blank_text_screen();
  put_text(s, 0, 0, "Top left");
  {
    OffscreenTerminal terminal("xterm-256color", 100, 30);
    terminal.screen->draw(s, "input: silence  output: none");
    std::string out = terminal.take_output();
    EXPECT_NE(out.find("Top left"), std::string::npos);
    EXPECT_NE(out.find("input: silence  output: none"), std::string::npos);
  }
  {
    // Too small for the 80x25 screen: the part that fits is still drawn, and the notice takes the
    // place of the status text.
    OffscreenTerminal terminal("xterm-256color", 60, 20);
    terminal.screen->draw(s, "input: silence  output: none");
    std::string out = terminal.take_output();
    EXPECT_NE(out.find("Top left"), std::string::npos);
    EXPECT_NE(out.find("needs a terminal of 80x25; this one is 60x20"), std::string::npos);
    EXPECT_EQ(out.find("input: silence"), std::string::npos);
  }
}

TEST(TerminalScreen, GraphicsFrameAsBrailleOrPixels) {
  pc::VideoSnapshot s = testing_support::dark_frame();
  // Lit across the full width, so neighbouring cells get the same glyph. A braille cell is four
  // dots tall and 50 = 12 * 4 + 2, hence U+2824, both dots of the third row.
  for (int x = 0; x < pc::frame_width; ++x) testing_support::light(s, x, 100);
  {
    OffscreenTerminal terminal("xterm-256color", 80, 25, PixelGraphics::braille);
    terminal.screen->draw(s, "");
    std::string out = terminal.take_output();
    // Row 100 is dot row 50 of 100: the third dots of cell row 12.
    EXPECT_NE(out.find("\u2824\u2824\u2824"), std::string::npos);
    EXPECT_EQ(out.find("\x1bP"), std::string::npos);
  }
  {
    OffscreenTerminal terminal("xterm-256color", 80, 25, PixelGraphics::sixel);
    terminal.screen->draw(s, "");
    EXPECT_NE(terminal.take_output().find("\x1bP0;0;0q"), std::string::npos);
    // Draws the same snapshot again: the image must not be sent twice.
    terminal.screen->draw(s, "");
    EXPECT_EQ(terminal.take_output().find("\x1bP"), std::string::npos) << "an unchanged frame";
  }
}

// The session writes some capabilities itself, not through curses: their
// delays (a VT100's clear and sgr0 have them) would reach the screen as text.
TEST(TerminalScreen, CapabilitiesWrittenAsTheyStandHoldNoDelays) {
  // Not used by name below, but needed: making it selects the terminal description that
  // capability() reads.
  OffscreenTerminal terminal("vt100", 80, 25);
  EXPECT_EQ(host::terminal::capability("clear"), "\x1b[H\x1b[J");
  EXPECT_EQ(host::terminal::capability("sgr0"), "\x1b[m\x0f");
  EXPECT_EQ(host::terminal::capability("rmkx"), "\x1b[?1l\x1b>");
}

// An encoder that throws (libpng failing, memory running out) must not end
// the terminal thread: the graph goes on as braille dots, and the status
// line says why, from then on.
TEST(TerminalScreen, APixelEncoderThatThrowsGivesWayToBrailleDotsAndTheStatusLineSaysSo) {
  pc::VideoSnapshot s = testing_support::dark_frame();
  for (int x = 0; x < pc::frame_width; ++x) testing_support::light(s, x, 100);
  for (PixelGraphics graphics : {PixelGraphics::sixel, PixelGraphics::kitty}) {
    SCOPED_TRACE(graphics == PixelGraphics::sixel ? "sixel" : "kitty");
    int encoded = 0;
    // Counts the call and hands back the exception for the encoder to throw. Both encoders share
    // it, so the count holds whichever one the graphics mode uses.
    auto fail = [&] {
      ++encoded;
      return std::runtime_error("libpng ran out of memory");
    };
    // The return types are spelled out because a lambda that only throws would otherwise be
    // deduced to return void.
    PixelEncoders failing{
        [&](const host::terminal::Bitmap&) -> std::string { throw fail(); },
        [&](const host::terminal::Bitmap&, int, int) -> std::string { throw fail(); }};
    OffscreenTerminal terminal("xterm-256color", 100, 30, graphics, nullptr, failing);
    std::string trouble;
    // One call does it all: the encoder throws, the same picture is drawn as dots, and the reason
    // is stored in trouble. The caller keeps that string and passes it in again with the next
    // picture.
    host::terminal::draw_or_fall_back(*terminal.screen, s, "input: silence", trouble);
    EXPECT_EQ(encoded, 1);
    EXPECT_FALSE(terminal.screen->pixel_graphics());
    const std::string told = "  drawing failed (libpng ran out of memory), braille dots instead";
    EXPECT_EQ(trouble, told);
    std::string out = terminal.take_output();
    EXPECT_NE(out.find("\u2824\u2824\u2824"), std::string::npos) << "row 100 as dots";
    EXPECT_EQ(out.find("\x1bP"), std::string::npos) << "no sixel begun";
    EXPECT_EQ(out.find("a=T"), std::string::npos) << "no kitty image begun";
    // Index 29 is the last of the 30 rows. A find result of 0 means the line begins with this
    // text; what follows it is not checked.
    EXPECT_EQ(terminal.shown_text()[29].find("input: silence" + told), 0u);
    // The next picture is dots at once, and the status line still tells.
    testing_support::light(s, 0, 0);
    host::terminal::draw_or_fall_back(*terminal.screen, s, "input: silence", trouble);
    // Still 1, though the frame has changed: after one failure the encoder is not tried again.
    EXPECT_EQ(encoded, 1);
    EXPECT_EQ(terminal.shown_text()[29].find("input: silence" + told), 0u);
  }
}

}  // namespace
