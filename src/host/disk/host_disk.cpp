#include "host/disk/host_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/disk/dos_errors.h"

namespace host {

using pc::DosError;
using pc::DosResult;

HostDisk::HostDisk(DriveMap drives) : drives_(std::move(drives)) {}

HostDisk::~HostDisk() {
  for (OpenFile& file : files_)
    if (file.read_fd >= 0) ::close(file.read_fd);
  // Each file being written is abandoned by its own destructor.
}

ResolvedName HostDisk::resolve(std::string_view dos_name) const {
  return resolve_dos_name(dos_name, drives_, list_directory);
}

HostDisk::OpenFile* HostDisk::file_of(std::uint16_t handle) {
  if (handle < first_handle || handle >= first_handle + handle_count) return nullptr;
  OpenFile& file = files_[handle - first_handle];
  return file.in_use() ? &file : nullptr;
}

std::optional<std::uint16_t> HostDisk::free_handle() const {
  for (std::uint16_t i = 0; i < handle_count; ++i)
    if (!files_[i].in_use()) return static_cast<std::uint16_t>(first_handle + i);
  return std::nullopt;
}

DosResult HostDisk::create(std::string_view name) {
  ResolvedName resolved = resolve(name);
  if (resolved.error != DosError::none) return {0, resolved.error};
  std::optional<std::uint16_t> handle = free_handle();
  if (!handle) return {0, DosError::too_many_open_files};
  int error = files_[*handle - first_handle].written.create(resolved.path);
  if (error == ENOENT) return {0, DosError::path_not_found};  // the directory is missing
  if (error != 0) return {0, dos_error_of(error)};
  return {*handle, DosError::none};
}

DosResult HostDisk::open_read(std::string_view name) {
  ResolvedName resolved = resolve(name);
  if (resolved.error != DosError::none) return {0, resolved.error};
  std::optional<std::uint16_t> handle = free_handle();
  if (!handle) return {0, DosError::too_many_open_files};
  // Non-blocking, so that a FIFO or a device is looked at without waiting.
  int fd = ::open(resolved.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {0, missing_file_error(resolved.path)};
    return {0, dos_error_of(errno)};
  }
  struct stat st {};
  int flags = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (flags = fcntl(fd, F_GETFL)) < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    ::close(fd);
    return {0, DosError::access_denied};
  }
  files_[*handle - first_handle].read_fd = fd;
  return {*handle, DosError::none};
}

DosResult HostDisk::read(std::uint16_t handle, std::span<std::uint8_t> into) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return {0, DosError::invalid_handle};
  if (file->read_fd < 0) return {0, DosError::access_denied};
  read_space_.resize(std::max(read_space_.size(), into.size()));
  std::size_t done = 0;
  while (done < into.size()) {
    ssize_t n = ::read(file->read_fd, read_space_.data() + done, into.size() - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {0, dos_error_of(errno)};
    }
    done += static_cast<std::size_t>(n);
  }
  std::copy_n(read_space_.begin(), done, into.begin());
  return {static_cast<std::uint16_t>(done), DosError::none};
}

DosResult HostDisk::write(std::uint16_t handle, std::span<const std::uint8_t> from) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return {0, DosError::invalid_handle};
  if (!file->written.is_open()) return {0, DosError::access_denied};
  int error = file->written.write_all(from);
  if (error == 0) return {static_cast<std::uint16_t>(from.size()), DosError::none};
  // DOS tells of a full disk by the count alone.
  DosError code = dos_error_of(error);
  return {0, code == DosError::insufficient_disk_space ? DosError::none : code};
}

DosError HostDisk::commit(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return DosError::invalid_handle;
  return file->written.is_open() ? dos_error_of(file->written.commit()) : DosError::none;
}

DosError HostDisk::close(std::uint16_t handle) {
  OpenFile* file = file_of(handle);
  if (file == nullptr) return DosError::invalid_handle;
  if (file->read_fd >= 0) {
    ::close(file->read_fd);
    file->read_fd = -1;
    return DosError::none;
  }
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
  std::size_t directory_end = pattern.find_last_of("\\/:");
  std::string_view directory =
      directory_end == std::string_view::npos ? "" : pattern.substr(0, directory_end + 1);
  ResolvedName resolved = resolve(std::string(directory) + ".");
  if (resolved.error != DosError::none) return resolved.error;
  search_drive_ = pattern.size() >= 2 && pattern[1] == ':'
                      ? static_cast<std::uint8_t>((pattern[0] & ~0x20) - 'A' + 1)
                      : 0;
  DosError error = search_.first(resolved.path, pattern.substr(directory.size()), found);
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

}  // namespace host
