#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/key_source.h"

namespace host {

struct ScriptedKey {
  pc::Key key;
  double wait_ms = 0;  // emulated time after the key before it was read
};

struct KeyScript {
  std::vector<ScriptedKey> keys;
  double trailing_wait_ms = 0;
};

// A wait in a key script lasts at most a day of emulated time, all of them
// together as long as --max-seconds allows, so that the cycle counter stays
// far inside 64 bits; a script is typed by hand and stays far below this size.
inline constexpr double max_wait_ms = 86'400'000;
inline constexpr double max_script_wait_ms = 1e9;
inline constexpr std::size_t max_key_script_bytes = std::size_t{4} << 20;

// Reads a key script file whole. Throws std::runtime_error for what is not a
// regular file (a FIFO, a device, a folder) and for one over the size limit.
std::string read_key_script(const std::string& path);

// Parses a key script (UTF-8; line breaks ignored; named keys in angle
// brackets). Throws std::invalid_argument with the place and cause.
KeyScript parse_key_script(std::string_view text);

// Types a key script: the first key is available when the program first
// looks at the keyboard, each later one once the one before it has been
// read and its wait has passed.
class ScriptedKeySource : public pc::KeySource {
 public:
  explicit ScriptedKeySource(KeyScript script, double clock_hz);

  std::optional<pc::Key> poll(pc::Cycles now) override;
  void key_taken(pc::Cycles now) override;
  void wait(pc::Clock& clock) override;

  bool exhausted() const { return next_ == script_.keys.size(); }
  std::size_t key_count() const { return script_.keys.size(); }
  // Keys not yet handed to the keyboard.
  std::size_t keys_to_type() const { return script_.keys.size() - next_; }

 private:
  pc::Cycles wait_cycles(std::size_t index) const;

  KeyScript script_;
  double clock_hz_;
  std::size_t next_ = 0;
  bool started_ = false;
  bool outstanding_ = false;  // handed over, not yet read
  pc::Cycles available_at_ = 0;
};

}  // namespace host
