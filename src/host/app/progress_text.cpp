/*
 * Words the parts of the status line and joins them. Steps and cycles are turned into rates and
 * times by the clock rate, and no state is kept, so each text depends on its arguments alone.
 */
#include "host/app/progress_text.h"

#include <cstdio>

namespace host {

namespace {
template <typename... Values>
std::string format(const char* pattern, Values... values) {
  // Longer text is cut at 95 characters; the values' types must match the pattern, as for printf.
  char text[96];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

std::string rate_text(double hz) {
  return hz >= 1000 ? format("%.1f kHz", hz / 1000) : format("%.1f Hz", hz);
}

std::string duration_text(double seconds) {
  if (seconds < 60) return format("%.1f s", seconds);
  if (seconds < 3600) return format("%.1f min", seconds / 60);
  return format("%.1f h", seconds / 3600);
}
}  // namespace

std::string progress_text(const pc::Activity& a, pc::Cycles now, double clock_hz,
                          std::uint8_t input_level) {
  using Kind = pc::Activity::Kind;
  std::uint64_t done = a.steps_done(now);
  // Cycles are unsigned, so a start later than now must not be subtracted.
  double elapsed = now > a.start ? static_cast<double>(now - a.start) / clock_hz : 0.0;
  // A loop without a count or a pace tells only what it does.
  bool counted = a.steps != 0 && a.period != 0;
  switch (a.kind) {
    case Kind::playing: {
      if (!counted) return "playing";
      // Relies on done not exceeding steps, as the subtraction is unsigned. With 4660 of 65535
      // steps done, 256 cycles each at 4772727 Hz, the text is "playing 1234/FFFF, 18.6 kHz, 3.3 s
      // left".
      double left = static_cast<double>((a.steps - done) * a.period) / clock_hz;
      return format("playing %04llX/%04X, ", static_cast<unsigned long long>(done), a.steps) +
             rate_text(clock_hz / static_cast<double>(a.period)) + ", " + duration_text(left) +
             " left";
    }
    case Kind::recording:
      if (!counted) return "recording";
      // Integer division rounds down, so 199 of 200 steps show 99%. The counted test above keeps
      // the divisor from being zero.
      return format("recording %u%%", static_cast<unsigned>(done * 100 / a.steps));
    case Kind::streaming:
      return format("stream: %llu block%s, ", static_cast<unsigned long long>(done),
                    done == 1 ? "" : "s") +
             duration_text(elapsed);
    case Kind::waiting_for_word:
      return format("waiting for a word (input level %u)", unsigned{input_level});
    case Kind::none:
      break;
  }
  return {};
}

std::string activity_hint(pc::Activity::Kind kind) {
  using Kind = pc::Activity::Kind;
  switch (kind) {
    case Kind::playing:
    case Kind::recording:
    case Kind::streaming:
      return "Ctrl-C stops";
    case Kind::waiting_for_word:
      return "speak, or Ctrl-C for the menu";
    case Kind::none:
      break;
  }
  return {};
}

std::string joined_status(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    // Skipping empty parts here lets callers pass each part unconditionally without leaving wide
    // gaps.
    if (part.empty()) continue;
    if (!line.empty()) line += "  ";
    line += part;
  }
  return line;
}

}  // namespace host
