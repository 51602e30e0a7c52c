#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/program.h"

namespace menu {

// Where the main loop goes on after a command: the commands that only
// change the shared state refresh the status fields; `leave` never returns.
enum class Then { full_repaint, status_refresh, key_loop, leave };

// One row of the main menu's dispatch: the key that runs it (letters in
// either case), the routine (given the key, for the rules shared by several
// keys), and where the main loop goes on.
struct Command {
  std::uint8_t key;
  void (*routine)(core::Program& p, std::uint8_t key);
  Then then;
};

std::span<const Command> commands();

// Runs the command of a main-menu key, or reports an invalid key, and says
// where the main loop goes on.
Then dispatch(core::Program& p, std::uint8_t key);

}  // namespace menu
