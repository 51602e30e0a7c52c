/*
 * Runs the menu as a loop in which each command's Then decides how much is redrawn. START sets the
 * defaults; each round renews the status fields, puts the highlight home and dispatches keys until
 * one asks for a redraw. MAIN repaints only when the last result was full_repaint. The loop has no
 * exit of its own: leaving goes through RET_TO_DOS.
 */
#include "menu/main_menu.h"

#include "console/console.h"
#include "core/status_fields.h"
#include "menu/menu_screen.h"
#include "menu/messages.h"
#include "menu/status_notes.h"

namespace menu {

using namespace console;

namespace {
constexpr std::uint16_t menu_highlight_home = 0x0704;
constexpr std::uint8_t enter = 13;
}  // namespace

void START(Program& p) {
  // The exit hands back to DOS through its terminate service: nothing to arrange.
  p.state.BUFSIZE = 0xFFFF;
  // The value CHNG_CHAN stores for channel 1.
  p.state.AD_CHAN = 3;
  p.state.START_ADDR = 0;
  Then next = Then::full_repaint;
  for (;;) {
    if (next == Then::full_repaint) MAIN(p);
    NON_CLR(p, next == Then::status_refresh);
    next = READ_NXT_KEY(p);
  }
}

void MAIN(Program& p) {
  p.pc.video.set_mode(pc::text_mode);
  set_cursor_shape(p.pc, 0x0F0F);
  CLR_SCRN(p.pc);
  for (const ColourRectangle& r : menu_colours)
    fill(p.pc, r.top, r.left, r.bottom, r.right, r.attribute);
  LOCATE(p.pc, 0x0000);
  print(p.pc, MENU);
}

void NON_CLR(Program& p, bool from_key_loop) {
  p.pc.notes.set_screen(menu_note(p));
  PRINT_SIZE(p);
  GET_FUNCTION(p, from_key_loop);
}

void GET_FUNCTION(Program& p, bool from_key_loop) {
  // After a repaint every cell already has its menu colour, and CURSOR may
  // still hold a position of the directory browser's grid.
  if (from_key_loop) SET_CURSOR(p.pc, p.highlight, plain_attribute);
  p.highlight.CUR_FLAG = menu_mode;
  p.highlight.CURSOR_SIZE = 0;
  p.highlight.CURSOR = menu_highlight_home;
  SET_CURSOR(p.pc, p.highlight, highlight_attribute);
}

Then READ_NXT_KEY(Program& p) {
  for (;;) {
    NO_CUR(p.pc);
    pc::Key key = p.pc.bios.read_key();
    // A key without a character goes to GET_SCAN with the highlight and is never dispatched.
    if (key.ch == 0) {
      GET_SCAN(p.pc, p.highlight, key.scan);
      continue;
    }
    std::uint8_t command = key.ch;
    // Enter takes its command from the screen: with the highlight on a cell showing p, it acts as
    // the p key. The menu's text must therefore show the key's character where the highlight
    // stops.
    if (command == enter) {
      LOCATE(p.pc, p.highlight.CURSOR);
      command = read_cell(p.pc);
    }
    // After an invalid key the reading goes on without a redraw, so the highlight stays where it
    // is.
    if (Then then = dispatch(p, command); then != Then::key_loop) return then;
  }
}

// Clears the menu away, so its row in the dispatch table must ask for a full repaint.
void CHNG_CHAN(Program& p) {
  CLR_SCRN(p.pc);
  LOCATE(p.pc, 0x0000);
  print(p.pc, MSG8);
  for (;;) {
    switch (read_whole_key(p.pc)) {
      case '1':
        p.state.AD_CHAN = 3;
        return;
      case '2':
        p.state.AD_CHAN = 0x63;
        return;
      default:
        BEEP(p.pc);
    }
  }
}

void FUNC_ERR(Program& p) {
  LOCATE(p.pc, 0x1804);
  print(p.pc, ERR1);
  BEEP(p.pc);
}

void RET_TO_DOS(Program& p) {
  CLR_SCRN(p.pc);
  set_cursor_shape(p.pc, 0x0D0D);
  LOCATE(p.pc, 0x0000);
  // Comes last because it does not return: the screen and cursor must be set by then.
  p.pc.dos.terminate(0);
}

}  // namespace menu
