#include "scope/scope.h"

#include "scope/drawing_pass.h"
#include "scope/view_keys.h"

namespace scope {

namespace {
// The view's keys, which its screen does not list, beside it.
constexpr const char* view_note =
    "arrows scroll and zoom, PgUp/Home cursor X, PgDn/End cursor O, any other key back";
}  // namespace

void SCOPE(core::Program& p) {
  const pc::ScreenNote note(p.pc.notes, view_note);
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
