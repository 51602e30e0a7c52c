#include "host/disk/dos_errors.h"

#include <cerrno>

namespace host {

pc::DosError dos_error_of(int errno_value, Missing missing) {
  switch (errno_value) {
    case 0:
      return pc::DosError::none;
    case ENOENT:
      return missing == Missing::file ? pc::DosError::file_not_found : pc::DosError::path_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EXDEV:  // a step that would leave a mapped drive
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

}  // namespace host
