#include "scope/view_keys.h"

namespace scope {

namespace {
constexpr std::uint16_t scroll_step = 16;

// Zoom and cursors never rest at 0, whichever way they were moved: a wrap
// from 0xFFFF upwards lands on the floor as a step down from 1 does.
void raise(std::uint16_t& value) {
  if (++value == 0) value = 1;
}
void lower(std::uint16_t& value) {
  if (--value == 0) value = 1;
}
}  // namespace

AfterKey apply_view_key(ScopeView& view, std::uint16_t& START_ADDR, pc::Key key) {
  if (key.ch != 0) return AfterKey::leave;
  switch (key.scan) {
    case pc::scan::right:
      START_ADDR += scroll_step;
      break;
    case pc::scan::left:
      START_ADDR -= scroll_step;
      break;
    case pc::scan::up:
      raise(view.TBASE);
      break;
    case pc::scan::down:
      lower(view.TBASE);
      break;
    case pc::scan::pgup:
      raise(view.CURSOR_X);
      break;
    case pc::scan::home:
      lower(view.CURSOR_X);
      break;
    case pc::scan::pgdn:
      raise(view.CURSOR_O);
      break;
    case pc::scan::end:
      lower(view.CURSOR_O);
      break;
    default:
      return AfterKey::leave;
  }
  return AfterKey::redraw;
}

}  // namespace scope
