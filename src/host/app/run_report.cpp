#include "host/app/run_report.h"

#include <cstdio>

#include "host/app/exit_status.h"

namespace host {

namespace {
void report_sound_trouble(const SoundDevices& sound) {
  if (sound.input && (sound.input->overruns() > 0 || sound.input->silent_seconds() > 0))
    std::fprintf(stderr, "quillmere: %s\n", sound.input->status_text().c_str());
  if (sound.output && sound.output->troubled())
    std::fprintf(stderr, "quillmere: %s\n", sound.output->status_text().c_str());
}

// Renders the outputs up to the end; a break while that takes long, or
// before it (during the screen dump), ends it with the break's status.
void finish_outputs(Outputs& outputs, pc::Cycles end, int& status) {
  try {
    outputs.split.finish(end);
  } catch (const pc::MachineStop& stop) {
    if (stop.is_break()) status = exit_status(stop);
  }
}

// A file that could not be written fails the run, a time limit included.
void report_output_errors(const Outputs& outputs, int& status) {
  for (const std::string& error : outputs.split.errors()) {
    std::fprintf(stderr, "quillmere: %s\n", error.c_str());
    if (status == 0 || status == exit_status({pc::StopReason::time_limit}))
      status = output_failed_status;
  }
}

}  // namespace

int report_run(OpenHosts& hosts, const RunEnd& end) {
  int status = end.status;
  finish_outputs(hosts.outputs, end.at, status);
  // Every output whole and closed before the notices, which may go to a
  // pipe nobody reads and then change nothing.
  hosts.outputs.split.close_files();
  if (!end.dump_error.empty()) std::fprintf(stderr, "quillmere: %s\n", end.dump_error.c_str());
  if (end.input_ended)
    std::fprintf(stderr, "quillmere: the input has ended while the program waits for a word\n");
  if (hosts.script && hosts.script->keys_to_type() > 0)
    std::fprintf(stderr, "quillmere: the run ended with %zu of the key script's %zu keys untyped\n",
                 hosts.script->keys_to_type(), hosts.script->key_count());
  report_output_errors(hosts.outputs, status);
  report_sound_trouble(hosts.sound);
  if (hosts.input && !hosts.input->trouble().empty())
    std::fprintf(stderr, "quillmere: %s\n", hosts.input->trouble().c_str());
  return status;
}

}  // namespace host
