#pragma once

#include <cstdint>

#include "pc/activity.h"

namespace host {

// The activity the status line tells of, at the moment being heard. A
// sound device plays behind the program by what it holds, so a playback
// the program has rendered to its end is still heard, and told, until
// what is heard reaches its end; a stop ends it at once, as the device
// drops what it held.
class HeardActivity {
 public:
  const pc::Activity& at(const pc::ActivityRecord& record, pc::Cycles heard_now);

 private:
  pc::Activity last_playing_;
  std::uint32_t stops_ = 0;
};

}  // namespace host
