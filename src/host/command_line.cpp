/*
 * Turns the argument list into an Options in one pass, then checks the rules that span several
 * options or the words they share. Except for --help and --version, an option must be written
 * --name=value with a value that is not empty. Every refusal is thrown as std::invalid_argument
 * with a text meant for the person, so a caller never receives half-checked options.
 */
#include "host/command_line.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace host {

const char usage_text[] =
    "usage: quillmere [options]\n"
    "  --input=sound|silence|FILE   analogue input: channel 1 = first channel,\n"
    "                               channel 2 = second channel (or the first of a mono source),\n"
    "                               the AD573 path = channel 1        (default: sound, else "
    "silence)\n"
    "  --input2=FILE                channel 2 from another file\n"
    "  --output=sound|none|FILE.wav the D/A output                    (default: sound, else none)\n"
    "  --output-rate=HZ             sample rate of a WAV output        (default 48000)\n"
    "  --da-log=FILE                every D/A write as a line \"CYCLE VALUE\"; first line \"# "
    "clock HZ\"\n"
    "  --speed=realtime|max         (default realtime with a terminal, max with --keys)\n"
    "  --cpu-mhz=F                  emulated CPU clock                 (default 4.772727)\n"
    "  --keys=FILE                  run headless: keys from a key script, no terminal\n"
    "  --screen-dump=FILE           with --keys: the screen when the script has run out\n"
    "  --max-seconds=S              with --keys: stop after S seconds of emulated time\n"
    "  --help, --version\n";

namespace {
[[noreturn]] void fail(const std::string& why) {
  throw std::invalid_argument(why);
}

double positive_number(const std::string& option, const std::string& value) {
  double number = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars stops at the first character that does not fit, so the test of the end refuses
  // "48k". Writing !(number > 0) instead of number <= 0 also refuses a NaN, for which every
  // comparison is false.
  if (error != std::errc{} || end != value.data() + value.size() || !(number > 0))
    fail(option + " needs a positive number, not '" + value + "'");
  return number;
}
}  // namespace

Options parse_command_line(const std::vector<std::string>& arguments) {
  Options o;
  for (const std::string& argument : arguments) {
    if (argument == "--help") {
      // Only a flag is set: the arguments that follow are still parsed and can still fail.
      o.help = true;
      continue;
    }
    if (argument == "--version") {
      o.version = true;
      continue;
    }
    // The first '=' splits the argument, so a value may hold others: "--keys=a=b.txt" gives the
    // name "--keys" and the value "a=b.txt".
    std::size_t equals = argument.find('=');
    if (!argument.starts_with("--") || equals == std::string::npos)
      fail("unknown option '" + argument + "' (see --help)");
    std::string name = argument.substr(0, equals);
    std::string value = argument.substr(equals + 1);
    if (value.empty()) fail(name + " needs a value");
    if (name == "--input") {
      o.input = value;
      // Tells an input that was asked for from the default, which the text alone cannot do when
      // both are equal.
      o.input_given = true;
    } else if (name == "--input2") {
      o.input2 = value;
    } else if (name == "--output") {
      o.output = value;
      o.output_given = true;
    } else if (name == "--output-rate") {
      double rate = positive_number(name, value);
      if (rate != static_cast<int>(rate) || rate < 1000 || rate > 384000)
        fail("--output-rate needs a whole number of hertz from 1000 to 384000");
      o.output_rate_hz = static_cast<int>(rate);
    } else if (name == "--da-log") {
      o.da_log = value;
    } else if (name == "--speed") {
      if (value == "realtime")
        o.speed = pc::Speed::realtime;
      else if (value == "max")
        o.speed = pc::Speed::max;
      else
        fail("--speed is realtime or max, not '" + value + "'");
    } else if (name == "--cpu-mhz") {
      // Megahertz become hertz: 4.772727 is kept as 4772727.
      o.cpu_hz = positive_number(name, value) * 1e6;
    } else if (name == "--keys") {
      o.keys = value;
    } else if (name == "--screen-dump") {
      o.screen_dump = value;
    } else if (name == "--max-seconds") {
      o.max_seconds = positive_number(name, value);
    } else if (name == "--drive") {
      // The shortest value is a letter, a colon and one more character. The cast matters because
      // isalpha is undefined for a negative char.
      if (value.size() < 3 || value[1] != ':' ||
          !std::isalpha(static_cast<unsigned char>(value[0])))
        fail("--drive needs X:DIR, not '" + value + "'");
      // The upper-case key makes c: and C: one drive, and a later option replaces an earlier one:
      // "c:games" stores "games" under 'C'.
      o.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] =
          value.substr(2);
    } else {
      fail("unknown option '" + name + "' (see --help)");
    }
  }
  // The loop stores any text for --input and --output, so a word that belongs to the other option
  // has to be caught here or it would pass on as if it were a file name.
  if (o.input == "none") fail("--input is sound, silence or an audio file, not none");
  if (o.output == "silence") fail("--output is sound, none or a WAV file, not silence");
  // These checks wait until the loop is over, so --keys may come after the options that need it.
  // An empty o.keys means it was not given, since empty values are refused above.
  if (o.keys.empty() && !o.screen_dump.empty()) fail("--screen-dump goes with --keys");
  if (o.keys.empty() && o.max_seconds) fail("--max-seconds goes with --keys");
  return o;
}

}  // namespace host
