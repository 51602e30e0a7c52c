/*
 * Runs single keystrokes, each a character paired with a scan code, through browser_key and
 * compares the action it picks; neither screen nor disk takes part.
 */
#include <gtest/gtest.h>

#include "files/browser_keys.h"

namespace {

using files::browser_key;
using files::BrowserKey;

TEST(BrowserKeys, EachKeyAndWhatItDoes) {
  struct Case {
    pc::Key key;
    BrowserKey does;
  };
  // Letters count in either case, but the highlight keys need character 0: the scan code of Down
  // moves with character 0 and does nothing with '2'.
  const Case cases[] = {
      {{0x1B, pc::scan::esc}, BrowserKey::leave},
      {{'M', 0x32}, BrowserKey::leave},
      {{'m', 0x32}, BrowserKey::leave},
      {{'P', 0x19}, BrowserKey::change_pattern},
      {{'p', 0x19}, BrowserKey::change_pattern},
      {{'D', 0x20}, BrowserKey::delete_file},
      {{'d', 0x20}, BrowserKey::delete_file},
      {{0x0D, pc::scan::enter}, BrowserKey::load},
      {{0, pc::scan::down}, BrowserKey::move_highlight},
      {{0, pc::scan::f1}, BrowserKey::move_highlight},  // GET_SCAN leaves it be
      {{'2', pc::scan::down}, BrowserKey::nothing},     // keypad 2 is a character
      {{'x', 0x2D}, BrowserKey::nothing},
      {{0x0A, 0x24}, BrowserKey::nothing},  // Ctrl-J: a line feed, not Enter
      {{' ', 0x39}, BrowserKey::nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(browser_key(c.key), c.does) << "character " << int(c.key.ch);
}

}  // namespace
