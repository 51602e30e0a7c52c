#pragma once

#include <string>

#include "host/terminal/screen.h"
#include "pc/video_snapshot.h"

namespace host::terminal {

// Draws `shown` on the terminal thread, where an exception would end the
// process: pixel pictures that fail give way to braille dots. What went
// wrong is kept in `trouble` and told after the status from then on.
void draw_or_fall_back(Screen& screen, const pc::VideoSnapshot& shown, const std::string& status,
                       std::string& trouble);

}  // namespace host::terminal
