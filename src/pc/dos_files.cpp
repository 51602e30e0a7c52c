#include <cstring>

#include "pc/dos.h"
#include "pc/pc.h"

// The file services of interrupt 21h: each is one service call, whatever it
// moves, with the host deciding what the disk does.

namespace pc {

namespace {
std::string_view asciiz(const std::uint8_t* name) {
  const char* text = reinterpret_cast<const char*>(name);
  return {text, std::strlen(text)};
}
}  // namespace

DosResult Dos::create_file(const std::uint8_t* name) {
  ServiceCall call(pc_);
  return files_.create(asciiz(name));
}

DosResult Dos::open_file(const std::uint8_t* name) {
  ServiceCall call(pc_);
  return files_.open_read(asciiz(name));
}

DosResult Dos::read_file(std::uint16_t handle, std::span<std::uint8_t> into) {
  ServiceCall call(pc_);
  return files_.read(handle, into);
}

DosResult Dos::write_file(std::uint16_t handle, std::span<const std::uint8_t> from) {
  ServiceCall call(pc_);
  return files_.write(handle, from);
}

DosError Dos::commit_file(std::uint16_t handle) {
  ServiceCall call(pc_);
  return files_.commit(handle);
}

DosError Dos::close_file(std::uint16_t handle) {
  ServiceCall call(pc_);
  return files_.close(handle);
}

}  // namespace pc
