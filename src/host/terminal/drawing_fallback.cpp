/*
 * Draws one picture and, if that throws, stores the reason in the caller's string and tries once
 * more, in braille when pixel graphics were on. The string is replaced at each failure, so
 * messages don't pile up.
 */
#include "host/terminal/drawing_fallback.h"

#include <exception>

namespace host::terminal {

void draw_or_fall_back(Screen& screen, const pc::VideoSnapshot& shown, const std::string& status,
                       std::string& trouble) {
  try {
    screen.draw(shown, status + trouble);
  } catch (const std::exception& e) {
    trouble = std::string("  drawing failed (") + e.what() + ")";
    if (screen.pixel_graphics()) {
      screen.use_braille();
      trouble += ", braille dots instead";
    }
    try {
      screen.draw(shown, status + trouble);
    } catch (const std::exception&) {
      // Nothing more to try: the next picture may fare better.
    }
  }
}

}  // namespace host::terminal
