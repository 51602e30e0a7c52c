#pragma once

#include "pc/key.h"

namespace files {

enum class BrowserKey { leave, move_highlight, change_pattern, delete_file, load, nothing };

// What a key does in the directory browser: extended keys move the
// highlight (GET_SCAN knows which), letters count in either case.
BrowserKey browser_key(pc::Key key);

}  // namespace files
