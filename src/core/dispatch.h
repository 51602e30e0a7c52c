#pragma once

#include <cstdint>

#include "core/main_menu.h"

namespace core {

// Runs the command of a main-menu key and says where the main loop goes on.
Then dispatch(Program& p, std::uint8_t key);

}  // namespace core
