#pragma once

#include <string>

#include "pc/video_snapshot.h"

namespace host {

// Text mode: the 25 rows as UTF-8, an empty line, the attribute bytes of
// each row in hex, then "cursor ROW COL shape HHHH".
std::string text_screen_dump(const pc::VideoSnapshot& screen);

// Writes the dump of the screen's mode to `path`: the text dump above, or a
// 640x200 PNG with lit pixels white. Throws std::runtime_error on failure.
void write_screen_dump(const pc::VideoSnapshot& screen, const std::string& path);

}  // namespace host
