/*
 * Maps a menu key to its command and tells the caller how much to redraw. Letters match in either
 * case, commands work on the shared Program, and the direction and window keys change its state
 * and ask only for a status refresh.
 */
#include "core/dispatch.h"

#include "sampling/playback.h"
#include "sampling/recording.h"
#include "sampling/shifts.h"
#include "scope/scope.h"

namespace core {

namespace {
std::uint8_t lower_case(std::uint8_t key) {
  return (key >= 'A' && key <= 'Z') ? static_cast<std::uint8_t>(key - 'A' + 'a') : key;
}
}  // namespace

Then dispatch(Program& p, std::uint8_t key) {
  SharedState& s = p.state;
  switch (lower_case(key)) {
    case 'c':
      CHNG_CHAN(p);
      return Then::full_repaint;
    case 's':
      scope::SCOPE(p);
      return Then::full_repaint;
    case 'p':
      sampling::DUMP(p);
      return Then::full_repaint;
    case 'r':
      sampling::READ(p);
      return Then::full_repaint;
    case 'h':
      sampling::HIGH_SPEED(p);
      return Then::full_repaint;
    case 'i':
      sampling::FAST_DUMP(p);
      return Then::full_repaint;
    // These letters run no command here; listing them keeps them from reaching adjust_window and
    // FUNC_ERR.
    case 'g':
    case 'k':
    case 'j':
    case 'd':
    case 'l':
    case 'm':
    case 't':
    case 'a':
    case 'z':
      return Then::full_repaint;
    case 'q':
    case 'x':
      RET_TO_DOS(p);
    case '1':
      s.direction = Direction::forward;
      return Then::status_refresh;
    case '2':
      s.direction = Direction::reverse;
      return Then::status_refresh;
    case 'y':
      reset_window(s);
      return Then::status_refresh;
    case '5':
      sampling::R_SHIFT(p);
      return Then::status_refresh;
    case '6':
      sampling::L_SHIFT(p);
      return Then::status_refresh;
    default:
      // The key is passed as typed, not lower-cased. Only a key that adjust_window also declines
      // is reported as an error, and then nothing is redrawn through a repaint or refresh result.
      if (adjust_window(s, key)) return Then::status_refresh;
      FUNC_ERR(p);
      return Then::key_loop;
  }
}

}  // namespace core
