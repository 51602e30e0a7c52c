/*
 * Builds the note from the shared state as it stands, so a changed setting needs a new call.
 */
#include "menu/status_notes.h"

#include "core/note_text.h"
#include "sampling/sample_periods.h"

namespace menu {

std::string menu_note(const core::Program& p) {
  const core::SharedState& s = p.state;
  const double hz = p.pc.clock.hz();
  std::string direction = s.direction == core::Direction::forward ? "forward" : "reverse";
  // AD_CHAN holds a code: 3 shows as 1, 0x63 as 2, and another value in hex.
  std::string channel = s.AD_CHAN == 0x63 ? "2" : s.AD_CHAN == 3 ? "1" : core::hex_word(s.AD_CHAN);
  return "p " + core::rate_text(hz, sampling::dump_period(s.RATE)) + ", i " +
         core::rate_text(hz, sampling::fast_dump_period) + ", " + direction + ", channel " +
         channel;
}

}  // namespace menu
