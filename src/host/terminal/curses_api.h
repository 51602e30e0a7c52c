#pragma once

// ncursesw without its function-like macros (move, erase, clear...), which
// would clash with C++ names.
#define NCURSES_NOMACROS
#include <curses.h>

#include <string>

namespace host::terminal {

// A string capability of the current terminal, empty when it has none.
// Its delays ($<50>, $<2*/>) are left out: written as they stand, not
// through tputs, they would show as text.
inline std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  std::string bytes = value;
  for (std::size_t at = bytes.find("$<"); at != std::string::npos; at = bytes.find("$<", at)) {
    std::size_t end = bytes.find_first_not_of("0123456789.*/", at + 2);
    if (end != std::string::npos && bytes[end] == '>')
      bytes.erase(at, end + 1 - at);
    else
      at += 2;
  }
  return bytes;
}

}  // namespace host::terminal
