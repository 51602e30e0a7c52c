#pragma once

#include <span>
#include <string>
#include <string_view>

#include "host/app/command_line.h"

namespace host {

// One option of the command line: the parser, --help and the README's
// list all come from this one table.
struct OptionSpec {
  std::string_view name;        // "--input"
  std::string_view short_name;  // "-h", or empty
  std::string_view value;       // what it takes, "FILE"; empty for one that takes none
  std::string_view help;        // its lines, separated by '\n'
  // Takes the value (empty for an option that takes none); throws
  // std::invalid_argument with a message for the user.
  void (*set)(Options& options, const std::string& value);
};

std::span<const OptionSpec> option_table();

// The option a command-line word names, by its long or short name.
const OptionSpec* find_option(std::string_view name);

// The text --help prints, made from the table.
std::string usage_text();

}  // namespace host
