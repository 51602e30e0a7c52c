// Any bytes from the terminal, split anywhere: fed piece by piece with the
// unfinished tail carried over, as the terminal host reads them, they give
// the same keys as all at once. The first byte chooses the splits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/key_parser.h"
#include "host/keys/us_keyboard.h"

namespace {
using host::terminal::InputEvent;
using host::terminal::KeySequence;
using host::terminal::parse_terminal_input;

// Sequences a terminal description teaches, one of them the start of another.
const std::vector<KeySequence>& taught() {
  static const std::vector<KeySequence> sequences{
      {"\x1bOP", *host::key_for_name("F1")},   {"\x1b[1~", *host::key_for_name("Home")},
      {"\x1b[4~", *host::key_for_name("End")}, {"\x1b[2~", *host::key_for_name("Ins")},
      {"\x1b[11^", *host::key_for_name("F2")}, {"\x1b[11", *host::key_for_name("F3")},
      {"\x1bOk", *host::key_for_name("KP+")},  {"\x7f", *host::key_for_name("Backspace")},
  };
  return sequences;
}

// Reads to the end as the host does: whatever is unfinished waits for more
// bytes; once no more come, the rest is read as quiet.
std::vector<InputEvent> read_in_pieces(std::string_view bytes, std::uint8_t split_seed) {
  std::vector<InputEvent> events;
  std::string pending;
  std::size_t at = 0;
  unsigned step = split_seed;
  while (at < bytes.size()) {
    step = step * 1103515245u + 12345u;
    std::size_t piece = 1 + (step >> 16) % 7;
    pending.append(bytes.substr(at, piece));
    at += std::min(piece, bytes.size() - at);
    auto parsed = parse_terminal_input(pending, /*quiet=*/false, taught());
    if (parsed.consumed > pending.size()) __builtin_trap();
    events.insert(events.end(), parsed.events.begin(), parsed.events.end());
    pending.erase(0, parsed.consumed);
  }
  auto rest = parse_terminal_input(pending, /*quiet=*/true, taught());
  if (rest.consumed != pending.size()) __builtin_trap();  // quiet leaves nothing over
  events.insert(events.end(), rest.events.begin(), rest.events.end());
  return events;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  auto parsed = parse_terminal_input(bytes, /*quiet=*/false, taught());
  std::vector<InputEvent> at_once = parsed.events;
  auto rest = parse_terminal_input(bytes.substr(parsed.consumed), /*quiet=*/true, taught());
  at_once.insert(at_once.end(), rest.events.begin(), rest.events.end());
  if (read_in_pieces(bytes, data[0]) != at_once) __builtin_trap();
  return 0;
}
