#include "files/sample_files.h"

#include "core/note_text.h"
#include "files/file_error.h"
#include "files/file_name_entry.h"
#include "files/whole_write.h"
#include "sampling/sample_periods.h"

namespace files {

using pc::DosError;

namespace {
constexpr std::uint16_t most_loaded = 0xFFFF;

// The window's samples as playback walks them forward: a window that wraps
// goes on from address 0, never past the buffer's end.
DosError write_window(core::Program& p, std::uint16_t handle) {
  const core::SharedState& s = p.state;
  std::span<const std::uint8_t> buffer(s.BUFFER);
  const std::size_t count = s.window_length();
  const std::size_t to_end = buffer.size() - s.START_ADDR;
  if (count <= to_end) return write_whole(p.pc, handle, buffer.subspan(s.START_ADDR, count));
  DosError error = write_whole(p.pc, handle, buffer.subspan(s.START_ADDR));
  if (error != DosError::none) return error;
  return write_whole(p.pc, handle, buffer.first(count - to_end));
}
std::string shown_name(const core::Program& p) {
  return reinterpret_cast<const char*>(p.files.name());
}

std::string samples_text(std::uint32_t count) {
  return core::grouped(count) + (count == 1 ? " sample" : " samples");
}
}  // namespace

void SAVE(core::Program& p) {
  F_FILE(p);
  pc::DosResult created = p.pc.dos.create_file(p.files.name());
  if (created.error != DosError::none) return ERROR(p, created.error);
  DosError error = write_window(p, created.value);
  // After a failed write the close keeps the earlier file of that name.
  DosError closed = p.pc.dos.close_file(created.value);
  if (error == DosError::none) error = closed;
  if (error != DosError::none) return ERROR(p, error);
  // A raw file keeps no rate: the note says at which one it was taken.
  const core::SharedState& s = p.state;
  p.pc.notes.tell("saved " + shown_name(p) + ": " +
                  samples_text(pc::full_count(s.window_length())) + " (at RATE " +
                  core::hex_word(s.RATE) + ": " +
                  core::rate_text(p.pc.clock.hz(), sampling::read_period(s.RATE)) + ")");
}

void LOAD(core::Program& p) {
  core::SharedState& s = p.state;
  pc::DosResult opened = p.pc.dos.open_file(p.files.name());
  if (opened.error != DosError::none) return ERROR(p, opened.error);
  pc::DosResult read = p.pc.dos.read_file(opened.value, std::span(s.BUFFER).first(most_loaded));
  p.pc.dos.close_file(opened.value);
  // A failed read has changed nothing: BUFSIZE stays too.
  if (read.error != DosError::none) return ERROR(p, read.error);
  s.BUFSIZE = read.value;
  p.pc.notes.tell("loaded " + shown_name(p) + ": " + samples_text(read.value));
}

}  // namespace files
