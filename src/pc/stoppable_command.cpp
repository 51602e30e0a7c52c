/*
 * Snapshots interrupt and speaker state while making the command stoppable; recover() restores it,
 * then clears up activity and DOS.
 */
#include "pc/stoppable_command.h"

#include "pc/pc.h"

namespace pc {

StoppableCommand::StoppableCommand(Pc& pc)
    : pc_(pc),
      interrupts_enabled_(pc.interrupts_enabled()),
      mask_(pc.pic.mask()),
      speaker_gate_(pc.speaker.read(Speaker::gate_port)) {
  pc_.clock.set_command_stoppable(true);
}

StoppableCommand::~StoppableCommand() {
  pc_.clock.set_command_stoppable(false);
}

void StoppableCommand::recover() {
  pc_.settle(interrupts_enabled_, mask_);
  // Written straight to the device, because Pc::out would advance the clock.
  pc_.speaker.write(Speaker::gate_port, speaker_gate_);
  pc_.activity.stopped();
  pc_.dos.abandon_after_stop();
}

}  // namespace pc
