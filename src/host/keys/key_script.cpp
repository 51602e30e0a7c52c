/*
 * Turns script text into keys with waits, then plays them against the emulated clock.
 * read_key_script supplies the bytes, parse_key_script builds the KeyScript, and ScriptedKeySource
 * hands out one key at a time. poll() gives a key and marks it outstanding; key_taken() clears
 * that mark and starts the wait for the next key.
 */
#include "host/keys/key_script.h"

#include <charconv>
#include <fstream>
#include <stdexcept>

#include "host/keys/us_keyboard.h"
#include "host/paths/file_paths.h"
#include "host/text/cp437.h"
#include "pc/machine_stop.h"

namespace host {

namespace {
[[noreturn]] void fail(std::size_t at, const std::string& why) {
  throw std::invalid_argument("key script, byte " + std::to_string(at + 1) + ": " + why);
}
}  // namespace

KeyScript parse_key_script(std::string_view text) {
  KeyScript script;
  // The pending sum goes to the next key and restarts at 0, while the total runs over the whole
  // script: "<wait 100><wait 50>a" gives `a` a wait of 150.
  double pending_wait_ms = 0, total_wait_ms = 0;
  // An editor's byte-order mark is no key.
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size()) {
    char c = text[at];
    // Line breaks type nothing, so a script spells the key as <Enter>.
    if (c == '\n' || c == '\r') {
      ++at;
      continue;
    }
    if (c == '<') {
      std::size_t close = text.find('>', at);
      if (close == std::string_view::npos) fail(at, "'<' without '>' (type <lt> for '<')");
      std::string_view name = text.substr(at + 1, close - at - 1);
      // A comment ends at its first '>', so it cannot contain one.
      if (name.starts_with("#")) {
        at = close + 1;
        continue;
      }
      if (name.starts_with("wait ")) {
        std::string_view number = name.substr(5);
        double ms = 0;
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), ms);
        // Comparing `end` refuses trailing text such as "5x", and the negated comparisons also
        // refuse NaN.
        if (error != std::errc{} || end != number.data() + number.size() || !(ms >= 0) ||
            !(ms <= max_wait_ms))
          fail(at, "<wait MS> needs a number of milliseconds from 0 to 86400000, not '" +
                       std::string(number) + "'");
        pending_wait_ms += ms;
        total_wait_ms += ms;
        if (total_wait_ms > max_script_wait_ms)
          fail(at, "the waits add up to over a million seconds");
        if (pending_wait_ms > max_wait_ms)
          fail(at, "the waits before one key add up to over a day");
        at = close + 1;
        continue;
      }
      std::optional<pc::Key> key = key_for_name(name);
      if (!key) fail(at, "unknown key <" + std::string(name) + ">");
      script.keys.push_back({*key, pending_wait_ms});
      pending_wait_ms = 0;
      at = close + 1;
      continue;
    }
    // next_utf8 moves `at` along, so the start is kept for the error messages.
    std::size_t start = at;
    std::optional<char32_t> character = next_utf8(text, at);
    if (!character) fail(start, "not UTF-8");
    std::optional<pc::Key> key = key_for_character(*character);
    if (!key) fail(start, "no PC key types this character");
    script.keys.push_back({*key, pending_wait_ms});
    pending_wait_ms = 0;
  }
  script.trailing_wait_ms = pending_wait_ms;
  return script;
}

std::string read_key_script(const std::string& path) {
  require_readable_file(path, "key script");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read key script " + path);
  std::string text;
  // One byte over the limit, so that a file too large shows itself without being read whole.
  text.resize(max_key_script_bytes + 1);
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (file.bad()) throw std::runtime_error("cannot read key script " + path);
  // A file shorter than the buffer sets eof and fail but not bad; gcount gives its true length.
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > max_key_script_bytes)
    throw std::runtime_error("key script " + path + " is larger than " +
                             std::to_string(max_key_script_bytes >> 20) + " MiB");
  return text;
}

ScriptedKeySource::ScriptedKeySource(KeyScript script, double clock_hz)
    : script_(std::move(script)), clock_hz_(clock_hz) {}

pc::Cycles ScriptedKeySource::wait_cycles(std::size_t index) const {
  // An index one past the last key selects the trailing wait.
  double ms = index < script_.keys.size() ? script_.keys[index].wait_ms : script_.trailing_wait_ms;
  return static_cast<pc::Cycles>(ms / 1000.0 * clock_hz_);
}

std::optional<pc::Key> ScriptedKeySource::poll(pc::Cycles now) {
  // The first wait counts from the first poll, not from construction.
  if (!started_) {
    started_ = true;
    available_at_ = now + wait_cycles(0);
  }
  if (outstanding_ || exhausted() || now < available_at_) return std::nullopt;
  outstanding_ = true;
  return script_.keys[next_++].key;
}

void ScriptedKeySource::key_taken(pc::Cycles now) {
  if (!outstanding_) return;
  outstanding_ = false;
  // poll() has already advanced next_, so this is the following key's wait, or the trailing one
  // after the last key.
  available_at_ = now + wait_cycles(next_);
}

void ScriptedKeySource::wait(pc::Clock& clock) {
  if (!started_) poll(clock.now());
  if (exhausted()) {
    // A trailing wait still lets the program run on before the end.
    if (clock.now() < available_at_) {
      // The clock runs on to the end of the trailing wait first; a later call that finds that time
      // reached stops the machine.
      clock.run_on_to(available_at_);
      return;
    }
    throw pc::MachineStop{pc::StopReason::keys_exhausted};
  }
  clock.run_on_to(available_at_);
}

}  // namespace host
