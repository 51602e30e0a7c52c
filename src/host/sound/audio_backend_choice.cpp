#include "host/sound/audio_backend_choice.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "host/sound/pulse_audio_backend.h"
#include "host/sound/sdl_audio_backend.h"

namespace host {

namespace {
// A local server answers in a few milliseconds; one that does not answer
// in this time is taken for none.
constexpr auto server_limit = std::chrono::milliseconds(500);

bool sdl_driver_named() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr && *driver != '\0' && std::string_view(driver) != "pulseaudio" &&
         std::string_view(driver) != "pulse";
}
}  // namespace

std::unique_ptr<AudioBackend> open_audio_backend() {
  if (!sdl_driver_named()) {
    try {
      return std::make_unique<PulseAudioBackend>(server_limit);
    } catch (const std::runtime_error&) {
      // No server: SDL finds what else there is.
    }
  }
  return std::make_unique<SdlAudioBackend>();
}

}  // namespace host
