#pragma once

#include <memory>
#include <vector>

#include "host/app/command_line.h"
#include "host/disk/host_disk.h"
#include "host/keys/key_script.h"
#include "host/sound/audio_backend.h"
#include "host/sound/sound_input.h"
#include "host/sound/sound_output.h"
#include "host/streams/audio_file_input.h"
#include "host/streams/da_log.h"
#include "host/streams/split_output.h"
#include "host/streams/wav_output.h"
#include "host/terminal/terminal_host.h"
#include "pc/pc.h"

namespace core {
struct Program;
}

namespace host {

struct SoundDevices {
  std::unique_ptr<AudioBackend> backend;  // made for the first device, outlives both
  std::unique_ptr<SoundInput> input;
  std::unique_ptr<SoundOutput> output;
  // The devices' periods follow what the program does there; null when it ends.
  void follow(const pc::ActivityRecord* activity) {
    if (input) input->follow(activity);
    if (output) output->follow(activity);
  }
};

struct Outputs {
  explicit Outputs(double cpu_hz);
  std::vector<std::unique_ptr<WavOutput>> wavs;
  std::unique_ptr<DaLog> log;
  SplitOutput split;
};

// Everything through which the emulated PC meets this computer for one
// run. Whatever the options refuse (their files, an unusable terminal) is
// refused before any device opens or any output file is made.
struct OpenHosts {
  explicit OpenHosts(const Options& o);
  // The sound output outlives the terminal it tells of its takes.
  ~OpenHosts() {
    if (sound.output) sound.output->set_after_take({});
  }
  OpenHosts(const OpenHosts&) = delete;
  OpenHosts& operator=(const OpenHosts&) = delete;

  std::unique_ptr<ScriptedKeySource> script;
  std::unique_ptr<AudioFileInput> input;
  std::unique_ptr<HostDisk> disk;
  SoundDevices sound;
  std::unique_ptr<terminal::TerminalHost> terminal;
  std::unique_ptr<SignalWakesOutput> signal_wakes;  // with no terminal
  Outputs outputs;
  pc::Hosts pc;
  // What the status line and the WAV save look at, while the program runs.
  const pc::Pc* shown_machine = nullptr;
  const core::Program* saving = nullptr;
};

}  // namespace host
