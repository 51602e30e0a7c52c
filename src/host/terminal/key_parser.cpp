/*
 * Turns terminal bytes into PC key events one step at a time. parse_terminal_input cuts a Step off
 * the front of the input: escape_sequence takes what begins with ESC, plain_key the rest, and each
 * returns the bytes used with an event if there is one. A length of 0 stops the loop, so the tail
 * stays for a call with more bytes or with quiet set. A nonzero length without an event drops
 * bytes that give no key. Nothing is remembered between calls; the caller has to keep the
 * unconsumed tail.
 */
#include "host/terminal/key_parser.h"

#include <array>
#include <optional>

#include "host/keys/us_keyboard.h"
#include "host/text/cp437.h"

namespace host::terminal {

namespace {
constexpr char esc = 0x1B;
constexpr char ctrl_c = 0x03;

// A step of the parser: what the bytes at the front mean and how many
// they are; `length` 0 means the front is an unfinished sequence.
struct Step {
  std::optional<InputEvent> event;
  std::size_t length = 0;
};

InputEvent key_event(pc::Key key) {
  return {InputEvent::Kind::key, key};
}
Step key_step(pc::Key key, std::size_t length) {
  return {key_event(key), length};
}
Step nothing(std::size_t length) {
  return {std::nullopt, length};
}
constexpr Step unfinished{};

// Character 0 with a scan code is how the BIOS reports keys that have no ASCII value.
pc::Key extended(std::uint8_t scan) {
  return {0, scan};
}

// Modifier bits of xterm's "1;m" parameter, m - 1.
constexpr int shift_bit = 1, alt_bit = 2, ctrl_bit = 4;

std::optional<pc::Key> function_key(int n, int modifiers) {
  if (n < 1 || n > 10) return std::nullopt;  // F11 and F12 are not on this keyboard
  // Each modifier has its own run of ten codes, and Alt wins over Ctrl, Ctrl over Shift. Shift-F3
  // gives 0x54 + 3 - 1 = 0x56.
  std::uint8_t base = (modifiers & alt_bit)     ? 0x68
                      : (modifiers & ctrl_bit)  ? 0x5E
                      : (modifiers & shift_bit) ? 0x54
                                                : pc::scan::f1;
  return extended(static_cast<std::uint8_t>(base + n - 1));
}

// The cursor block, with the Ctrl combinations the BIOS gives codes for.
std::optional<pc::Key> cursor_key(char final, int modifiers) {
  bool ctrl = (modifiers & ctrl_bit) != 0;
  switch (final) {
    case 'A':
      return extended(pc::scan::up);
    case 'B':
      return extended(pc::scan::down);
    case 'C':
      return extended(ctrl ? 0x74 : pc::scan::right);
    case 'D':
      return extended(ctrl ? 0x73 : pc::scan::left);
    case 'H':
      return extended(ctrl ? 0x77 : pc::scan::home);
    case 'F':
      return extended(ctrl ? 0x75 : pc::scan::end);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final - 'P' + 1, modifiers);
    default:
      return std::nullopt;
  }
}

// "ESC [ n ~" keys of the VT220 editing block and function row.
std::optional<pc::Key> tilde_key(int n, int modifiers) {
  bool ctrl = (modifiers & ctrl_bit) != 0;
  switch (n) {
    case 1:
    case 7:
      return cursor_key('H', modifiers);
    case 4:
    case 8:
      return cursor_key('F', modifiers);
    case 2:
      return extended(pc::scan::ins);
    case 3:
      return extended(pc::scan::del);
    case 5:
      return extended(ctrl ? 0x84 : pc::scan::pgup);
    case 6:
      return extended(ctrl ? 0x76 : pc::scan::pgdn);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(n - 10, modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // The numbering skips 16, so F6 is 17 and the offset grows by one: 17 - 11 = 6.
      return function_key(n - 11, modifiers);
    default:
      return std::nullopt;
  }
}

// The keypad in application mode (ESC O x), as the keypad's own keys.
std::optional<pc::Key> keypad_key(char c) {
  // Scan codes of the keypad digits 0 to 9, indexed by digit: 'p' is 0 with 0x52, 'y' is 9 with
  // 0x49.
  static constexpr std::array<std::uint8_t, 10> digit_scan{0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                           0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (c >= 'p' && c <= 'y')
    return pc::Key{static_cast<std::uint8_t>('0' + c - 'p'), digit_scan[c - 'p']};
  switch (c) {
    case 'k':
      return key_for_name("KP+");
    case 'm':
      return key_for_name("KP-");
    case 'j':
      return key_for_name("KP*");
    case 'M':
      return key_for_name("KPEnter");
    case 'n':
      return pc::Key{'.', pc::scan::del};
    case 'o':
      return key_for_character('/');
    case 'X':
      return key_for_character('=');
    default:
      return cursor_key(c, 0);
  }
}

// ESC [ parameters intermediates final.
Step control_sequence(std::string_view s, bool quiet) {
  std::size_t at = 2;
  if (at < s.size() && s[at] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
    if (at + 1 >= s.size()) return quiet ? nothing(s.size()) : unfinished;
    char c = s[at + 1];
    if (c >= 'A' && c <= 'E') return key_step(*function_key(c - 'A' + 1, 0), at + 2);
    return nothing(at + 2);
  }
  std::array<int, 2> params{0, 0};
  std::size_t count = 0;
  bool private_marker = false;
  for (; at < s.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(s[at]);
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      // Parameters past the second are counted but not stored, which keeps the index inside the
      // array. The cap at 9999 keeps a long run of digits from overflowing the int.
      if (count <= params.size())
        params[count - 1] = std::min(params[count - 1] * 10 + (c - '0'), 9999);
    } else if (c == ';') {
      count = std::max<std::size_t>(count, 1) + 1;
    } else if (c >= 0x3C && c <= 0x3F) {
      private_marker = true;
    } else if (c >= 0x20 && c <= 0x2F) {
      private_marker = true;  // intermediates: nothing a key sends
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      // The offending byte is not consumed, so the main loop reads it afresh: an ESC in the middle
      // of a sequence starts a new one. At least the two opening bytes are used up, so the loop
      // moves on.
      return nothing(at);  // a broken sequence: drop what came before
    }
  }
  if (at >= s.size()) return quiet ? nothing(s.size()) : unfinished;
  char final = s[at];
  // A missing or zero parameter means no modifiers. For ESC [ 1 ; 5 C the second parameter 5 gives
  // 4, the Ctrl bit, and cursor_key returns 0x74 for Ctrl-Right.
  int modifiers = params[1] > 1 ? params[1] - 1 : 0;
  std::optional<pc::Key> key;
  if (!private_marker) {
    if (final == '~')
      key = tilde_key(params[0], modifiers);
    else if (final == 'Z')
      key = extended(pc::scan::tab);  // Shift-Tab
    else if (params[0] <= 1)          // a cursor report carries a row here
      key = cursor_key(final, modifiers);
  }
  return key ? key_step(*key, at + 1) : nothing(at + 1);
}

// Takes codes below 0x20 and 0x7F. Ctrl-C and ESC are handled before this is called. The lookups
// are dereferenced unchecked, so each control code left to the default case must have a key in the
// keyboard table.
pc::Key control_key(unsigned char c) {
  switch (c) {
    case 0x00:
      return extended(0x03);  // Ctrl-@
    case 0x08:
    case 0x7F:
      return *key_for_name("Backspace");
    case 0x0A:
      return *key_for_name("Ctrl-J");
    case 0x1C:
      return {0x1C, 0x2B};
    case 0x1D:
      return {0x1D, 0x1B};
    case 0x1E:
      return {0x1E, 0x07};
    case 0x1F:
      return {0x1F, 0x0C};
    default:
      return *key_for_character(c);
  }
}

// One key typed without ESC in front.
Step plain_key(std::string_view s, bool quiet) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ctrl_c) return {InputEvent{InputEvent::Kind::break_request, {}}, 1};
  if (c < 0x20 || c == 0x7F) return key_step(control_key(c), 1);
  std::size_t length = utf8_length(c);
  // A byte that can't begin a UTF-8 character is dropped alone, so that reading picks up again at
  // the next byte. The same goes for a lead byte whose followers are wrong.
  if (length == 0) return nothing(1);
  if (length > s.size()) return quiet ? nothing(s.size()) : unfinished;
  std::size_t at = 0;
  std::optional<char32_t> character = next_utf8(s.substr(0, length), at);
  if (!character) return nothing(1);
  std::optional<pc::Key> key = key_for_character(*character);
  // A valid character without a key is consumed whole; dropping just one byte would leave its tail
  // to be read as broken input.
  return key ? key_step(*key, length) : nothing(length);
}

// Alt held with a key: letters and the top row have codes of their own.
pc::Key with_alt(pc::Key key) {
  std::uint8_t ch = key.ch;
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) return extended(key.scan);
  // Alt-3 gives 0x78 + 2 = 0x7A. Keys with no Alt code here fall through to the end and come back
  // unchanged.
  if (ch >= '1' && ch <= '9') return extended(static_cast<std::uint8_t>(0x78 + ch - '1'));
  if (ch == '0') return extended(0x81);
  if (ch == '-') return extended(0x82);
  if (ch == '=') return extended(0x83);
  return key;
}

// nullopt when no taught sequence begins the input.
std::optional<Step> taught_sequence(std::string_view s, bool quiet,
                                    const std::vector<KeySequence>& taught) {
  const KeySequence* best = nullptr;
  bool longer_possible = false;
  for (const KeySequence& k : taught) {
    // An empty sequence would match any input and give a step of length 0, which the main loop
    // takes for unfinished input.
    if (k.bytes.empty()) continue;
    if (s.starts_with(k.bytes)) {
      if (best == nullptr || k.bytes.size() > best->bytes.size()) best = &k;
    } else if (k.bytes.starts_with(s)) {
      longer_possible = true;
    }
  }
  // The longest match wins, but only once no longer one can still arrive. With ESC [ A and ESC [ A
  // B both taught, the input ESC [ A waits for more bytes, and quiet settles it as the shorter.
  if (longer_possible && !quiet) return unfinished;
  if (best != nullptr) return key_step(best->key, best->bytes.size());
  return std::nullopt;
}

Step escape_sequence(std::string_view s, bool quiet, const std::vector<KeySequence>& taught) {
  // Taught sequences are tried first, so they override the built-in meanings of the same bytes.
  if (std::optional<Step> t = taught_sequence(s, quiet, taught)) return *t;
  if (s.size() == 1) return quiet ? key_step(*key_for_name("Esc"), 1) : unfinished;
  if (s[1] == '[') return control_sequence(s, quiet);
  if (s[1] == 'O') {
    // ESC O may be the start of a keypad sequence or Alt with a capital O; only the timeout tells
    // them apart.
    if (s.size() == 2) return quiet ? key_step(with_alt(*key_for_character('O')), 2) : unfinished;
    std::optional<pc::Key> key = keypad_key(s[2]);
    return key ? key_step(*key, 3) : nothing(3);
  }
  // Only the first ESC is used up as the Esc key; the second may begin a sequence of its own and
  // is parsed in the next step.
  if (s[1] == esc) return key_step(*key_for_name("Esc"), 1);
  Step inner = plain_key(s.substr(1), quiet);
  if (inner.length == 0) return unfinished;
  // A break request has no key to change, so ESC followed by Ctrl-C still asks for a break.
  if (inner.event && inner.event->kind == InputEvent::Kind::key)
    inner.event->key = with_alt(inner.event->key);
  // Counts the ESC in front, which plain_key was not given.
  ++inner.length;
  return inner;
}
}  // namespace

ParsedInput parse_terminal_input(std::string_view bytes, bool quiet,
                                 const std::vector<KeySequence>& taught) {
  ParsedInput result;
  while (result.consumed < bytes.size()) {
    std::string_view rest = bytes.substr(result.consumed);
    Step step = rest[0] == esc ? escape_sequence(rest, quiet, taught) : plain_key(rest, quiet);
    // With quiet set no step comes back unfinished, so all the input is consumed.
    if (step.length == 0) break;
    if (step.event) result.events.push_back(*step.event);
    result.consumed += step.length;
  }
  return result;
}

}  // namespace host::terminal
