#include "scope/scope.h"

#include "scope/drawing_pass.h"
#include "scope/view_keys.h"

namespace scope {

void SCOPE(core::Program& p) {
  ScopeView& view = p.scope;
  view.TBASE = 4;
  view.CURSOR_X = 1;
  view.CURSOR_O = 1;
  do {
    // A pass cut short leaves its key waiting, and that key is read next
    // whether the pass was complete or not.
    [[maybe_unused]] bool complete = draw_pass(p);
  } while (apply_view_key(view, p.state.START_ADDR, p.pc.bios.read_key()) == AfterKey::redraw);
  p.pc.video.set_mode(pc::text_mode);
}

}  // namespace scope
