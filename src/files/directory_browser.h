#pragma once

#include "core/program.h"

namespace files {

// Menu d: lists the files that match a pattern, five columns of 20, and
// loads or deletes the highlighted one or takes a new pattern.
void DISPLAY(core::Program& p);

// The steps of DISPLAY.
void RE_DRW_DIR(core::Program& p);
// The key loop.
enum class AfterBrowserKey { relist, leave };
AfterBrowserKey INVALID(core::Program& p);
void PRINT(core::Program& p);
void READ_SCREEN(core::Program& p);
void SET_PATH(core::Program& p);
void LOAD_F_NAME(core::Program& p);
void DEL_FILE(core::Program& p);

}  // namespace files
