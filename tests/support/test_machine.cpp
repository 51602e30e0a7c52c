/*
 * Builds an emulated PC out of the test doubles and whatever real hosts are given, then runs the
 * program on it. The constructor gathers the host pointers, makes the PC from them and puts the
 * program on top of the PC. A stop travels up through the running routine as a thrown MachineStop,
 * which run() and call() catch and hand back as a value for the test to check.
 */
#include "support/test_machine.h"

#include "menu/main_menu.h"

namespace testing_support {

TestMachine::TestMachine(const std::string& key_script) : TestMachine(key_script, MachineHosts{}) {}

TestMachine::TestMachine(const std::string& key_script, const MachineHosts& real)
    : keys(std::make_unique<host::ScriptedKeySource>(host::parse_key_script(key_script),
                                                     real.clock_hz)) {
  pc::Hosts hosts;
  hosts.keys = keys.get();
  // A null pointer here picks the machine's own double; given a real host, the double of that kind
  // records nothing.
  hosts.input = real.input != nullptr ? real.input : &input;
  hosts.output = real.output != nullptr ? real.output : &output;
  hosts.speaker = real.speaker != nullptr ? real.speaker : &speaker;
  hosts.files = real.files;
  hosts.wall = real.wall;
  hosts.screen = real.screen;
  pc = std::make_unique<pc::Pc>(pc::PcConfig{real.clock_hz, real.speed, real.breaks, &stop_request},
                                hosts);
  program = std::make_unique<core::Program>(*pc);
}

pc::MachineStop TestMachine::run() {
  try {
    menu::START(*program);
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
