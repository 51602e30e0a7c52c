/*
 * Feeds byte strings to parse_terminal_input and compares the events it returns, and the count of
 * bytes it consumed, with what a table expects. One table of complete input serves two tests:
 * parsed in one call, then torn in two with the unconsumed tail carried over. The parser's second
 * argument says whether the input has gone quiet, which decides if an unfinished sequence is left
 * for later or settled at once. The last test adds sequences handed in by the caller.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_parser.h"

namespace {

using host::terminal::InputEvent;
using host::terminal::parse_terminal_input;
using pc::Key;

// Pairs the character with the scan code. A key that has no character carries 0 and is told apart
// by its scan code alone: cursor up is key(0, 0x48).
InputEvent key(std::uint8_t ch, std::uint8_t scan) {
  return {InputEvent::Kind::key, {ch, scan}};
}
const InputEvent break_request{InputEvent::Kind::break_request, {}};

// The bytes are a std::string because they may hold a NUL. The Ctrl-@ entry gives its length, 2,
// since a string made from the bare literal would end at the NUL and be empty.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<InputEvent> events;
};

// What a terminal sends for each key, and the PC key it stands for.
const std::vector<Case> complete_input = {
    {"letters", "aZ", {key('a', 0x1E), key('Z', 0x2C)}},
    {"digits", "09", {key('0', 0x0B), key('9', 0x0A)}},
    {"symbols",
     "#$&*+-",
     {key('#', 0x04), key('$', 0x05), key('&', 0x08), key('*', 0x09), key('+', 0x0D),
      key('-', 0x0C)}},
    {"space and tilde", " ~", {key(' ', 0x39), key('~', 0x29)}},
    {"Enter", "\r", {key(13, 0x1C)}},
    {"Ctrl-J", "\n", {key(10, 0x24)}},
    {"Tab", "\t", {key(9, 0x0F)}},
    {"Backspace as DEL and BS", "\x7f\x08", {key(8, 0x0E), key(8, 0x0E)}},
    {"Ctrl letters", "\x01\x1a", {key(1, 0x1E), key(26, 0x2C)}},
    {"Ctrl-C is the break", "a\x03", {key('a', 0x1E), break_request}},
    {"Ctrl-@ and Ctrl-\\", std::string("\0\x1c", 2), {key(0, 0x03), key(0x1C, 0x2B)}},
    {"arrows, normal mode",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {key(0, 0x48), key(0, 0x50), key(0, 0x4D), key(0, 0x4B)}},
    {"arrows, application mode", "\x1bOA\x1bOD", {key(0, 0x48), key(0, 0x4B)}},
    {"Home and End, all spellings",
     "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
     {key(0, 0x47), key(0, 0x47), key(0, 0x47), key(0, 0x47), key(0, 0x4F), key(0, 0x4F),
      key(0, 0x4F), key(0, 0x4F)}},
    {"editing block",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {key(0, 0x52), key(0, 0x53), key(0, 0x49), key(0, 0x51)}},
    {"F1-F4 as SS3 and as CSI",
     "\x1bOP\x1bOS\x1b[11~\x1b[14~",
     {key(0, 0x3B), key(0, 0x3E), key(0, 0x3B), key(0, 0x3E)}},
    {"F5-F10",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {key(0, 0x3F), key(0, 0x40), key(0, 0x41), key(0, 0x42), key(0, 0x43), key(0, 0x44)}},
    {"Linux console F1 and F5", "\x1b[[A\x1b[[E", {key(0, 0x3B), key(0, 0x3F)}},
    {"shifted, Ctrl and Alt F-keys",
     "\x1b[1;2P\x1b[15;5~\x1b[21;3~",
     {key(0, 0x54), key(0, 0x62), key(0, 0x71)}},
    {"Ctrl with cursor keys",
     "\x1b[1;5D\x1b[1;5C\x1b[5;5~\x1b[1;5H",
     {key(0, 0x73), key(0, 0x74), key(0, 0x84), key(0, 0x77)}},
    {"keypad as tmux sends it",
     "\x1bOk\x1bOm\x1bOj\x1bOM",
     {key('+', 0x4E), key('-', 0x4A), key('*', 0x37), key(13, 0xE0)}},
    {"keypad digits", "\x1bOp\x1bOy", {key('0', 0x52), key('9', 0x49)}},
    {"Alt with letters and digits",
     "\x1b"
     "a\x1bQ\x1b"
     "1\x1b"
     "0",
     {key(0, 0x1E), key(0, 0x10), key(0, 0x78), key(0, 0x81)}},
    {"Shift-Tab", "\x1b[Z", {key(0, 0x0F)}},
    {"Esc Esc", "\x1b\x1b[A", {key(27, 0x01), key(0, 0x48)}},
    {"beyond ASCII as CP437",
     "\xc3\xa9\xe2\x96\x91\xcf\x80",
     {key(0x82, 0), key(0xB0, 0), key(0xE3, 0)}},
    {"no CP437 code: dropped",
     "\xe2\x82\xac"
     "a",
     {key('a', 0x1E)}},
    {"malformed UTF-8: dropped",
     "\xff\x80"
     "b",
     {key('b', 0x30)}},
    {"terminal replies vanish whole",
     "\x1b[?62;4c\x1b[12;40R\x1b[>0;95;0c"
     "c",
     {key('c', 0x2E)}},
    {"unknown keys vanish whole",
     "\x1b[23~\x1b[99X\x1bOz"
     "d",
     {key('d', 0x20)}},
};

// Every entry must come out complete while more input may still follow, so none may depend on the
// escape timeout. The consumed count covers dropped bytes too: a character without a CP437 code
// gives no event, yet must not stay behind to be parsed again.
TEST(TerminalKeyParser, EveryKeyAsItsPcKey) {
  for (const Case& c : complete_input) {
    SCOPED_TRACE(c.what);
    host::terminal::ParsedInput parsed = parse_terminal_input(c.bytes, false);
    EXPECT_EQ(parsed.events, c.events);
    EXPECT_EQ(parsed.consumed, c.bytes.size());
  }
}

// Input torn across two reads, at every byte, parses as it does whole: the
// unconsumed tail of the first read is carried into the second, as the
// terminal host carries it.
TEST(TerminalKeyParser, InputSplitAtAnyByteParsesAsWhole) {
  for (const Case& c : complete_input) {
    // Both parts hold at least one byte, so an entry of a single byte, such as Enter, has no split
    // to try.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.what) + ", split at " + std::to_string(split));
      host::terminal::ParsedInput first = parse_terminal_input(c.bytes.substr(0, split), false);
      // The tail starts where the parser stopped, not at the split. With ESC [ A split at 2, the
      // first call consumes 0 bytes and the second gets all three.
      std::string carried = c.bytes.substr(first.consumed);
      host::terminal::ParsedInput second = parse_terminal_input(carried, false);
      std::vector<InputEvent> events = first.events;
      events.insert(events.end(), second.events.begin(), second.events.end());
      EXPECT_EQ(events, c.events);
      EXPECT_EQ(second.consumed, carried.size());
    }
  }
}

// An unfinished sequence waits for more bytes; after the escape timeout it
// is what it can be: a lone ESC is Esc, ESC and a letter is Alt.
TEST(TerminalKeyParser, UnfinishedSequencesWaitUntilQuiet) {
  struct Tail {
    std::string bytes;
    std::size_t consumed_before_quiet;
    std::vector<InputEvent> when_quiet;
  };
  // ESC O opens an SS3 key but is also Alt with the letter O, so quiet turns it into key(0, 0x18).
  // ESC [ and a cut UTF-8 character give no event when quiet, yet are consumed.
  const std::vector<Tail> tails = {
      {"a\x1b", 1, {key('a', 0x1E), key(27, 0x01)}},
      {"\x1b[", 0, {}},
      {"\x1b[1;5", 0, {}},
      {"\x1bO", 0, {key(0, 0x18)}},
      {"\xe2\x96", 0, {}},
      {"\x1b\xc3", 0, {}},
  };
  for (const Tail& t : tails) {
    SCOPED_TRACE(t.bytes);
    host::terminal::ParsedInput waiting = parse_terminal_input(t.bytes, false);
    EXPECT_EQ(waiting.consumed, t.consumed_before_quiet);
    // Parses the whole tail afresh, not what the waiting call left, so the expected events include
    // the 'a' which that call had already consumed.
    host::terminal::ParsedInput quiet = parse_terminal_input(t.bytes, true);
    EXPECT_EQ(quiet.events, t.when_quiet);
    EXPECT_EQ(quiet.consumed, t.bytes.size());
  }
}

// The terminal's description can name sequences of its own, longest first.
TEST(TerminalKeyParser, TaughtSequencesComeFirst) {
  // The first sequence is a prefix of the second. ESC [ G alone therefore consumes nothing until
  // quiet settles it as the shorter one, while ESC [ G G matches the longer at once and leaves the
  // 'a' after it as a key of its own.
  std::vector<host::terminal::KeySequence> taught = {{"\x1b[G", {0, 0x4C}}, {"\x1b[GG", {0, 0x44}}};
  EXPECT_EQ(parse_terminal_input("\x1b[G", false, taught).consumed, 0u);
  EXPECT_EQ(parse_terminal_input("\x1b[G", true, taught).events,
            std::vector<InputEvent>{key(0, 0x4C)});
  EXPECT_EQ(parse_terminal_input("\x1b[GGa", false, taught).events,
            (std::vector<InputEvent>{key(0, 0x44), key('a', 0x1E)}));
}

}  // namespace
