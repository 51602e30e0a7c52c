/*
 * Translates characters and key names into PC keys, each a character code paired with a scan code.
 * Printable ASCII is looked up in a table, and the control characters that have a key of their own
 * go through key_for_name, so both entry points yield the same key for them. Both return nullopt
 * for what they cannot map.
 */
#include "host/keys/us_keyboard.h"

#include <array>
#include <cctype>
#include <utility>

#include "host/text/cp437.h"

namespace host {

namespace {
// Scan codes of the printable ASCII characters 0x20-0x7E, shifted or not.
constexpr std::array<std::uint8_t, 95> ascii_scan_codes{{
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
}};

struct NamedKey {
  std::string_view name;
  pc::Key key;
};

// Names match exactly, case included. A character code of 0 marks a key that types no character,
// known by its scan code alone. "lt" exists because a script reads '<' as the start of a name.
constexpr std::array<NamedKey, 19> named_keys{{
    {"Enter", {13, pc::scan::enter}},
    {"Esc", {27, pc::scan::esc}},
    {"Backspace", {8, pc::scan::backspace}},
    {"Tab", {9, pc::scan::tab}},
    {"Up", {0, pc::scan::up}},
    {"Down", {0, pc::scan::down}},
    {"Left", {0, pc::scan::left}},
    {"Right", {0, pc::scan::right}},
    {"Home", {0, pc::scan::home}},
    {"End", {0, pc::scan::end}},
    {"PgUp", {0, pc::scan::pgup}},
    {"PgDn", {0, pc::scan::pgdn}},
    {"Ins", {0, pc::scan::ins}},
    {"Del", {0, pc::scan::del}},
    {"KP+", {'+', pc::scan::keypad_plus}},
    {"KP-", {'-', pc::scan::keypad_minus}},
    {"KP*", {'*', pc::scan::keypad_star}},
    {"KPEnter", {13, pc::scan::keypad_enter}},
    {"lt", {'<', pc::scan::less_than}},
}};
}  // namespace

std::uint8_t letter_scan_code(char letter) {
  // The table begins at the blank, hence the offset: 'A' becomes 'a', 0x61 - 0x20 = 65, which
  // holds 0x1E. The argument must be a letter, or at least lie within the table's range.
  return ascii_scan_codes[std::tolower(static_cast<unsigned char>(letter)) - 0x20];
}

std::optional<pc::Key> key_for_character(char32_t c) {
  // 0x7F is left out because the table ends at 0x7E; the switch below takes it.
  if (c >= 0x20 && c < 0x7F)
    return pc::Key{static_cast<std::uint8_t>(c), ascii_scan_codes[c - 0x20]};
  // Must come before the Ctrl range below: 8, 9, 10 and 13 also lie within 1 to 26 and would
  // otherwise become Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M.
  switch (c) {
    case '\r':
    case '\n':
      return key_for_name("Enter");
    case 0x1B:
      return key_for_name("Esc");
    case 0x08:
    case 0x7F:
      return key_for_name("Backspace");
    case '\t':
      return key_for_name("Tab");
    default:
      break;
  }
  // Control codes count from Ctrl-A as 1, so 3 gives the scan code of `c`, 0x2E.
  if (c >= 1 && c <= 26)
    return pc::Key{static_cast<std::uint8_t>(c), letter_scan_code(static_cast<char>('a' + c - 1))};
  // Other CP437 characters carry scan code 0, as no single key on this layout types them.
  if (std::optional<std::uint8_t> code = unicode_to_cp437(c)) return pc::Key{*code, 0};
  return std::nullopt;
}

std::optional<pc::Key> key_for_name(std::string_view name) {
  for (const NamedKey& k : named_keys)
    if (k.name == name) return k.key;
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
    int n = name.size() == 2 ? name[1] - '0' : (name[1] - '0') * 10 + (name[2] - '0');
    // "F10" gives n = 10 and so f1 + 9; "F11" is out of range and ends as nullopt.
    if (n >= 1 && n <= 10) return pc::Key{0, static_cast<std::uint8_t>(pc::scan::f1 + n - 1)};
  }
  // Yields the single letter after the prefix in upper case, so "Ctrl-c" and "Ctrl-C" are the same
  // key.
  auto letter_after = [&](std::string_view prefix) -> std::optional<char> {
    if (name.size() == prefix.size() + 1 && name.starts_with(prefix) &&
        std::isalpha(static_cast<unsigned char>(name.back())))
      return static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
    return std::nullopt;
  };
  if (std::optional<char> letter = letter_after("Ctrl-"))
    return pc::Key{static_cast<std::uint8_t>(*letter - 'A' + 1), letter_scan_code(*letter)};
  if (std::optional<char> letter = letter_after("Alt-"))
    return pc::Key{0, letter_scan_code(*letter)};
  return std::nullopt;
}

}  // namespace host
