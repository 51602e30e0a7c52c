/*
 * Covers the path from a key script's text to the keys a program reads. parse_key_script turns
 * UTF-8 text into keys, each with the wait before it, plus a trailing wait, and throws
 * std::invalid_argument with the byte position on a mistake. ScriptedKeySource then deals those
 * keys out by the machine's clock: poll offers a key once it is due, key_taken starts the wait for
 * the next one, and wait runs the clock on to it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/keys/key_script.h"
#include "pc/machine_stop.h"

namespace {

using host::parse_key_script;
using pc::Key;

TEST(KeyScript, CharactersAndNamedKeysBecomePcKeys) {
  struct Case {
    const char* script;
    Key key;
  };
  // A key is a character and a scan code. Shifted and plain characters share the code of their
  // physical key, as '7' and '&' share 0x08, while the keypad plus differs from the main one by
  // its code alone. Cursor and function keys have character 0, and characters without a key of
  // their own have scan code 0.
  const Case cases[] = {
      {"a", {'a', 0x1E}},      {"A", {'A', 0x1E}},      {"#", {'#', 0x04}},
      {"$", {'$', 0x05}},      {"&", {'&', 0x08}},      {"*", {'*', 0x09}},
      {"+", {'+', 0x0D}},      {"-", {'-', 0x0C}},      {"7", {'7', 0x08}},
      {"<Enter>", {13, 0x1C}}, {"<Esc>", {27, 0x01}},   {"<Backspace>", {8, 0x0E}},
      {"<Tab>", {9, 0x0F}},    {"<Up>", {0, 0x48}},     {"<Down>", {0, 0x50}},
      {"<Left>", {0, 0x4B}},   {"<Right>", {0, 0x4D}},  {"<Home>", {0, 0x47}},
      {"<End>", {0, 0x4F}},    {"<PgUp>", {0, 0x49}},   {"<PgDn>", {0, 0x51}},
      {"<Ins>", {0, 0x52}},    {"<Del>", {0, 0x53}},    {"<F1>", {0, 0x3B}},
      {"<F10>", {0, 0x44}},    {"<KP+>", {'+', 0x4E}},  {"<KP->", {'-', 0x4A}},
      {"<KP*>", {'*', 0x37}},  {"<Ctrl-A>", {1, 0x1E}}, {"<Ctrl-Z>", {26, 0x2C}},
      {"<Alt-X>", {0, 0x2D}},  {"<lt>", {'<', 0x33}},   {"é", {0x82, 0}},
      {"░", {0xB0, 0}},
  };
  for (const Case& c : cases) {
    host::KeyScript script = parse_key_script(c.script);
    ASSERT_EQ(script.keys.size(), 1u) << c.script;
    EXPECT_EQ(script.keys[0].key, c.key) << c.script;
  }
}

// An editor may begin the file with a byte-order mark: it is no key.
TEST(KeyScript, AByteOrderMarkAtTheStartIsSkipped) {
  host::KeyScript script = parse_key_script("\xEF\xBB\xBFq");
  ASSERT_EQ(script.keys.size(), 1u);
  EXPECT_EQ(script.keys[0].key, (Key{'q', 0x10}));
  // A file holding nothing but the mark is an empty script, not an error.
  EXPECT_TRUE(parse_key_script("\xEF\xBB\xBF").keys.empty());
}

TEST(KeyScript, WaitsCommentsAndLineBreaks) {
  // Line breaks and the comment produce no key and do not disturb the 250 ms before b. The two
  // waits after b add up to 15 and, with no key following, become the trailing wait.
  host::KeyScript script = parse_key_script("a<wait 250>\n<# the next key>b<wait 10><wait 5>\r\n");
  ASSERT_EQ(script.keys.size(), 2u);
  EXPECT_EQ(script.keys[0].wait_ms, 0);
  EXPECT_EQ(script.keys[1].wait_ms, 250);
  EXPECT_EQ(script.trailing_wait_ms, 15);
}

TEST(KeyScript, MistakesAreReportedWithTheirPlace) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Each message is searched for as a part of the full text. Bytes count from 1, and "<wait
  // 86400000>" is 15 bytes long, so the wait that pushes the sum over a day begins at byte 16.
  const Case cases[] = {
      {"ab<Foo>", "byte 3: unknown key <Foo>"},
      {"a<Enter", "byte 2: '<' without '>'"},
      {"<wait x>", "byte 1: <wait MS> needs a number"},
      {"<wait -5>", "needs a number"},
      {"<wait nan>", "from 0 to 86400000, not 'nan'"},
      {"<wait inf>", "not 'inf'"},
      {"<wait 1e30>", "not '1e30'"},
      {"<wait 86400001>", "not '86400001'"},
      {"<wait 86400000><wait 1>a", "byte 16: the waits before one key add up to over a day"},
      {"\xFF", "byte 1: not UTF-8"},
      {"\xE2\x82", "not UTF-8"},
      {"a\xED\xA0\x80", "byte 2: not UTF-8"},     // U+D800, a surrogate
      {"\xED\xBF\xBF", "byte 1: not UTF-8"},      // U+DFFF
      {"\xF4\x90\x80\x80", "byte 1: not UTF-8"},  // U+110000
      {"\xE0\x81\x81", "byte 1: not UTF-8"},      // 'A' in three bytes
      {"\xF0\x8F\xBF\xBF", "byte 1: not UTF-8"},  // U+FFFF in four
      {"a\xEF\xBB\xBF", "byte 2: no PC key"},     // a byte-order mark only begins a file
      {"€", "no PC key types this character"},
  };
  for (const Case& c : cases) {
    try {
      parse_key_script(c.script);
      ADD_FAILURE() << c.script;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Days of waits between keys, twelve of them: past what a run may last.
  std::string days;
  // Each round is 16 characters and a legal wait of exactly one day. Cutting off the last round
  // leaves eleven days, which pass, so it is the total that refuses twelve.
  for (int day = 0; day < 12; ++day) days += "<wait 86400000>a";
  EXPECT_NO_THROW(parse_key_script(days.substr(0, days.size() - 16)));
  EXPECT_THROW(parse_key_script(days), std::invalid_argument);
}

TEST(ScriptedKeySource, EachKeyWaitsUntilTheOneBeforeWasRead) {
  constexpr double hz = 1000.0;  // one cycle a millisecond
  // Key a is due at once, but b's 100 ms start when a is taken at cycle 20, so b is absent at 119
  // and there at 120.
  host::ScriptedKeySource source(parse_key_script("a<wait 100>b"), hz);
  pc::Clock clock(hz, pc::Speed::max);
  EXPECT_EQ(source.poll(5)->ch, 'a');
  EXPECT_FALSE(source.poll(500));  // a is not read yet
  source.key_taken(20);
  EXPECT_FALSE(source.poll(119));
  EXPECT_EQ(source.poll(120)->ch, 'b');
  source.key_taken(130);
  EXPECT_TRUE(source.exhausted());
  clock.advance(130);
  try {
    // With every key taken, waiting could never end, so the source stops the machine instead of
    // returning.
    source.wait(clock);
    ADD_FAILURE() << "no key will come";
  } catch (const pc::MachineStop& stop) {
    EXPECT_EQ(stop.why, pc::StopReason::keys_exhausted);
  }
}

TEST(ScriptedKeySource, WaitingRunsTheClockOnToTheNextKey) {
  constexpr double hz = 1000.0;
  host::ScriptedKeySource source(parse_key_script("<wait 40>a"), hz);
  pc::Clock clock(hz, pc::Speed::max);
  // The 40 ms count from cycle 10, when the source is first asked, and not from cycle 0, which is
  // why the clock ends at 50.
  clock.advance(10);
  EXPECT_FALSE(source.poll(clock.now()));
  source.wait(clock);
  EXPECT_EQ(clock.now(), 50u);
  EXPECT_EQ(source.poll(clock.now())->ch, 'a');
}

}  // namespace
