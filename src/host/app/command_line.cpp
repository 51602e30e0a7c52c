#include "host/app/command_line.h"

#include <stdexcept>

#include "host/app/option_table.h"

namespace host {

namespace {
[[noreturn]] void fail(const std::string& why) {
  throw std::invalid_argument(why);
}
}  // namespace

Options parse_command_line(const std::vector<std::string>& arguments) {
  Options o;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A word alone is the input, as sox takes its file.
    if (!argument.starts_with("-")) {
      find_option("--input")->set(o, argument);
      continue;
    }
    std::size_t equals = argument.find('=');
    std::string name = argument.substr(0, equals);
    const OptionSpec* option = find_option(name);
    if (option == nullptr) {
      std::string usage = usage_text();
      usage.pop_back();  // the message's own line end follows
      fail("unknown option '" + argument + "'\n" + usage);
    }
    if (option->value.empty()) {
      if (equals != std::string::npos) fail(name + " takes no value");
      option->set(o, "");
      continue;
    }
    // Both --name=VALUE and --name VALUE; another option is no value.
    std::string value;
    if (equals != std::string::npos)
      value = argument.substr(equals + 1);
    else if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--"))
      value = arguments[++i];
    if (value.empty()) fail(name + " needs a value");
    option->set(o, value);
  }
  if (o.keys.empty() && !o.screen_dump.empty()) fail("--screen-dump goes with --keys");
  if (o.keys.empty() && o.max_seconds) fail("--max-seconds goes with --keys");
  return o;
}

}  // namespace host
