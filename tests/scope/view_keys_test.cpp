/*
 * Checks how one key press changes the view settings and whether the view is then redrawn or left.
 * Each table row gives the settings before and after; the test loads them into a new ScopeView and
 * a separate start address, applies the key once and compares the result and all four values.
 */
#include <gtest/gtest.h>

#include "scope/view_keys.h"

namespace {

using scope::AfterKey;
using scope::apply_view_key;
using scope::ScopeView;

struct Setting {
  std::uint16_t start, tbase, cursor_x, cursor_o;
  bool operator==(const Setting&) const = default;
};

struct KeyCase {
  const char* name;
  pc::Key key;
  Setting before, after;
  AfterKey then;
};

// A character code of 0 marks an extended key, which is then told apart by its scan code.
constexpr pc::Key extended(std::uint8_t scan) {
  return {0, scan};
}

// The start address moves by 0x10 and wraps freely, so 0xFFF8 becomes 0x0008. TBASE and the
// cursors never reach 0: going up from 0xFFFF lands on 1, and going down stops at 1, which still
// asks for a redraw.
const KeyCase cases[] = {
    {"Right", extended(pc::scan::right), {0xFFF8, 4, 1, 1}, {0x0008, 4, 1, 1}, AfterKey::redraw},
    {"Left", extended(pc::scan::left), {0x0008, 4, 1, 1}, {0xFFF8, 4, 1, 1}, AfterKey::redraw},
    {"Up", extended(pc::scan::up), {0, 4, 1, 1}, {0, 5, 1, 1}, AfterKey::redraw},
    {"Up past FFFF", extended(pc::scan::up), {0, 0xFFFF, 1, 1}, {0, 1, 1, 1}, AfterKey::redraw},
    {"Down", extended(pc::scan::down), {0, 2, 1, 1}, {0, 1, 1, 1}, AfterKey::redraw},
    {"Down at 1", extended(pc::scan::down), {0, 1, 1, 1}, {0, 1, 1, 1}, AfterKey::redraw},
    {"PgUp", extended(pc::scan::pgup), {0, 4, 1, 1}, {0, 4, 2, 1}, AfterKey::redraw},
    {"PgUp past FFFF", extended(pc::scan::pgup), {0, 4, 0xFFFF, 1}, {0, 4, 1, 1}, AfterKey::redraw},
    {"Home", extended(pc::scan::home), {0, 4, 5, 1}, {0, 4, 4, 1}, AfterKey::redraw},
    {"Home at 1", extended(pc::scan::home), {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::redraw},
    {"PgDn", extended(pc::scan::pgdn), {0, 4, 1, 1}, {0, 4, 1, 2}, AfterKey::redraw},
    {"End", extended(pc::scan::end), {0, 4, 1, 3}, {0, 4, 1, 2}, AfterKey::redraw},
    {"End at 1", extended(pc::scan::end), {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::redraw},
    {"F1", extended(pc::scan::f1), {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::leave},
    {"Del", extended(pc::scan::del), {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::leave},
    {"Enter", {0x0D, pc::scan::enter}, {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::leave},
    {"Esc", {0x1B, pc::scan::esc}, {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::leave},
    // An ordinary key leaves even when it carries a view key's scan code.
    {"keypad 8", {'8', pc::scan::up}, {0, 4, 1, 1}, {0, 4, 1, 1}, AfterKey::leave},
};

TEST(ViewKeys, EightExtendedKeysChangeTheViewAndEveryOtherLeaves) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopeView view;
    view.TBASE = c.before.tbase;
    view.CURSOR_X = c.before.cursor_x;
    view.CURSOR_O = c.before.cursor_o;
    std::uint16_t start = c.before.start;
    EXPECT_EQ(apply_view_key(view, start, c.key), c.then);
    // The start address is passed by reference, so it is read back only after the call. The outer
    // parentheses keep the macro from splitting its argument at the commas.
    EXPECT_EQ((Setting{start, view.TBASE, view.CURSOR_X, view.CURSOR_O}), c.after);
  }
}

}  // namespace
