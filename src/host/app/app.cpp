#include "host/app/app.h"

#include <memory>
#include <stdexcept>

#include "host/app/break_signals.h"
#include "host/app/exit_status.h"
#include "host/app/open_hosts.h"
#include "host/app/run_report.h"
#include "host/streams/screen_dump.h"
#include "menu/main_menu.h"
#include "pc/machine_stop.h"

namespace host {

namespace {
// Runs the program on an emulated PC of these hosts until it ends; the
// screen is dumped if the run ends waiting, and the terminal is as it was.
RunEnd run_on_pc(const Options& o, OpenHosts& hosts) {
  auto machine = std::make_unique<pc::Pc>(
      pc::PcConfig{o.cpu_hz,
                   o.speed.value_or(hosts.terminal ? pc::Speed::realtime : pc::Speed::max),
                   &break_request(), hosts.terminal ? &hosts.terminal->stop_request() : nullptr},
      hosts.pc);
  // A person watching the program start sees its first screen at once.
  if (hosts.terminal) machine->clock.pace_from_first_block();
  hosts.shown_machine = machine.get();
  hosts.sound.follow(&machine->activity);
  hosts.disk->on_removed(
      [shown = machine.get()](const std::string& note) { shown->notes.tell(note); });
  if (o.max_seconds) machine->clock.set_time_limit(machine->clock.cycles_at(*o.max_seconds));
  auto program = std::make_unique<core::Program>(*machine);
  hosts.saving = program.get();

  RunEnd end;
  try {
    menu::START(*program);
  } catch (const pc::MachineStop& stop) {
    end.status = exit_status(stop);
    bool dump = stop.why == pc::StopReason::keys_exhausted ||
                stop.why == pc::StopReason::input_ended || stop.why == pc::StopReason::time_limit;
    if (dump && !o.screen_dump.empty()) {
      try {
        write_screen_dump(machine->video.snapshot(), o.screen_dump);
      } catch (const std::runtime_error& e) {
        end.dump_error = e.what();
        end.status = refused_status;  // unless a break cut the dump short: see report_run
      }
    }
    end.input_ended = stop.why == pc::StopReason::input_ended;
  }
  hosts.terminal.reset();  // the terminal as it was, before any message
  hosts.disk->on_removed(nullptr);
  hosts.shown_machine = nullptr;
  hosts.sound.follow(nullptr);
  hosts.saving = nullptr;
  end.at = machine->clock.now();
  return end;
}
}  // namespace

int run_program(const Options& o) {
  auto hosts = std::make_unique<OpenHosts>(o);
  RunEnd end = run_on_pc(o, *hosts);
  return report_run(*hosts, end);
}

}  // namespace host
