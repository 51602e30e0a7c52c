#pragma once

#include "core/program.h"

namespace scope {

// The time-domain view of the segment window: draws it, then follows the
// view keys with a new picture each, until any other key; returns in text
// mode. Only START_ADDR, moved by scrolling, outlasts it.
void SCOPE(core::Program& p);

}  // namespace scope
