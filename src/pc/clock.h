#pragma once

#include <atomic>
#include <functional>

#include "pc/cycles.h"
#include "pc/machine_stop.h"
#include "pc/wall_clock.h"

namespace pc {

enum class Speed { realtime, max };

// The emulated CPU's cycle counter. Busy-waits advance it instead of
// spinning; in realtime speed it is paced against the wall clock.
class Clock {
 public:
  // `breaks`, when given, is where a host asks for a break, which stops the
  // program at the next clock check. Realtime follows `wall` (the
  // computer's clock when none is given). `stops`, when given, is where a
  // host asks to stop the command that runs (CommandStop); when none runs
  // it is a break.
  Clock(double hz, Speed speed, const BreakRequest* breaks = nullptr, WallClock* wall = nullptr,
        BreakRequest* stops = nullptr);

  Cycles now() const { return now_; }
  double hz() const { return hz_; }
  Speed speed() const { return speed_; }
  double seconds(Cycles c) const { return static_cast<double>(c) / hz_; }
  Cycles cycles_at(double seconds) const { return static_cast<Cycles>(seconds * hz_); }

  void advance(Cycles n) {
    now_ += n;
    if (now_ >= next_check_) check();
  }

  // The program blocked until `t` (a key script's next key): the real PC
  // would have spent those cycles waiting.
  void run_on_to(Cycles t);
  // The program blocked for real time: move the counter up to the wall clock.
  void catch_up_with_wall();

  // Throws what a host has asked for: MachineStop for a break, CommandStop
  // for a stop while a command may be stopped. Never while the stack
  // unwinds already, since a destructor may reach a clock check.
  void check_breaks();
  // Whether a stop request now ends the running command or the program.
  void set_command_stoppable(bool stoppable) { command_stoppable_ = stoppable; }
  // Takes a stop request not yet acted on: true when there was one.
  bool take_stop_request() { return stops_ != nullptr && stops_->take(); }

  void set_time_limit(Cycles limit);
  // Called about once per millisecond of emulated time (screen refresh).
  void set_tick(std::function<void()> tick) { tick_ = std::move(tick); }
  // The program is about to block for real time (a wait for a key, or a
  // timed one): the hosts render what it did up to now (a sound output
  // queues its last frames), so that they do not hold it meanwhile, and
  // realtime pacing begins if it waited for this (pace_from_first_block).
  void before_blocking();
  // Realtime pacing begins only when the program first blocks: its start,
  // up to its first screen, runs at once, and emulated time keeps its
  // place from there. For a run a person watches start.
  void pace_from_first_block() { pacing_ = false; }
  // True while a sound device plays the card's output or is read for its
  // input: its pace then sets realtime's (the tick, or the read, waits for
  // it) instead of the wall clock.
  // `stalled`: true once the device has taken nothing for so long that the
  // wall clock paces from the time it was first waited for.
  void set_device_pace(std::function<bool()> paces, std::function<bool()> stalled) {
    device_paces_ = std::move(paces);
    device_stalled_ = std::move(stalled);
  }

 private:
  void check();
  void pace();
  void tick_hosts();
  bool device_paces() const { return device_paces_ && device_paces_(); }
  bool device_stalled() const { return device_stalled_ && device_stalled_(); }
  // The wall clock's origin moves to the emulated time now.
  void follow_emulated_time();
  Cycles wall_cycles() const;
  void schedule_next_check();

  double hz_;
  Speed speed_;
  const BreakRequest* breaks_;
  BreakRequest* stops_;
  bool command_stoppable_ = false;
  bool pacing_ = true;  // realtime only: false until the first block when asked
  Cycles now_ = 0;
  Cycles next_check_ = 0;
  Cycles check_interval_;
  Cycles time_limit_ = ~Cycles{0};
  WallClock& wall_;
  WallClock::Duration origin_;
  std::function<void()> tick_;
  std::function<bool()> device_paces_, device_stalled_;
};

}  // namespace pc
