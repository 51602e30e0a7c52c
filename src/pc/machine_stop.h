#pragma once

namespace pc {

// Thrown out of the emulated PC when the program's run ends, from however
// deep it is: files and hosts are closed by unwinding.
struct MachineStop {
  enum class Why {
    program_ended,    // the program ended through DOS
    break_requested,  // Ctrl-C or a signal
    time_limit,       // --max-seconds of emulated time have passed
    keys_exhausted,   // the key script has run out and the program waits for a key
    output_failed,    // an output file could not be written (a full disk)
    input_ended,      // at max speed, the program waits on an input that has ended
  };
  Why why;
  int exit_status;
};

// Thrown out of the emulated PC when a person stops the command that runs
// (Ctrl-C in a terminal): it unwinds the command from however deep it is,
// up to the program's main loop, which goes on as after the command.
struct CommandStop {};

}  // namespace pc
