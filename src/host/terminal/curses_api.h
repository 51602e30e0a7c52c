#pragma once

// ncursesw without its function-like macros (move, erase, clear...), which
// would clash with C++ names.
#define NCURSES_NOMACROS
#include <curses.h>

#include <string>

namespace host::terminal {

// A string capability of the current terminal, empty when it has none.
inline std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

}  // namespace host::terminal
