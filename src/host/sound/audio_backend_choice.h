#pragma once

#include <memory>

#include "host/sound/audio_backend.h"

namespace host {

// The computer's sound system: its PulseAudio-protocol server where one
// answers (PulseAudio's or PipeWire's), through libpulse, else SDL2's
// audio (ALSA and the rest). SDL_AUDIODRIVER naming another driver than
// SDL's pulseaudio one chooses SDL. Throws std::runtime_error when
// neither starts.
std::unique_ptr<AudioBackend> open_audio_backend();

}  // namespace host
