#include "host/app/command_line.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace host {

const char usage_text[] =
    "usage: quillmere [options]\n"
    "  --input=sound|silence|FILE   analogue input: channel 1 = first channel,\n"
    "                               channel 2 = second channel (or the first of a mono source),\n"
    "                               the AD573 path = channel 1        (default: sound, else "
    "silence;\n"
    "                                                                  silence with --keys)\n"
    "  --input2=FILE                channel 2 from another file\n"
    "  --input-loop                 repeat a file input from its start when it ends\n"
    "  --output=sound|none|FILE.wav the D/A output                    (default: sound, else none;\n"
    "                                                                  none with --keys)\n"
    "  --output-rate=HZ             WAV output rate, 1000 to 384000    (default 48000)\n"
    "  --da-log=FILE                every D/A write as a line \"CYCLE VALUE\"; first line \"# "
    "clock HZ\"\n"
    "  --speed=realtime|max         (default realtime with a terminal, max with --keys)\n"
    "  --cpu-mhz=F                  emulated CPU clock, 0.5 to 1000    (default 4.772727)\n"
    "  --keys=FILE                  run headless: keys from a key script, no terminal\n"
    "  --screen-dump=FILE           with --keys: the screen when the script has run out\n"
    "  --max-seconds=S              with --keys: stop after S seconds of emulated time\n"
    "                               (0.001 to 1000000)\n"
    "  --drive=X:DIR                DOS drive letter X names directory DIR (none by default)\n"
    "  --help, --version\n"
    "Options take their value after '=' or as the next argument.\n";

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
  if (error != std::errc{} || end != value.data() + value.size() || !(number >= low) ||
      !(number <= high)) {
    char range[96];
    std::snprintf(range, sizeof range, "a number of %s from %g to %g", unit, low, high);
    fail(option + " needs " + range + ", not '" + value + "'");
  }
  return number;
}

bool takes_no_value(const std::string& name) {
  return name == "--help" || name == "--version" || name == "--input-loop";
}

bool takes_value(const std::string& name) {
  for (const char* known :
       {"--input", "--input2", "--output", "--output-rate", "--da-log", "--speed", "--cpu-mhz",
        "--keys", "--screen-dump", "--max-seconds", "--drive"})
    if (name == known) return true;
  return false;
}

void set_option(Options& o, const std::string& name, const std::string& value) {
  if (value.empty()) fail(name + " needs a value");
  if (name == "--input") {
    o.input = value;
    o.input_given = true;
  } else if (name == "--input2") {
    o.input2 = value;
  } else if (name == "--output") {
    o.output = value;
    o.output_given = true;
  } else if (name == "--output-rate") {
    double rate = number_in_range(name, value, 1000, 384000, "hertz");
    if (rate != std::floor(rate))
      fail("--output-rate needs a whole number of hertz, not '" + value + "'");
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
    o.cpu_hz = number_in_range(name, value, min_cpu_mhz, max_cpu_mhz, "MHz") * 1e6;
  } else if (name == "--keys") {
    o.keys = value;
  } else if (name == "--screen-dump") {
    o.screen_dump = value;
  } else if (name == "--max-seconds") {
    o.max_seconds = number_in_range(name, value, 0.001, max_run_seconds, "seconds");
  } else if (name == "--drive") {
    if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0])))
      fail("--drive needs X:DIR, not '" + value + "'");
    std::string folder = value.substr(2);
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
      fail("--drive=" + value + ": " + folder + " is not a folder that exists");
    o.drives[static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])))] = folder;
  }
}
}  // namespace

Options parse_command_line(const std::vector<std::string>& arguments) {
  Options o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    if (!takes_no_value(name) && !takes_value(name))
      fail("unknown option '" + argument + "' (see --help)");
    if (takes_no_value(name)) {
      if (equals != std::string::npos) fail(name + " takes no value");
      o.help |= name == "--help";
      o.version |= name == "--version";
      o.input_loop |= name == "--input-loop";
      continue;
    }
    // Both --name=VALUE and --name VALUE; another option is no value.
    if (equals != std::string::npos)
      set_option(o, name, argument.substr(equals + 1));
    else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--"))
      set_option(o, name, arguments[++i]);
    else
      set_option(o, name, "");
  }
  if (o.input == "none") fail("--input is sound, silence or an audio file, not none");
  if (o.output == "silence") fail("--output is sound, none or a WAV file, not silence");
  if (o.keys.empty() && !o.screen_dump.empty()) fail("--screen-dump goes with --keys");
  if (o.keys.empty() && o.max_seconds) fail("--max-seconds goes with --keys");
  return o;
}

}  // namespace host
