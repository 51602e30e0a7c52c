#include "soak/key_script_generator.h"

#include <array>
#include <functional>
#include <string_view>

#include "host/text/cp437.h"
#include "soak/sandbox.h"

namespace soak {

namespace {
using Random = std::mt19937_64;

std::size_t below(Random& random, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
}
bool chance(Random& random, double p) {
  return std::bernoulli_distribution(p)(random);
}
template <typename T, std::size_t N>
const T& pick(Random& random, const std::array<T, N>& from) {
  return from[below(random, N)];
}

class Script {
 public:
  explicit Script(Random& random) : random(random) {}
  void key(std::string_view text) {
    out.text += text;
    ++out.keys;
  }
  // Waits, comments and line breaks: no key.
  void extra(std::string_view text) { out.text += text; }

  Random& random;
  GeneratedScript out;
};

// q and x leave the program from the menu and would end most scripts
// early (the highlight and Enter still reach the menu's quit now and then).
void printable_key(Script& s) {
  char c = 0;
  do c = static_cast<char>(0x20 + below(s.random, 95));
  while (c == 'q' || c == 'x' || c == 'Q' || c == 'X');
  s.key(c == '<' ? std::string_view("<lt>") : std::string_view(&c, 1));
}

// A character of the PC's own set beyond ASCII, typed as its glyph.
void cp437_key(Script& s) {
  std::size_t code = 0x80 + below(s.random, 128);
  std::string glyph;
  host::append_utf8(glyph, host::cp437_to_unicode(static_cast<std::uint8_t>(code)));
  s.key(glyph);
}

constexpr std::array<std::string_view, 19> named_keys{
    "<Enter>", "<Esc>",  "<Backspace>", "<Tab>",     "<Up>",   "<Down>", "<Left>",
    "<Right>", "<Home>", "<End>",       "<PgUp>",    "<PgDn>", "<Ins>",  "<Del>",
    "<KP+>",   "<KP->",  "<KP*>",       "<KPEnter>", "<lt>"};

void named_key(Script& s) {
  std::size_t kind = below(s.random, 4);
  if (kind == 0) {
    s.key("<F" + std::to_string(1 + below(s.random, 10)) + ">");
  } else if (kind == 1) {
    char letter = static_cast<char>((chance(s.random, 0.5) ? 'A' : 'a') + below(s.random, 26));
    s.key(std::string(chance(s.random, 0.5) ? "<Ctrl-" : "<Alt-") + letter + ">");
  } else {
    s.key(pick(s.random, named_keys));
  }
}

void any_key(Script& s) {
  std::size_t kind = below(s.random, 10);
  if (kind < 6)
    printable_key(s);
  else if (kind < 9)
    named_key(s);
  else
    cp437_key(s);
}

void wait(Script& s) {
  static constexpr std::array<std::string_view, 8> waits{"<wait 0>",    "<wait 1>",   "<wait 7.5>",
                                                         "<wait 40>",   "<wait 150>", "<wait 600>",
                                                         "<wait 0.01>", "<wait 2500>"};
  s.extra(pick(s.random, waits));
}

void filler(Script& s) {
  static constexpr std::array<std::string_view, 4> fillers{"\n", "\r\n", "<# a comment>", "<#>"};
  s.extra(pick(s.random, fillers));
}

// Names and patterns as a person types them at the name entry: the sample
// files, new ones, other folders and drives, wildcards, nothing, too much.
// None leads out of the run's own folders (a name from the root would be
// this computer's root).
void typed_name(Script& s) {
  static constexpr std::array<std::string_view, 26> names{"SAMPLE1.DAT",
                                                          "sample2.dat",
                                                          "BIG.DAT",
                                                          "EMPTY.DAT",
                                                          "STREAM.STR",
                                                          "lower.dat",
                                                          "SPACE .RAW",
                                                          "SUB\\INNER.DAT",
                                                          "NEW.DAT",
                                                          "OUT",
                                                          "*.*",
                                                          "*.DAT",
                                                          "S?MPLE?.DAT",
                                                          "SUB\\*.*",
                                                          "..\\CANARY.DAT",
                                                          "..\\..\\*.*",
                                                          "D:NEW.DAT",
                                                          "D:*.*",
                                                          "C:X.DAT",
                                                          "D:\\ON_D.DAT",
                                                          "SUB",
                                                          ".",
                                                          "..",
                                                          "CON",
                                                          "A.B.C",
                                                          "12345678.1234"};
  std::size_t kind = below(s.random, 10);
  if (kind < 6) {
    for (char c : pick(s.random, names)) s.key(std::string_view(&c, 1));
  } else if (kind < 9) {
    std::size_t length = below(s.random, 24);
    for (std::size_t i = 0; i < length; ++i) printable_key(s);
  }
  // else: Enter alone
  if (chance(s.random, 0.2)) s.key("<Backspace>");
  s.key("<Enter>");
}

// The view's own keys, now and then while it is still drawing.
void view_keys(Script& s) {
  static constexpr std::array<std::string_view, 8> keys{"<Left>", "<Right>", "<Up>",   "<Down>",
                                                        "<PgUp>", "<PgDn>",  "<Home>", "<End>"};
  for (std::size_t n = below(s.random, 12); n > 0; --n) {
    if (chance(s.random, 0.3)) s.extra("<wait 500>");
    s.key(pick(s.random, keys));
  }
}

void settings_keys(Script& s) {
  static constexpr std::array<std::string_view, 17> keys{
      "+", "-", "<KP+>", "<KP->", "1", "2", "3", "4", "#", "$", "7", "8", "&", "*", "5", "6", "y"};
  for (std::size_t n = 1 + below(s.random, 8); n > 0; --n) s.key(pick(s.random, keys));
}

using Move = std::function<void(Script&)>;
struct WeightedMove {
  int weight;
  Move move;
};

// A command key in either case.
void command(Script& s, char letter) {
  char c = chance(s.random, 0.8) ? letter : static_cast<char>(letter - 'a' + 'A');
  s.key(std::string_view(&c, 1));
}

const std::vector<WeightedMove>& moves() {
  static const std::vector<WeightedMove> table{
      {300, printable_key},
      {120, named_key},
      {20, cp437_key},
      {40, wait},
      {10, filler},
      {60, settings_keys},
      // The reset, often enough that the rate seldom wanders past 0 to
      // FFFF, where one playback lasts hours of emulated time.
      {25, [](Script& s) { command(s, 'y'); }},
      // The menu's highlight and Enter on it.
      {20,
       [](Script& s) {
         for (std::size_t n = below(s.random, 10); n > 0; --n)
           s.key(chance(s.random, 0.5) ? "<Up>" : "<Down>");
         s.key(chance(s.random, 0.8) ? "<Enter>" : "<KPEnter>");
       }},
      // Recording waits for a key first.
      {15,
       [](Script& s) {
         command(s, chance(s.random, 0.5) ? 'r' : 'h');
         any_key(s);
       }},
      {15, [](Script& s) { command(s, chance(s.random, 0.5) ? 'p' : 'i'); }},
      {10,
       [](Script& s) {
         command(s, 'c');
         if (chance(s.random, 0.8))
           s.key(chance(s.random, 0.5) ? "1" : "2");
         else
           any_key(s);
       }},
      {25,
       [](Script& s) {
         command(s, 's');
         view_keys(s);
         any_key(s);
       }},
      // The replay: live keys, the view from inside it, then a key that ends it.
      {20,
       [](Script& s) {
         command(s, 'z');
         for (std::size_t n = below(s.random, 10); n > 0; --n) {
           if (chance(s.random, 0.2)) {
             command(s, 's');
             view_keys(s);
             any_key(s);
           } else {
             settings_keys(s);
           }
           if (chance(s.random, 0.3)) wait(s);
         }
         any_key(s);
       }},
      // Save, load and the streams: a name, then a key for an error
      // message or to stop a recording.
      {40,
       [](Script& s) {
         static constexpr std::array<char, 5> letters{'j', 'k', 'g', 'l', 'm'};
         command(s, pick(s.random, letters));
         typed_name(s);
         if (chance(s.random, 0.5)) wait(s);
         any_key(s);
       }},
      // The directory browser.
      {30,
       [](Script& s) {
         static constexpr std::array<std::string_view, 10> keys{
             "<Down>", "<Up>", "<Right>", "<Left>", "<Home>", "<PgDn>", "d", "D", "p", "P"};
         command(s, 'd');
         for (std::size_t n = below(s.random, 12); n > 0; --n) {
           std::string_view key = pick(s.random, keys);
           s.key(key);
           if (key == "p" || key == "P") typed_name(s);
         }
         static constexpr std::array<std::string_view, 5> leave{"<Esc>", "m", "M", "<Enter>",
                                                                "<Enter>"};
         s.key(pick(s.random, leave));
         if (chance(s.random, 0.5)) any_key(s);  // after a failed load
       }},
      // Training waits on two words and a key after each; guessing goes on
      // until a key is waiting after an answer.
      {10,
       [](Script& s) {
         command(s, chance(s.random, 0.5) ? 't' : 'a');
         for (std::size_t n = 1 + below(s.random, 3); n > 0; --n) {
           s.extra("<wait 3000>");
           any_key(s);
         }
       }},
  };
  return table;
}
}  // namespace

GeneratedScript random_key_script(Random& random, std::size_t key_count) {
  const std::vector<WeightedMove>& table = moves();
  std::vector<int> weights;
  for (const WeightedMove& m : table) weights.push_back(m.weight);
  std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());
  Script s(random);
  while (s.out.keys < key_count) table[choose(random)].move(s);
  return s.out;
}

}  // namespace soak
