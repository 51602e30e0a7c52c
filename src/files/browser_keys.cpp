/*
 * Maps a key's character to a browser action, leaving the scan code of extended keys to the
 * caller.
 */
#include "files/browser_keys.h"

namespace files {

BrowserKey browser_key(pc::Key key) {
  switch (key.ch) {
    // An extended key arrives with character 0, so only its scan code tells it apart.
    case 0x00:
      return BrowserKey::move_highlight;
    case 0x1B:
    case 'M':
    case 'm':
      return BrowserKey::leave;
    case 'P':
    case 'p':
      return BrowserKey::change_pattern;
    case 'D':
    case 'd':
      return BrowserKey::delete_file;
    case 0x0D:
      return BrowserKey::load;
    default:
      return BrowserKey::nothing;
  }
}

}  // namespace files
