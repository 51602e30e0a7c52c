/*
 * Holds the command line's options as rows of one table, each with its names, its help and a
 * function that stores the value in Options. find_option gives the row for a word, and usage_text
 * walks the same rows in order, so a new row is both found and listed. The set functions refuse a
 * bad value by throwing through fail. input_given and output_given carry state from one call to
 * the next, which is how a second input is refused and the default output replaced just once.
 */
#include "host/app/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace host {

namespace {
[[noreturn]] void fail(const std::string& why) {
  throw std::invalid_argument(why);
}

// A finite number within [low, high]; anything else, inf and nan included,
// is refused with the range.
double number_in_range(const std::string& option, const std::string& value, double low, double high,
                       const char* unit) {
  double number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The end check refuses trailing text, as in "48k". The comparisons are negated because each
  // comparison with nan is false, so a plain `number < low` would let nan through.
  if (error != std::errc{} || end != value.data() + value.size() || !(number >= low) ||
      !(number <= high)) {
    char range[96];
    std::snprintf(range, sizeof range, "a number of %s from %g to %g", unit, low, high);
    fail(option + " needs " + range + ", not '" + value + "'");
  }
  return number;
}

void set_input(Options& o, const std::string& value) {
  if (value == "none") fail("--input is sound, silence or an audio file, not none");
  if (o.input_given) fail("one input only: --input (or a FILE alone) is given twice");
  o.input = value;
  o.input_given = true;
}

// The first --output replaces the default; none adds nothing.
void add_output(Options& o, const std::string& value) {
  if (value == "silence") fail("--output is sound, none or a WAV file, not silence");
  // Only the first call clears the default, so --output=sound followed by --output=a.wav keeps
  // both. "none" returns before anything is added: alone it leaves the list empty, and after a
  // file it leaves that file in place.
  if (!o.output_given) o.outputs.clear();
  o.output_given = true;
  if (value == "none") return;
  for (const std::string& given : o.outputs)
    if (value == given) fail("--output=" + value + " is given twice");
  o.outputs.push_back(value);
}

void set_output_rate(Options& o, const std::string& value) {
  double rate = number_in_range("--output-rate", value, 1000, 384000, "hertz");
  // "44100.5" is refused here, while "44.1e3" passes as 44100. The range already checked fits an
  // int, so the cast below is exact.
  if (rate != std::floor(rate))
    fail("--output-rate needs a whole number of hertz, not '" + value + "'");
  o.output_rate_hz = static_cast<int>(rate);
}

void set_speed(Options& o, const std::string& value) {
  if (value == "realtime")
    o.speed = pc::Speed::realtime;
  else if (value == "max")
    o.speed = pc::Speed::max;
  else
    fail("--speed is realtime or max, not '" + value + "'");
}

void set_drive(Options& o, const std::string& value) {
  // Three characters are the least that hold a letter, the colon and a folder name. The cast to
  // unsigned char matters because isalpha is undefined for negative values, which a plain char may
  // hold.
  if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
    fail("--drive needs X:DIR, not '" + value + "'");
  std::string folder = value.substr(2);
  std::error_code error;
  // With the error_code overload a path that cannot be examined counts as no folder and gets the
  // message below, instead of throwing a filesystem_error.
  if (!std::filesystem::is_directory(folder, error))
    fail("--drive=" + value + ": " + folder + " is not a folder that exists");
  // The key is upper case, so c:DIR and C:DIR set the same drive and the later one replaces the
  // earlier.
  o.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] = folder;
}

constexpr std::size_t help_column = 31;

// The order of the rows is the order of the help. The lambdas capture nothing, which lets them
// convert to the plain function pointer in OptionSpec.
const OptionSpec options[] = {
    {"--input", "", "sound|silence|FILE",
     "analogue input: channel 1 = first channel,\n"
     "channel 2 = second channel (or the first of a mono source),\n"
     "the AD573 path = channel 1        (default: sound, else silence;\n"
     "                                   silence with --keys)",
     set_input},
    {"--input2", "", "FILE", "channel 2 from another file",
     [](Options& o, const std::string& v) { o.input2 = v; }},
    {"--input-loop", "", "", "repeat a file input from its start when it ends",
     [](Options& o, const std::string&) { o.input_loop = true; }},
    {"--output", "", "sound|none|FILE.wav",
     "the D/A output; give it twice      (default: sound, else none;\n"
     "for sound and a WAV file at once   none with --keys)",
     add_output},
    {"--output-rate", "", "HZ", "WAV output rate, 1000 to 384000    (default 48000)",
     set_output_rate},
    {"--da-log", "", "FILE", "every D/A write as a line \"CYCLE VALUE\"; first line \"# clock HZ\"",
     [](Options& o, const std::string& v) { o.da_log = v; }},
    {"--speed", "", "realtime|max", "(default realtime with a terminal, max with --keys)",
     set_speed},
    {"--cpu-mhz", "", "F", "emulated CPU clock, 0.5 to 1000    (default 4.772727)",
     [](Options& o, const std::string& v) {
       // The range is checked in MHz, as the user types it, and the result stored in Hz: 4.772727
       // becomes 4772727.
       o.cpu_hz = number_in_range("--cpu-mhz", v, min_cpu_mhz, max_cpu_mhz, "MHz") * 1e6;
     }},
    {"--keys", "", "FILE", "run headless: keys from a key script, no terminal",
     [](Options& o, const std::string& v) { o.keys = v; }},
    {"--screen-dump", "", "FILE", "with --keys: the screen when the script has run out",
     [](Options& o, const std::string& v) { o.screen_dump = v; }},
    {"--max-seconds", "", "S",
     "with --keys: stop after S seconds of emulated time\n"
     "(0.001 to 1000000)",
     [](Options& o, const std::string& v) {
       o.max_seconds = number_in_range("--max-seconds", v, 0.001, max_run_seconds, "seconds");
     }},
    {"--drive", "", "X:DIR", "DOS drive letter X names directory DIR (none by default)", set_drive},
    {"--help", "-h", "", "this list", [](Options& o, const std::string&) { o.help = true; }},
    {"--version", "", "", "the program's version",
     [](Options& o, const std::string&) { o.version = true; }},
};
}  // namespace

std::span<const OptionSpec> option_table() {
  return options;
}

// Matches whole names only and returns null for an unknown word. The test for an empty short name
// keeps an empty word from matching a row that has none.
const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : options)
    if (name == option.name || (!option.short_name.empty() && name == option.short_name))
      return &option;
  return nullptr;
}

std::string usage_text() {
  std::string text = "usage: quillmere [options] [FILE]\n";
  for (const OptionSpec& option : options) {
    std::string label = "  ";
    if (!option.short_name.empty()) label += std::string(option.short_name) + ", ";
    label += option.name;
    if (!option.value.empty()) label += "=" + std::string(option.value);
    // Pads the label to the help column, with at least one blank after it: "  -h, --help" grows
    // from 12 to 31 characters, while a label of 31 or more would push its first help line right.
    label.resize(std::max(label.size() + 1, help_column), ' ');
    std::string_view help = option.help;
    // Takes one help line per pass; the first follows the label, the others are indented by the
    // same column. Without a further newline, end is npos and substr takes the rest.
    for (std::size_t line = 0;; ++line) {
      std::size_t end = help.find('\n');
      text += (line == 0 ? label : std::string(help_column, ' ')) +
              std::string(help.substr(0, end)) + "\n";
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  return text +
         "Options take their value after '=' or as the next argument. A FILE alone is the\n"
         "input, as --input=FILE.\n";
}

}  // namespace host
