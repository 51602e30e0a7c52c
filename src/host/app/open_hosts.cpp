#include "host/app/open_hosts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/program.h"
#include "host/app/break_signals.h"
#include "host/app/heard_activity.h"
#include "host/app/option_files.h"
#include "host/app/progress_text.h"
#include "host/paths/file_paths.h"
#include "host/sound/audio_backend_choice.h"
#include "host/text/visible_text.h"
#include "sampling/sample_periods.h"

namespace host {

namespace {
// The card's inputs as the options name them; channel 1 is silence when
// only --input2 names a file.
std::unique_ptr<AudioFileInput> open_input(const Options& o) {
  if (is_device_word(o.input) && o.input2.empty()) return nullptr;
  AudioTrack one, two;
  if (!is_device_word(o.input)) {
    AudioFile file = open_audio_file(o.input);
    one = std::move(file.first);
    two = std::move(file.second);
  }
  if (!o.input2.empty()) two = open_audio_file(o.input2).first;
  return std::make_unique<AudioFileInput>(std::move(one), std::move(two), o.cpu_hz, o.input_loop);
}

// A device the options name must open; the default one may fail, and the
// program then goes on without it, saying so.
template <typename Device, typename Make>
std::unique_ptr<Device> open_sound_device(SoundDevices& sound, bool named, const char* instead,
                                          const Make& make) {
  try {
    if (!sound.backend) sound.backend = open_audio_backend();
    return make(*sound.backend);
  } catch (const std::runtime_error& e) {
    if (named) throw;
    std::fprintf(stderr, "quillmere: %s; %s\n", e.what(), instead);
    return nullptr;
  }
}

// A headless run opens only the devices it names, so that a key script
// starts and ends at once and never depends on this machine's sound.
SoundDevices open_sound_devices(const Options& o) {
  SoundDevices sound;
  const bool headless = !o.keys.empty();
  pc::WallClock& wall = pc::system_wall_clock();
  if (o.input == "sound" && o.input2.empty() && (o.input_given || !headless))
    sound.input = open_sound_device<SoundInput>(
        sound, o.input_given, "the input is silence", [&](AudioBackend& backend) {
          return std::make_unique<SoundInput>(o.cpu_hz, backend, wall, &break_request());
        });
  if (o.outputs_sound() && (o.output_given || !headless))
    sound.output = open_sound_device<SoundOutput>(
        sound, o.output_given, "there is no output", [&](AudioBackend& backend) {
          return std::make_unique<SoundOutput>(o.cpu_hz, backend, wall, &break_request());
        });
  return sound;
}

// A WAV save's rate: the one `p` plays its samples at under the current RATE.
std::uint32_t playback_rate_hz(double cpu_hz, const core::Program& program) {
  return static_cast<std::uint32_t>(
      std::max(1L, std::lround(cpu_hz / sampling::dump_period(program.state.RATE))));
}

// A name from the command line, as the status line shows it: its own
// name without folders, every byte visible, short enough to leave room.
std::string shown_name(const std::string& path) {
  constexpr int name_columns = 18;
  return shortened(visible_text(file_name_of(path)), name_columns);
}

// How the card meets this computer, as the status line tells it: what
// actually opened, with the sound device's rates and any trouble, and
// where a file input is.
std::string card_status(const Options& o, const SoundDevices& sound, const AudioFileInput* file,
                        pc::Cycles now) {
  std::string input = o.input;
  if (sound.input)
    input = sound.input->status_text();
  else if (file)
    input = file->position_text(now, shown_name);
  else if (o.input == "sound")
    input = "silence (no sound device)";
  std::string outputs;
  for (const std::string& output : o.outputs) {
    if (!outputs.empty()) outputs += " + ";
    if (output == "sound")
      outputs += sound.output ? sound.output->status_text() : "none (no sound device)";
    else
      outputs += shown_name(output);
  }
  return "input: " + input + "  output: " + (outputs.empty() ? "none" : outputs);
}

// The terminal as the PC's screen, keyboard and speaker (unless the sound
// device has it). Its status line tells the progress of a long loop, how
// the card meets this computer and the emulated time, in 80 columns but
// during a loop; `machine` is set once the PC exists.
std::unique_ptr<terminal::TerminalHost> start_terminal(const Options& o, const SoundDevices& sound,
                                                       const AudioFileInput* file,
                                                       const HostDisk& disk, const pc::Pc*& machine,
                                                       pc::Hosts& hosts) {
  auto status = [&o, &sound, file, &disk, &machine,
                 heard = HeardActivity()](std::chrono::steady_clock::duration waited) mutable {
    if (machine == nullptr) return card_status(o, sound, file, 0);
    const pc::Clock& clock = machine->clock;
    // A wait for a key passes in real time when the PC runs in it.
    const pc::Cycles now =
        clock.now() + (clock.speed() == pc::Speed::realtime
                           ? clock.cycles_at(std::chrono::duration<double>(waited).count())
                           : 0);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "clock %.1f s", clock.seconds(now));
    // A playback's progress is told as it is heard.
    const pc::Cycles heard_now =
        now - std::min(now, clock.cycles_at(sound.output ? sound.output->unheard_seconds() : 0));
    const pc::Activity& activity = heard.at(machine->activity, heard_now);
    const pc::Cycles progress_at = activity.kind == pc::Activity::Kind::playing ? heard_now : now;
    return joined_status(
        {machine->notes.event(), machine->notes.screen(), disk.listing_note(),
         progress_text(activity, progress_at, clock.hz(), machine->card.last_reading()),
         activity_hint(activity.kind), card_status(o, sound, file, now), seconds});
  };
  SoundOutput* output = sound.output.get();
  const SoundInput* input = sound.input.get();
  auto host = std::make_unique<terminal::TerminalHost>(
      break_request(), status,
      terminal::TerminalHost::Devices{
          .wake =
              [output] {
                if (output != nullptr) output->wake_waits();
              },
          .busy =
              [output, input] {
                return (output != nullptr && (output->device_open() || output->device_lost())) ||
                       (input != nullptr && input->device_open());
              }});
  if (output != nullptr) {
    output->watch_stops(&host->stop_request());
    output->set_after_take([h = host.get()] { h->refresh_status(); });
  }
  hosts.keys = &host->keys();
  hosts.screen = host.get();
  hosts.speaker = host.get();
  hosts.activity = host.get();
  return host;
}
}  // namespace

Outputs::Outputs(double cpu_hz) : split(cpu_hz, &break_request()) {}

OpenHosts::OpenHosts(const Options& o) : outputs(o.cpu_hz) {
  // Everything that can be wrong with the options' files shows before any
  // device opens or any output file is made.
  check_option_paths(o);
  if (o.keys.empty()) terminal::refuse_unusable_terminal();
  if (!o.keys.empty())
    script =
        std::make_unique<ScriptedKeySource>(parse_key_script(read_key_script(o.keys)), o.cpu_hz);
  input = open_input(o);
  disk = std::make_unique<HostDisk>(
      make_drive_map(o.drives, std::filesystem::current_path()),
      HostDiskSettings{.breaks = &break_request(),
                       .wav_rate_hz = [&o, this] { return playback_rate_hz(o.cpu_hz, *saving); },
                       .own_files = own_files(o)});
  sound = open_sound_devices(o);
  install_break_signals();
  // The terminal can refuse the run too: it starts before any output is made.
  if (script)
    pc.keys = script.get();
  else
    terminal = start_terminal(o, sound, input.get(), *disk, shown_machine, pc);
  if (!terminal && sound.output)
    signal_wakes = std::make_unique<SignalWakesOutput>(break_request(), *sound.output);
  if (sound.output) outputs.split.add(*sound.output);
  for (const std::string& output : o.outputs) {
    if (is_device_word(output)) continue;
    outputs.wavs.push_back(std::make_unique<WavOutput>(output, o.output_rate_hz, o.cpu_hz));
    outputs.split.add(*outputs.wavs.back());
  }
  if (!o.da_log.empty()) {
    outputs.log = std::make_unique<DaLog>(o.da_log, o.cpu_hz);
    outputs.split.add(*outputs.log);
  }
  if (sound.input)
    pc.input = sound.input.get();
  else
    pc.input = input.get();
  pc.output = &outputs.split;
  pc.files = disk.get();
  if (sound.output) pc.speaker = sound.output.get();
}

}  // namespace host
