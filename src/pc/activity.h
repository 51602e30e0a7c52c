#pragma once

#include <cstdint>

#include "pc/cycles.h"

namespace pc {

// What a long loop of the program is doing. The loop announces it once, at
// its start; how far it has got then follows from the cycle clock alone,
// so the loop does nothing per sample for it. The kinds:
//   playing           period: cycles per sample, steps: the window's samples
//                     (a replay announces each pass anew)
//   recording         the same for the samples recorded
//   streaming         period: cycles per block, steps 0 (open-ended)
//   waiting_for_word  period and steps 0: the host shows the converter's
//                     latest reading as the input level
struct Activity {
  enum class Kind : std::uint8_t { none, playing, recording, streaming, waiting_for_word };
  Kind kind = Kind::none;
  Cycles start = 0;         // the cycle the loop began at
  Cycles period = 0;        // cycles per step: a sample, or a block for a stream
  std::uint32_t steps = 0;  // how many steps the loop makes; 0 when open-ended
  // The loop reads keys that change what it sounds: a host keeps the
  // sound's way to the ear short for them.
  bool reads_keys = false;
  bool operator==(const Activity&) const = default;

  // Steps done by `now`, never more than the loop makes.
  std::uint64_t steps_done(Cycles now) const {
    std::uint64_t done = period == 0 || now < start ? 0 : (now - start) / period;
    return steps != 0 && done > steps ? steps : done;
  }
};

// A host that shows an activity's progress. Called on the program's thread
// from the clock tick, about once per emulated millisecond while an activity
// runs: it must return at once, and decides itself how often to show.
class ActivityWatcher {
 public:
  virtual ~ActivityWatcher() = default;
  virtual void progress(const Activity& activity, Cycles now) = 0;
};

// The PC's record of the activity under way, read by its hosts.
class ActivityRecord {
 public:
  const Activity& current() const { return current_; }
  void announce(const Activity& activity) { current_ = activity; }
  void end() { current_ = {}; }
  // A command was stopped (Ctrl-C back to the menu): what it had sounded
  // and not yet been heard is not to be. Counted, for hosts to see.
  void stopped() {
    end();
    ++stops_;
  }
  std::uint32_t stops() const { return stops_; }

  void set_watcher(ActivityWatcher* watcher) { watcher_ = watcher; }
  void tick(Cycles now) {
    if (watcher_ != nullptr && current_.kind != Activity::Kind::none)
      watcher_->progress(current_, now);
  }

 private:
  Activity current_;
  std::uint32_t stops_ = 0;
  ActivityWatcher* watcher_ = nullptr;
};

// An activity announced for the life of a scope, so that it ends however
// the loop ends. One line at the loop's start, after anything it does
// first (a prompt, cli):
//
//   pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::playing,
//                                   p.pc.clock.now(), dump_period(s.RATE), count});
//
// A loop whose pace changes as it runs (a live rate) announces again, from
// the cycle of the change, with the steps still to come. Inside an activity
// already under way (a stream's blocks) a loop announces nothing: the outer
// one goes on being shown.
class [[nodiscard]] AnnouncedActivity {
 public:
  AnnouncedActivity(ActivityRecord& record, const Activity& activity)
      : record_(record), inside_another_(record.current().kind != Activity::Kind::none) {
    if (!inside_another_) record_.announce(activity);
  }
  ~AnnouncedActivity() {
    if (!inside_another_) record_.end();
  }
  AnnouncedActivity(const AnnouncedActivity&) = delete;
  AnnouncedActivity& operator=(const AnnouncedActivity&) = delete;

 private:
  ActivityRecord& record_;
  bool inside_another_;
};

}  // namespace pc
