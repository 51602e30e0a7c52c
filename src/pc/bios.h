#pragma once

#include "pc/key.h"

namespace pc {

class Pc;

// BIOS services beyond video (which class Video provides): the keyboard
// read of interrupt 16h and the bell the teletype output rings.
class Bios {
 public:
  explicit Bios(Pc& pc) : pc_(pc) {}

  // 16h function 00h: wait for a key and take it from the buffer.
  Key read_key();
  // The teletype's bell: a short tone through timer channel 2.
  void bell();

 private:
  Pc& pc_;
};

// A BIOS or DOS service runs with interrupts enabled and returns with the
// caller's interrupt flag.
class ServiceCall {
 public:
  explicit ServiceCall(Pc& pc);
  ~ServiceCall();
  ServiceCall(const ServiceCall&) = delete;
  ServiceCall& operator=(const ServiceCall&) = delete;

 private:
  Pc& pc_;
  bool interrupts_were_enabled_;
};

}  // namespace pc
