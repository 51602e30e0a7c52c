/*
 * Passes each file request to the host's disk, with a ServiceCall constructed first in every
 * service. Handles from a successful create or open are kept in open_handles_ and leave it on
 * close, so abandon_after_stop can give up exactly those a stopped command still held.
 */
#include <algorithm>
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
  DosResult created = files_.create(asciiz(name));
  if (created.error == DosError::none) open_handles_.push_back(created.value);
  return created;
}

DosResult Dos::open_file(const std::uint8_t* name) {
  ServiceCall call(pc_);
  DosResult opened = files_.open_read(asciiz(name));
  if (opened.error == DosError::none) open_handles_.push_back(opened.value);
  return opened;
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
  // Delisted before the host closes it, so a handle whose close reports an error is not abandoned
  // later as well.
  std::erase(open_handles_, handle);
  return files_.close(handle);
}

// Makes no ServiceCall, since recovery after a stop must spend no cycles.
void Dos::abandon_after_stop() {
  for (std::uint16_t handle : open_handles_) files_.abandon(handle);
  open_handles_.clear();
  pending_scan_code_.reset();
}

}  // namespace pc
