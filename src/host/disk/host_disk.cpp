/*
 * Turns DOS file calls on handles into calls on host files, with one slot in `files_` for each
 * handle. Creating and opening both start in begin_open, which settles the name, a free handle and
 * the folder; a slot counts as taken once it holds a read descriptor or an open ReplacingFile.
 * Reads and writes then go through a WAV converter where the slot has one. Searches run beside
 * this in `search_`, and share with the opens the flag that lets listing_note speak.
 */
#include "host/disk/host_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/dos_errors.h"
#include "host/disk/search_pattern.h"
#include "host/io/file_calls.h"
#include "pc/machine_stop.h"

namespace host {

using pc::DosError;
using pc::DosResult;

namespace {
// DOS's wildcards name no file.
bool has_wildcard(std::string_view dos_name) {
  return dos_name.find_first_of("*?") != std::string_view::npos;
}

std::string with_thousands(std::size_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so that an insertion never shifts a place still to come: 1234567 becomes
  // 1234,567 and then 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}
}  // namespace

HostDisk::HostDisk(DriveMap drives, HostDiskSettings settings)
    : drives_(std::move(drives)),
      breaks_(settings.breaks),
      wav_rate_hz_(std::move(settings.wav_rate_hz)),
      guarded_(std::move(settings.own_files)) {}

HostDisk::~HostDisk() {
  for (OpenFile& file : files_)
    if (file.read_fd >= 0) ::close(file.read_fd);
  // Each file being written is abandoned by its own destructor.
}

ResolvedName HostDisk::resolve(std::string_view dos_name) const {
  return resolve_dos_name(dos_name, drives_, list_directory);
}

HostDisk::OpenFile* HostDisk::file_of(std::uint16_t handle) {
  // Handle 5 is slot 0 and handle 19 is slot 14; a number outside that range, or a slot not in
  // use, gives null.
  if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
  OpenFile& file = files_[handle - first_handle];
  return file.in_use() ? &file : nullptr;
}

std::optional<std::uint16_t> HostDisk::free_handle() const {
  for (std::uint16_t i = 0; i < handle_count; ++i)
    if (!files_[i].in_use()) return static_cast<std::uint16_t>(first_handle + i);
  return std::nullopt;
}

// The checks run in a fixed order and the first failure wins, so a bad path is reported even when
// no handle is free. Nothing is reserved here: the handle stays free until the caller fills its
// slot, so a failed open has no handle to give back.
HostDisk::Opening HostDisk::begin_open(std::string_view name, bool follow_link) {
  listing_noted_ = false;
  Opening o;
  o.resolved = resolve(name);
  if (o.resolved.error != DosError::none) {
    o.error = o.resolved.error;
  } else if (has_wildcard(name)) {
    o.error = DosError::path_not_found;
  } else if (std::optional<std::uint16_t> handle = free_handle(); !handle) {
    o.error = DosError::too_many_open_files;
  } else {
    o.handle = *handle;
    o.error = find_place(o.resolved.drive, o.resolved.relative, follow_link, o.place);
  }
  return o;
}

DosResult HostDisk::create(std::string_view name) {
  Opening o = begin_open(name, /*follow_link=*/true);
  if (o.error != DosError::none) return {0, o.error};
  const Place& place = o.place;
  DosError error = DosError::none;
  if (place.name.empty() || place.name == "." || place.name == "..")
    return {0, DosError::access_denied};  // a folder itself
  struct stat old;
  bool replacing = fstatat(place.folder.get(), place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return {0, DosError::access_denied};
    error = guarded_.refusal(place.folder.get(), place.name, old);
    if (error != DosError::none) return {0, error};
  }
  OpenFile& file = files_[o.handle - first_handle];
  int failed = file.written.create(place.folder.get(), place.name, replacing ? &old : nullptr);
  // Closing a written file leaves its converter in the slot, so it must go before the slot serves
  // a file that may not be a WAV.
  file.wav_save.reset();
  if (failed == 0 && names_wav(name))
    failed = file.wav_save.emplace(wav_rate_hz_()).begin(file.written);
  // This also covers a header that could not be written: the file is open by then, and without
  // this the slot would stay in use.
  if (failed != 0) file.written.abandon();
  if (failed != 0) return {0, dos_error_of(failed, Missing::folder)};
  return {o.handle, DosError::none};
}

DosResult HostDisk::open_read(std::string_view name) {
  Opening o = begin_open(name, /*follow_link=*/false);
  if (o.error != DosError::none) return {0, o.error};
  // Non-blocking, so that a FIFO or a device is looked at without waiting.
  int fd = open_below(o.resolved.drive, o.resolved.relative, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return {0, dos_error_of(errno)};
  struct stat st {};
  int flags = 0;
  // Non-blocking mode was only for the opening; it is taken off again so that later reads wait for
  // their data.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags = fcntl(fd, F_GETFL)) < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return {0, DosError::access_denied};
  }
  DosError refused = DosError::none;
  // Assigned even when there is no converter, so that one left by the slot's earlier file cannot
  // answer for this one.
  files_[o.handle - first_handle].wav_load = WavLoad::open(fd, refused);
  if (refused != DosError::none) {
    ::close(fd);
    return {0, refused};
  }
  files_[o.handle - first_handle].read_fd = fd;
  return {o.handle, DosError::none};
}

DosResult HostDisk::read(std::uint16_t handle, std::span<std::uint8_t> into) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return {0, DosError::invalid_handle};
  if (file->read_fd < 0) return {0, DosError::access_denied};
  if (file->wav_load) return file->wav_load->read(into);
  // The buffer only grows, so repeated reads of one size allocate once.
  read_space_.resize(std::max(read_space_.size(), into.size()));
  std::size_t done = 0;
  while (done < into.size()) {
    ssize_t n = file_calls().read(file->read_fd, read_space_.data() + done, into.size() - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno != EINTR) return {0, dos_error_of(errno)};
      // A read that blocks (a network disk) holds no break off.
      if (breaks_ != nullptr) breaks_->stop_if_requested();
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  // Reached only when no read failed, so an error leaves `into` as it was. At the end of the file
  // the count is short, or 0.
  std::copy_n(read_space_.begin(), done, into.begin());
  return {static_cast<std::uint16_t>(done), DosError::none};
}

DosResult HostDisk::write(std::uint16_t handle, std::span<const std::uint8_t> from) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return {0, DosError::invalid_handle};
  if (!file->written.is_open()) return {0, DosError::access_denied};
  int error =
      file->wav_save ? file->wav_save->write(file->written, from) : file->written.write_all(from);
  if (error == 0) return {static_cast<std::uint16_t>(from.size()), DosError::none};
  // DOS tells of a full disk by the count alone.
  DosError code = dos_error_of(error);
  // A failed write reports a count of 0 and never a partial one, matching write_all, which takes a
  // block whole or not at all.
  return {0, code == DosError::insufficient_disk_space ? DosError::none : code};
}

DosError HostDisk::commit(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return DosError::invalid_handle;
  // A handle open for reading has nothing to flush, so committing it succeeds.
  return file->written.is_open() ? dos_error_of(file->written.commit()) : DosError::none;
}

DosError HostDisk::close(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return DosError::invalid_handle;
  if (file->read_fd >= 0) {
    // The converter was made over this descriptor, so it goes before the descriptor is closed.
    file->wav_load.reset();
    ::close(file->read_fd);
    file->read_fd = -1;
    return DosError::none;
  }
  // The handle is free afterwards even when this returns an error, because ReplacingFile::close
  // gives up its descriptor on each path.
  return dos_error_of(file->written.close());
}

void HostDisk::abandon(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return;
  if (file->read_fd >= 0) ::close(file->read_fd);
  file->read_fd = -1;
  file->written.abandon();
}

// The drive and directory of the pattern, then the names its last part
// matches. The drive byte is the control block's: 0 the default drive.
DosError HostDisk::find_first(std::string_view pattern, pc::FoundFile& found) {
  // "C:\DOS\*.TXT" splits into "C:\DOS\" and "*.TXT". The colon counts as a separator too, so
  // "C:*.*" searches drive C's current directory, and a bare "*.*" leaves the directory empty,
  // which the added dot turns into ".".
  std::size_t directory_end = pattern.find_last_of("\\/:");
  std::string_view directory =
      directory_end == std::string_view::npos ? "" : pattern.substr(0, directory_end + 1);
  ResolvedName resolved = resolve(std::string(directory) + ".");
  if (resolved.error != DosError::none) return resolved.error;
  // Clearing bit 0x20 makes the letter upper case: 'c' (0x63) becomes 'C' (0x43), which gives
  // drive 3.
  search_drive_ = pattern.size() >= 2 && pattern[1] == ':'
                      ? static_cast<std::uint8_t>((pattern[0] & ~0x20) - 'A' + 1)
                      : 0;
  std::string_view names = pattern.substr(directory.size());
  // A search for a single name is not a listing, so it silences the note.
  listing_noted_ = !names_one_file(names);
  DosError error = search_.first(resolved.drive, resolved.relative, names, found);
  found.drive = search_drive_;
  return error;
}

DosError HostDisk::find_next(pc::FoundFile& found) {
  DosError error = search_.next(found);
  found.drive = search_drive_;
  return error;
}

DosError HostDisk::remove_found() {
  return search_.remove_found();
}

std::string HostDisk::listing_note() const {
  std::size_t matches = search_.listing_matches();
  // A listing that fits in one run is shown whole and needs no note, even when it fills the run
  // exactly.
  if (!listing_noted_ || matches <= DirectorySearch::names_per_run) return {};
  return with_thousands(DirectorySearch::names_per_run) + " of " + with_thousands(matches) +
         " files; P narrows the pattern";
}

}  // namespace host
