#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/key.h"

namespace host::terminal {

// What a stretch of terminal input means to the PC.
struct InputEvent {
  enum class Kind { key, break_request };
  Kind kind = Kind::key;
  pc::Key key{};
  bool operator==(const InputEvent&) const = default;
};

struct ParsedInput {
  std::vector<InputEvent> events;
  std::size_t consumed = 0;  // bytes used; the rest is an unfinished sequence
};

// A byte sequence the terminal's description names for a key, taught to
// the parser on top of the sequences every common terminal sends.
struct KeySequence {
  std::string bytes;
  pc::Key key;
};

// Turns terminal bytes into PC keys of the US layout. `quiet` says no more
// bytes followed within the escape timeout, so a lone ESC is the Esc key and
// an unfinished sequence is dropped; otherwise an unfinished tail is left
// unconsumed. Control sequences the PC has no key for vanish whole.
ParsedInput parse_terminal_input(std::string_view bytes, bool quiet,
                                 const std::vector<KeySequence>& taught = {});

}  // namespace host::terminal
