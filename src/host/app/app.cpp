#include "host/app/app.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/app/break_signals.h"
#include "host/app/progress_text.h"
#include "host/disk/host_disk.h"
#include "host/keys/key_script.h"
#include "host/paths/file_paths.h"
#include "host/sound/sdl_audio_backend.h"
#include "host/sound/sound_input.h"
#include "host/sound/sound_output.h"
#include "host/streams/audio_file_input.h"
#include "host/streams/da_log.h"
#include "host/streams/screen_dump.h"
#include "host/streams/split_output.h"
#include "host/streams/wav_output.h"
#include "host/terminal/terminal_host.h"
#include "host/text/visible_text.h"
#include "menu/main_menu.h"
#include "pc/machine_stop.h"

namespace host {

namespace {
bool is_device_word(const std::string& value) {
  return value == "sound" || value == "silence" || value == "none";
}

// No output may be made over an input or another output, and a bad path
// shows before any file is created or truncated.
void check_option_paths(const Options& o) {
  std::vector<NamedPath> inputs, outputs;
  if (!is_device_word(o.input)) inputs.push_back({"--input", o.input});
  if (!o.input2.empty()) inputs.push_back({"--input2", o.input2});
  if (!o.keys.empty()) inputs.push_back({"--keys", o.keys});
  if (!is_device_word(o.output)) outputs.push_back({"--output", o.output});
  if (!o.da_log.empty()) outputs.push_back({"--da-log", o.da_log});
  if (!o.screen_dump.empty()) outputs.push_back({"--screen-dump", o.screen_dump});
  check_paths(inputs, outputs);
}

// The card's inputs as the options name them; channel 1 is silence when
// only --input2 names a file.
std::unique_ptr<AudioFileInput> open_input(const Options& o) {
  if (is_device_word(o.input) && o.input2.empty()) return nullptr;
  AudioTrack one, two;
  if (!is_device_word(o.input)) {
    AudioFile file = read_audio_file(o.input);
    one = std::move(file.first);
    two = std::move(file.second);
  }
  if (!o.input2.empty()) two = read_audio_file(o.input2).first;
  return std::make_unique<AudioFileInput>(std::move(one), std::move(two), o.cpu_hz, o.input_loop);
}

struct SoundDevices {
  std::unique_ptr<SdlAudioBackend> backend;  // made for the first device, outlives both
  std::unique_ptr<SoundInput> input;
  std::unique_ptr<SoundOutput> output;
};

// A device the options name must open; the default one may fail, and the
// program then goes on without it, saying so.
template <typename Device, typename Make>
std::unique_ptr<Device> open_sound_device(SoundDevices& sound, bool named, const char* instead,
                                          const Make& make) {
  try {
    if (!sound.backend) sound.backend = std::make_unique<SdlAudioBackend>();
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
          return std::make_unique<SoundInput>(o.cpu_hz, backend, wall, &break_status());
        });
  if (o.output == "sound" && (o.output_given || !headless))
    sound.output = open_sound_device<SoundOutput>(
        sound, o.output_given, "there is no output", [&](AudioBackend& backend) {
          return std::make_unique<SoundOutput>(o.cpu_hz, backend, wall);
        });
  return sound;
}

void report_sound_trouble(const SoundDevices& sound) {
  if (sound.input && (sound.input->overruns() > 0 || sound.input->silent_seconds() > 0))
    std::fprintf(stderr, "quillmere: %s\n", sound.input->status_text().c_str());
  if (sound.output && (sound.output->underruns() > 0 || sound.output->overruns() > 0))
    std::fprintf(stderr, "quillmere: %s\n", sound.output->status_text().c_str());
}

struct Outputs {
  explicit Outputs(double cpu_hz) : split(cpu_hz, &break_status()) {}
  std::unique_ptr<WavOutput> wav;
  std::unique_ptr<DaLog> log;
  SplitOutput split;
};

// Renders the outputs up to the end; a break while that takes long ends
// it with the break's status.
void finish_outputs(Outputs& outputs, pc::Cycles end, int& status) {
  try {
    outputs.split.finish(end);
  } catch (const pc::MachineStop& stop) {
    if (stop.why == pc::MachineStop::Why::break_requested) status = stop.exit_status;
  }
}

// A file that could not be written fails the run, a time limit included.
void report_output_errors(const Outputs& outputs, int& status) {
  for (const std::string& error : outputs.split.errors()) {
    std::fprintf(stderr, "quillmere: %s\n", error.c_str());
    if (status == 0 || status == 3) status = 1;
  }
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
  std::string output = o.output;
  if (sound.output)
    output = sound.output->status_text();
  else if (o.output == "sound")
    output = "none (no sound device)";
  else if (!is_device_word(o.output))
    output = shown_name(o.output);
  return "input: " + input + "  output: " + output;
}

// The terminal as the PC's screen, keyboard and speaker (unless the sound
// device has it). Its status line tells the progress of a long loop, how
// the card meets this computer and the emulated time, in 80 columns but
// during a loop; `machine` is set once the PC exists.
std::unique_ptr<terminal::TerminalHost> start_terminal(const Options& o, const SoundDevices& sound,
                                                       const AudioFileInput* file,
                                                       const pc::Pc*& machine, pc::Hosts& hosts) {
  auto status = [&o, &sound, file, &machine] {
    char seconds[32] = "";
    std::string progress;
    pc::Cycles now = 0;
    if (machine != nullptr) {
      const pc::Clock& clock = machine->clock;
      now = clock.now();
      std::snprintf(seconds, sizeof seconds, "%.1f s", clock.seconds(now));
      progress =
          progress_text(machine->activity.current(), now, clock.hz(), machine->card.last_reading());
      if (!progress.empty()) progress += "  ";
    }
    return progress + card_status(o, sound, file, now) + "  clock " + seconds;
  };
  auto host = std::make_unique<terminal::TerminalHost>(break_status(), status);
  hosts.keys = &host->keys();
  hosts.screen = host.get();
  hosts.speaker = host.get();
  hosts.activity = host.get();
  return host;
}
}  // namespace

int run_program(const Options& o) {
  // Everything that can be wrong with the options' files shows before any
  // device opens or any output file is made.
  check_option_paths(o);
  std::unique_ptr<ScriptedKeySource> script;
  if (!o.keys.empty())
    script =
        std::make_unique<ScriptedKeySource>(parse_key_script(read_key_script(o.keys)), o.cpu_hz);
  std::unique_ptr<AudioFileInput> input = open_input(o);
  HostDisk disk(make_drive_map(o.drives, std::filesystem::current_path()));
  SoundDevices sound = open_sound_devices(o);
  Outputs outputs(o.cpu_hz);
  if (sound.output) outputs.split.add(*sound.output);
  if (!is_device_word(o.output)) {
    outputs.wav = std::make_unique<WavOutput>(o.output, o.output_rate_hz, o.cpu_hz);
    outputs.split.add(*outputs.wav);
  }
  if (!o.da_log.empty()) {
    outputs.log = std::make_unique<DaLog>(o.da_log, o.cpu_hz);
    outputs.split.add(*outputs.log);
  }
  install_break_signals();
  pc::Hosts hosts;
  std::unique_ptr<terminal::TerminalHost> terminal;
  const pc::Pc* shown_machine = nullptr;
  if (script)
    hosts.keys = script.get();
  else
    terminal = start_terminal(o, sound, input.get(), shown_machine, hosts);
  if (sound.input)
    hosts.input = sound.input.get();
  else
    hosts.input = input.get();
  hosts.output = &outputs.split;
  hosts.files = &disk;
  if (sound.output) hosts.speaker = sound.output.get();
  auto machine = std::make_unique<pc::Pc>(
      pc::PcConfig{o.cpu_hz, o.speed.value_or(terminal ? pc::Speed::realtime : pc::Speed::max),
                   &break_status()},
      hosts);
  shown_machine = machine.get();
  if (o.max_seconds) machine->clock.set_time_limit(machine->clock.cycles_at(*o.max_seconds));
  auto program = std::make_unique<core::Program>(*machine);

  int status = 0;
  bool input_ended = false;
  try {
    menu::START(*program);
  } catch (const pc::MachineStop& stop) {
    status = stop.exit_status;
    bool dump = stop.why == pc::MachineStop::Why::keys_exhausted ||
                stop.why == pc::MachineStop::Why::input_ended ||
                stop.why == pc::MachineStop::Why::time_limit;
    if (dump && !o.screen_dump.empty()) write_screen_dump(machine->video.snapshot(), o.screen_dump);
    input_ended = stop.why == pc::MachineStop::Why::input_ended;
  }
  terminal.reset();  // the terminal as it was, before any message
  if (input_ended)
    std::fprintf(stderr, "quillmere: the input has ended while the program waits for a word\n");
  finish_outputs(outputs, machine->clock.now(), status);
  if (script && script->keys_to_type() > 0)
    std::fprintf(stderr, "quillmere: the run ended with %zu of the key script's %zu keys untyped\n",
                 script->keys_to_type(), script->key_count());
  report_output_errors(outputs, status);
  report_sound_trouble(sound);
  return status;
}

}  // namespace host
