/*
 * Streams samples between the buffer and a disk file, one block at a time, for recordings and
 * playbacks longer than memory. Both commands ask for a name, show their message, open the file
 * and keep its handle in FILEHN. They then alternate between sampling and disk transfer, both
 * through the start of BUFFER, so earlier contents are lost. Once the file is open, each way out
 * goes through end_stream, which closes it.
 */
#include "files/streaming.h"

#include "console/console.h"
#include "core/messages.h"
#include "core/note_text.h"
#include "files/file_error.h"
#include "files/file_name_entry.h"
#include "files/whole_write.h"
#include "sampling/playback.h"
#include "sampling/recording.h"

namespace files {

using pc::DosError;

namespace {
// The largest count that fits DOS's 16-bit byte count.
constexpr std::uint16_t piece_bytes = 0xFFFF;

// Steps 1 and 2 of both: the name, then the message on the name's screen.
void enter_name_and_show(core::Program& p, const char* message) {
  F_FILE(p);
  console::LOCATE(p.pc, 0x0400);
  console::print(p.pc, message);
}

// Ends the stream: the file closed, and the first trouble met reported.
void end_stream(core::Program& p, DosError trouble) {
  DosError closed = p.pc.dos.close_file(p.files.FILEHN);
  // An earlier error takes precedence; a failed close is reported only if nothing went wrong
  // before.
  if (trouble == DosError::none) trouble = closed;
  if (trouble != DosError::none) ERROR(p, trouble);
}
}  // namespace

void INF_REC(core::Program& p) {
  core::SharedState& s = p.state;
  enter_name_and_show(p, core::MSG5);
  pc::DosResult created = p.pc.dos.create_file(p.files.name());
  if (created.error != DosError::none) return ERROR(p, created.error);
  p.files.FILEHN = created.value;
  // Committed at once, the recording is the file of that name from its
  // start, so a stop keeps every block written whole.
  DosError trouble = p.pc.dos.commit_file(p.files.FILEHN);
  pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::streaming, p.pc.clock.now(),
                                                  sampling::capture_block_cycles(s), 0});
  std::uint64_t blocks = 0;
  // If the commit failed, no block is captured and end_stream reports the error.
  while (trouble == DosError::none) {
    // Other commands share this setting, while the file takes the buffer in ascending order from
    // address 0.
    s.direction = core::Direction::forward;
    sampling::capture_block(p);
    trouble = write_whole(p.pc, p.files.FILEHN, std::span(s.BUFFER).first(s.BUFSIZE));
    if (trouble == DosError::none) ++blocks;
    // Checked only after a complete write, so a key pressed during a block does not cut it short.
    // The key is only looked at, not read.
    if (trouble == DosError::none && p.pc.dos.key_waiting() != 0) break;
  }
  // Told before end_stream, because ERROR waits for a key there. After trouble it counts just the
  // blocks written whole.
  p.pc.notes.tell("recorded " + core::grouped(blocks) + (blocks == 1 ? " block" : " blocks") +
                  " to " + reinterpret_cast<const char*>(p.files.name()));
  end_stream(p, trouble);
}

void INF_PLAY(core::Program& p) {
  core::SharedState& s = p.state;
  enter_name_and_show(p, core::MSG7);
  pc::DosResult opened = p.pc.dos.open_file(p.files.name());
  if (opened.error != DosError::none) return ERROR(p, opened.error);
  p.files.FILEHN = opened.value;
  pc::AnnouncedActivity announced(p.pc.activity, {pc::Activity::Kind::streaming, p.pc.clock.now(),
                                                  sampling::play_block_cycles(s), 0});
  for (;;) {
    pc::DosResult read = p.pc.dos.read_file(p.files.FILEHN, std::span(s.BUFFER).first(piece_bytes));
    if (read.error != DosError::none) return end_stream(p, read.error);
    // A short piece ends playback unplayed: a file of 100,000 bytes plays from its first piece and
    // stops at the second, which has 34,465.
    if (read.value != piece_bytes) return end_stream(p, DosError::none);
    sampling::play_block(p);
  }
}

}  // namespace files
