#include "menu/dispatch_table.h"

#include "files/directory_browser.h"
#include "files/file_name_entry.h"
#include "files/sample_files.h"
#include "files/streaming.h"
#include "menu/main_menu.h"
#include "menu/status_notes.h"
#include "pc/machine_stop.h"
#include "pc/stoppable_command.h"
#include "sampling/playback.h"
#include "sampling/recording.h"
#include "sampling/replay.h"
#include "sampling/shifts.h"
#include "scope/scope.h"
#include "words/recogniser.h"

namespace menu {

namespace {

// A routine of the program's own, which needs no key.
template <void (*routine)(Program&)>
void run(Program& p, std::uint8_t) {
  routine(p);
}

// g: a recording into memory, then saved.
void READ_TO_DISK(Program& p) {
  sampling::READ(p);
  files::SAVE(p);
}

// k: a file loaded, then the window played.
void DISK_TO_AD(Program& p) {
  files::F_FILE(p);
  files::LOAD(p);
  sampling::DUMP(p);
}

void forward(Program& p, std::uint8_t) {
  p.state.direction = core::Direction::forward;
}
void reverse(Program& p, std::uint8_t) {
  p.state.direction = core::Direction::reverse;
}
void reset(Program& p, std::uint8_t) {
  core::reset_window(p.state);
}
void adjust(Program& p, std::uint8_t key) {
  core::adjust_window(p.state, key);
}

constexpr auto full = Then::full_repaint;
constexpr auto status = Then::status_refresh;

constexpr Command table[] = {
    {'p', run<sampling::DUMP>, full},
    {'r', run<sampling::READ>, full},
    {'g', run<READ_TO_DISK>, full},
    {'k', run<DISK_TO_AD>, full},
    {'j', run<files::SAVE>, full},
    {'d', run<files::DISPLAY>, full},
    {'c', run<CHNG_CHAN>, full},
    {'s', run<scope::SCOPE>, full},
    {'l', run<files::INF_REC>, full},
    {'m', run<files::INF_PLAY>, full},
    {'t', run<words::TRAIN>, full},
    {'a', run<words::GUESS_WORD>, full},
    {'h', run<sampling::HIGH_SPEED>, full},
    {'i', run<sampling::FAST_DUMP>, full},
    {'q', run<RET_TO_DOS>, Then::leave},
    {'x', run<RET_TO_DOS>, Then::leave},
    {'1', forward, status},
    {'2', reverse, status},
    {'3', adjust, status},
    {'4', adjust, status},
    {'#', adjust, status},
    {'$', adjust, status},
    {'5', run<sampling::R_SHIFT>, status},
    {'6', run<sampling::L_SHIFT>, status},
    {'7', adjust, status},
    {'8', adjust, status},
    {'&', adjust, status},
    {'*', adjust, status},
    {'y', reset, status},
    {'z', run<sampling::DUMP_CONT>, full},
    {'+', adjust, status},
    {'-', adjust, status},
};

// A command with a screen of its own may be stopped by a person (Ctrl-C in
// a terminal): the menu then comes back with the buffer and the settings
// as the command left them, what it recorded so far included.
void run_stoppable(Program& p, const Command& command) {
  p.pc.notes.forget_event();
  const pc::ScreenNote own_screen(p.pc.notes, "");
  pc::StoppableCommand stoppable(p.pc);
  try {
    command.routine(p, command.key);
    // The hosts catch up with the command while a Ctrl-C still stops it: a
    // sound device plays out what it was given.
    p.pc.clock.before_blocking();
    // Ctrl-C pressed as the command ended is no Ctrl-C at the menu.
    if (p.pc.clock.take_stop_request()) p.pc.notes.tell(stopped_note);
  } catch (const pc::CommandStop&) {
    stoppable.recover();
    p.pc.notes.tell(stopped_note);
  }
}

std::uint8_t lower_case(std::uint8_t key) {
  return (key >= 'A' && key <= 'Z') ? static_cast<std::uint8_t>(key - 'A' + 'a') : key;
}

}  // namespace

std::span<const Command> commands() {
  return table;
}

Then dispatch(Program& p, std::uint8_t key) {
  for (const Command& command : table) {
    if (command.key == lower_case(key)) {
      if (command.then == Then::full_repaint)
        run_stoppable(p, command);
      else
        command.routine(p, command.key);
      return command.then;
    }
  }
  FUNC_ERR(p);
  return Then::key_loop;
}

}  // namespace menu
