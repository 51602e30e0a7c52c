// Any bytes as a key script: the parser either gives keys or refuses with
// std::invalid_argument, and the keys it gives are typed one by one against
// the emulated clock until they run out or the time limit comes.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "host/keys/key_script.h"
#include "pc/clock.h"
#include "pc/machine_stop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::KeyScript script;
  try {
    script = host::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const std::invalid_argument&) {
    return 0;
  }
  if (script.keys.size() > size) __builtin_trap();
  std::size_t key_count = script.keys.size();
  pc::Clock clock(4'772'727.0, pc::Speed::max);
  clock.set_time_limit(clock.cycles_at(1e7));  // long waits stop here, as with --max-seconds
  host::ScriptedKeySource source(std::move(script), clock.hz());
  std::size_t typed = 0;
  try {
    for (;;) {
      if (source.poll(clock.now())) {
        ++typed;
        clock.advance(100);
        source.key_taken(clock.now());
      } else {
        source.wait(clock);
      }
    }
  } catch (const pc::MachineStop& stop) {
    bool all_typed = stop.why == pc::StopReason::keys_exhausted && typed == key_count;
    bool stopped_early = stop.why == pc::StopReason::time_limit && typed <= key_count;
    if (!all_typed && !stopped_early) __builtin_trap();
  }
  return 0;
}
