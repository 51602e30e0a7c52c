/*
 * Carries out screen, keyboard and speaker requests through the PC object's video, DOS, port and
 * clock members, keeping no state of its own. Clearing goes through fill, and packed positions are
 * split into row and column before the video calls.
 */
#include "console/console.h"

namespace console {

namespace {
constexpr std::uint16_t beep_divisor = 0x0200;  // about 2,330 Hz
constexpr pc::Cycles beep_iterations = 65535;
}  // namespace

void LOCATE(pc::Pc& pc, std::uint16_t position) {
  pc.video.set_cursor_position(0, row_of(position), column_of(position));
}

void CLR_SCRN(pc::Pc& pc) {
  fill(pc, 0, 0, 24, 79, 0x07);
}

void NO_CUR(pc::Pc& pc) {
  fill(pc, 23, 78, 23, 79, 0x00);
  LOCATE(pc, 0x4E00);  // row 78: off the screen, so no cursor shows
}

void BEEP(pc::Pc& pc) {
  bool interrupts_were_enabled = pc.interrupts_enabled();
  pc.cli();
  // 0xB6 selects timer channel 2, low byte then high byte, square wave, so the two divisor writes
  // must follow in that order.
  pc.out(pc::Speaker::timer_control_port, 0xB6);
  pc.out(pc::Speaker::timer_data_port, beep_divisor & 0xFF);
  pc.out(pc::Speaker::timer_data_port, beep_divisor >> 8);
  std::uint8_t gate = pc.in(pc::Speaker::gate_port);
  pc.out(pc::Speaker::gate_port, gate | 0x03);
  pc.clock.advance(beep_iterations * pc::timing::delay_iteration);
  // Clears both speaker bits whatever they were before; the other bits go back as read.
  pc.out(pc::Speaker::gate_port, gate & ~0x03);
  if (interrupts_were_enabled) pc.sti();
}

void fill(pc::Pc& pc, std::uint8_t top, std::uint8_t left, std::uint8_t bottom, std::uint8_t right,
          std::uint8_t attribute) {
  // A scroll count of 0 blanks the whole rectangle.
  pc.video.scroll_up(0, attribute, top, left, bottom, right);
}

void print(pc::Pc& pc, const char* message) {
  pc.dos.print_string(message);
}

std::uint8_t read_cell(pc::Pc& pc) {
  return pc.video.read_character(0);
}

void set_cursor_shape(pc::Pc& pc, std::uint16_t shape) {
  pc.video.set_cursor_shape(row_of(shape), column_of(shape));
}

std::uint8_t read_whole_key(pc::Pc& pc) {
  const std::uint8_t character = pc.dos.read_key_no_echo();
  if (character == 0) pc.dos.read_key_no_echo();
  return character;
}

}  // namespace console
