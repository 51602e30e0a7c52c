#include "support/test_machine.h"

#include "core/main_menu.h"

namespace testing_support {

TestMachine::TestMachine(const std::string& key_script)
    : keys(std::make_unique<host::ScriptedKeySource>(host::parse_key_script(key_script),
                                                     pc::timing::default_clock_hz)) {
  pc::Hosts hosts;
  hosts.keys = keys.get();
  hosts.input = &input;
  hosts.output = &output;
  hosts.speaker = &speaker;
  pc = std::make_unique<pc::Pc>(pc::PcConfig{}, hosts);
  program = std::make_unique<core::Program>(*pc);
}

pc::MachineStop TestMachine::run() {
  try {
    core::START(*program);
  } catch (const pc::MachineStop& stop) {
    return stop;
  }
}

std::optional<pc::MachineStop> TestMachine::call(
    const std::function<void(core::Program&)>& routine) {
  try {
    routine(*program);
  } catch (const pc::MachineStop& stop) {
    return stop;
  }
  return std::nullopt;
}

std::string TestMachine::row_text(int row) const {
  pc::VideoSnapshot s = screen();
  std::string text;
  for (int column = 0; column < pc::text_columns; ++column)
    text += static_cast<char>(s.character(row, column));
  return text;
}

}  // namespace testing_support
