/*
 * Keeps its own copy of the last counted playback and returns it while the record shows no
 * activity and the heard time is short of the copy's end.
 */
#include "host/app/heard_activity.h"

namespace host {

namespace {
bool counted_playing(const pc::Activity& a) {
  return a.kind == pc::Activity::Kind::playing && a.steps != 0 && a.period != 0;
}
}  // namespace

const pc::Activity& HeardActivity::at(const pc::ActivityRecord& record, pc::Cycles heard_now) {
  if (record.stops() != stops_) {
    stops_ = record.stops();
    last_playing_ = {};
  }
  const pc::Activity& now = record.current();
  if (now.kind != pc::Activity::Kind::none) {
    last_playing_ = counted_playing(now) ? now : pc::Activity{};
    return now;
  }
  // With start 1000 and 100 steps of 50 cycles, the copy is returned up to heard_now 5999.
  if (counted_playing(last_playing_) &&
      heard_now < last_playing_.start + last_playing_.steps * last_playing_.period)
    return last_playing_;
  last_playing_ = {};
  return now;
}

}  // namespace host
