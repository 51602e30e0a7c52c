#include "host/disk/dos_errors.h"

#include <cerrno>

namespace host {

pc::DosError dos_error_of(int errno_value) {
  switch (errno_value) {
    case 0:
      return pc::DosError::none;
    case ENOENT:
      return pc::DosError::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return pc::DosError::path_not_found;
    case EMFILE:
    case ENFILE:
      return pc::DosError::too_many_open_files;
    case EBADF:
      return pc::DosError::invalid_handle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return pc::DosError::insufficient_disk_space;
    default:  // EACCES, EPERM, EROFS, EISDIR, ENXIO, EIO, ...: the disk said no
      return pc::DosError::access_denied;
  }
}

pc::DosError missing_file_error(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_directory(path.parent_path(), error) ? pc::DosError::file_not_found
                                                                  : pc::DosError::path_not_found;
}

}  // namespace host
