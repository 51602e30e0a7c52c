/*
 * Gathers the files the options name into one pair of lists, from which both the path check and
 * the disk's list of own files are made, so a file option added to option_files reaches both.
 */
#include "host/app/option_files.h"

namespace host {

bool is_device_word(const std::string& value) {
  return value == "sound" || value == "silence" || value == "none";
}

OptionFiles option_files(const Options& o) {
  OptionFiles files;
  if (!is_device_word(o.input)) files.inputs.push_back({"--input", o.input});
  // Unlike --input, any value here is a file name, even "sound".
  if (!o.input2.empty()) files.inputs.push_back({"--input2", o.input2});
  if (!o.keys.empty()) files.inputs.push_back({"--keys", o.keys});
  for (const std::string& output : o.outputs)
    if (!is_device_word(output)) files.outputs.push_back({"--output", output});
  if (!o.da_log.empty()) files.outputs.push_back({"--da-log", o.da_log});
  if (!o.screen_dump.empty()) files.outputs.push_back({"--screen-dump", o.screen_dump});
  return files;
}

void check_option_paths(const Options& o) {
  OptionFiles files = option_files(o);
  check_paths(files.inputs, files.outputs);
}

std::vector<std::filesystem::path> own_files(const Options& o) {
  OptionFiles files = option_files(o);
  std::vector<std::filesystem::path> own;
  // Inputs count as own files too, not just what the run writes.
  for (const auto* named : {&files.inputs, &files.outputs})
    for (const NamedPath& file : *named) own.emplace_back(file.path);
  return own;
}

}  // namespace host
