/*
 * Feeds single key codes to the replay's key handler and compares the settings and the answer it
 * gives. No machine is needed, because the handler works directly on a SharedState. The answer
 * tells the caller whether the settings were adjusted, the view is wanted or the replay should
 * end.
 */
#include <gtest/gtest.h>

#include "sampling/replay_keys.h"

namespace {

using core::Direction;
using sampling::apply_replay_key;
using sampling::ReplayKey;

// Cases that give three values run forward by default. The comparison covers all four members, so
// a key that also changed an unrelated one would fail.
struct Setting {
  std::uint16_t start, bufsize, rate;
  Direction direction = Direction::forward;
  bool operator==(const Setting&) const = default;
};

struct KeyCase {
  const char* name;
  std::uint8_t key;  // the first code DOS gives
  Setting before, after;
  ReplayKey then;
};

// Uses reverse, so a key that switched to forward would show; the case for '2' starts forward
// instead.
constexpr Setting unchanged{0x1000, 0x2000, 10, Direction::reverse};

// The start keys move START_ADDR and BUFSIZE together, which keeps the length, while the size keys
// move BUFSIZE alone. Digits step by 1 and their shifted signs by 0x100, wrapping at 16 bits: '#'
// takes 0xFF80 to 0x0080.
const KeyCase cases[] = {
    {"3 past FFFF", '3', {0xFFFF, 0x0010, 10}, {0x0000, 0x0011, 10}, ReplayKey::adjusted},
    {"4 below 0", '4', {0x0000, 0xFFFF, 10}, {0xFFFF, 0xFFFE, 10}, ReplayKey::adjusted},
    {"#", '#', {0xFF80, 0x0100, 10}, {0x0080, 0x0200, 10}, ReplayKey::adjusted},
    {"$", '$', {0x0080, 0x0200, 10}, {0xFF80, 0x0100, 10}, ReplayKey::adjusted},
    {"7 to an empty window", '7', {0x0010, 0xFFFF, 10}, {0x0010, 0x0000, 10}, ReplayKey::adjusted},
    {"8 to an empty window", '8', {0x0010, 0x0011, 10}, {0x0010, 0x0010, 10}, ReplayKey::adjusted},
    {"&", '&', {0x0010, 0xFF20, 10}, {0x0010, 0x0020, 10}, ReplayKey::adjusted},
    {"*", '*', {0x0010, 0x0020, 10}, {0x0010, 0xFF20, 10}, ReplayKey::adjusted},
    {"+ past FFFF", '+', {0, 0xFFFF, 0xFFFF}, {0, 0xFFFF, 0}, ReplayKey::adjusted},
    {"- below 0", '-', {0, 0xFFFF, 0}, {0, 0xFFFF, 0xFFFF}, ReplayKey::adjusted},
    {"s", 's', unchanged, unchanged, ReplayKey::view},
    {"S", 'S', unchanged, unchanged, ReplayKey::view},
    // Keys of the main menu mean nothing here and end the replay.
    {"1", '1', unchanged, unchanged, ReplayKey::leave},
    {"2", '2', {0, 0xFFFF, 10}, {0, 0xFFFF, 10}, ReplayKey::leave},
    {"5", '5', unchanged, unchanged, ReplayKey::leave},
    {"6", '6', unchanged, unchanged, ReplayKey::leave},
    {"y", 'y', unchanged, unchanged, ReplayKey::leave},
    {"Y", 'Y', unchanged, unchanged, ReplayKey::leave},
    {"z", 'z', unchanged, unchanged, ReplayKey::leave},
    {"q", 'q', unchanged, unchanged, ReplayKey::leave},
    {"Esc", 0x1B, unchanged, unchanged, ReplayKey::leave},
    {"Enter", 0x0D, unchanged, unchanged, ReplayKey::leave},
    {"an extended key", 0, unchanged, unchanged, ReplayKey::leave},
};

TEST(ReplayKeys, WindowKeysAdjustSOpensTheViewAndEveryOtherLeaves) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case keeps one key's changes out of the next.
    core::SharedState s;
    s.START_ADDR = c.before.start;
    s.BUFSIZE = c.before.bufsize;
    s.RATE = c.before.rate;
    s.direction = c.before.direction;
    EXPECT_EQ(apply_replay_key(s, c.key), c.then);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Setting{s.START_ADDR, s.BUFSIZE, s.RATE, s.direction}), c.after);
  }
}

}  // namespace
