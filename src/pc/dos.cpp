/*
 * Runs the console services on top of the keyboard, video and bell, and ends the program by
 * throwing. Printed and typed characters go out through echo; line input and the key check share
 * the scan code that a key read leaves pending.
 */
#include "pc/dos.h"

#include "pc/machine_stop.h"
#include "pc/pc.h"

namespace pc {

namespace {
constexpr std::uint8_t backspace = 0x08, carriage_return = 0x0D, escape = 0x1B;
}  // namespace

void Dos::echo(std::uint8_t character) {
  if (pc_.video.write_teletype(character)) pc_.bios.bell();
}

void Dos::print_character(std::uint8_t character) {
  ServiceCall call(pc_);
  echo(character);
}

std::uint8_t Dos::read_key_no_echo() {
  ServiceCall call(pc_);
  if (pending_scan_code_) {
    std::uint8_t scan_code = *pending_scan_code_;
    pending_scan_code_.reset();
    return scan_code;
  }
  Key key = pc_.bios.read_key();
  // An extended key takes two calls: F1 returns 0 here, and the next call returns 0x3B without
  // waiting for a key.
  if (key.ch == 0) pending_scan_code_ = key.scan;
  return key.ch;
}

void Dos::print_string(const char* text) {
  ServiceCall call(pc_);
  for (; *text != '$'; ++text) echo(static_cast<std::uint8_t>(*text));
}

void Dos::buffered_input(std::uint8_t* buffer) {
  ServiceCall call(pc_);
  const std::uint8_t capacity = buffer[0];
  std::uint8_t count = 0;
  auto erase_last = [&] {
    --count;
    echo(backspace);
    echo(' ');
    echo(backspace);
  };
  for (;;) {
    std::uint8_t character = read_key_no_echo();
    if (character == 0) {
      // Takes the scan code left pending, or F1's 0x3B would enter the line as ';'.
      read_key_no_echo();  // editing keys of the DOS template are not offered
    } else if (character == carriage_return) {
      buffer[2 + count] = carriage_return;
      buffer[1] = count;
      echo(carriage_return);
      return;
    } else if (character == backspace) {
      if (count > 0) erase_last();
    } else if (character == escape) {
      while (count > 0) erase_last();
    } else if (character < 0x20) {
      // Other control characters have no place in a line of text.
    } else if (count + 1 < capacity) {
      // One place stays free for the carriage return: a capacity of 5 takes 4 characters, and
      // buffer[1] counts only those.
      buffer[2 + count++] = character;
      echo(character);
    } else {
      pc_.bios.bell();
    }
  }
}

std::uint8_t Dos::key_waiting() {
  ServiceCall call(pc_);
  pc_.service_keyboard();
  // A pending scan code counts as a key, though the keyboard buffer may be empty.
  return (pending_scan_code_ || !pc_.keyboard.buffer_empty()) ? 0xFF : 0x00;
}

void Dos::terminate(std::uint8_t exit_status) {
  throw MachineStop{StopReason::program_ended, exit_status};
}

}  // namespace pc
