#pragma once

#include <cstdint>

namespace pc {

class Pc;

// The stretch of a command that a stop request may end (pc::CommandStop).
// What such a command may leave half-changed on the PC when it is stopped
// (interrupts disabled, the interrupt mask, the speaker sounding, open
// files, the second byte of an extended key in DOS) is taken on entry and
// set back by recover(), as DOS tidies up after a program's break.
class [[nodiscard]] StoppableCommand {
 public:
  explicit StoppableCommand(Pc& pc);
  ~StoppableCommand();
  StoppableCommand(const StoppableCommand&) = delete;
  StoppableCommand& operator=(const StoppableCommand&) = delete;

  // After a CommandStop: the PC as it was on entry, files closed as when
  // the program stops. Costs no cycles, so no clock check can throw.
  void recover();

 private:
  Pc& pc_;
  bool interrupts_enabled_;
  std::uint8_t mask_;
  std::uint8_t speaker_gate_;
};

}  // namespace pc
