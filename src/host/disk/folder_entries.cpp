/*
 * Reads one directory into a list of entries, taking types from the directory itself and asking
 * for an entry's status only where the file system leaves its type unknown. Links take a path of
 * their own through `follow`, which sets their flags from the target.
 */
#include "host/disk/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace host {

namespace {
// What a link leads to, on the drive: a directory, a regular file, or
// nothing either is (gone, off the drive, a device).
void follow(DirectoryEntry& entry, const DriveRoot& drive, const std::filesystem::path& relative) {
  // O_PATH finds the target without opening it for reading, so a FIFO does not block here.
  UniqueFd target(open_below(drive, relative / entry.name, O_PATH));
  struct stat status;
  // An unreachable target leaves both flags false: the link is still listed, as neither directory
  // nor file.
  if (!target || fstat(target.get(), &status) != 0) return;
  entry.is_directory = S_ISDIR(status.st_mode);
  entry.is_normal_file = S_ISREG(status.st_mode) && !entry.name.starts_with('.');
}
}  // namespace

std::optional<FolderEntries> read_folder(int folder, const DriveRoot& drive,
                                         const std::filesystem::path& relative) {
  // A fresh descriptor gives the listing its own read position; closedir closes it and `folder`
  // stays open.
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* listing = fd < 0 ? nullptr : fdopendir(fd);
  if (listing == nullptr) {
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  FolderEntries folder_entries;
  while (const dirent* found = readdir(listing)) {
    ++folder_entries.read;
    std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry{std::string(name)};
    unsigned char type = found->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status;
      if (fstatat(folder, found->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISLNK(status.st_mode)   ? DT_LNK
               : S_ISDIR(status.st_mode) ? DT_DIR
               : S_ISREG(status.st_mode) ? DT_REG
                                         : DT_UNKNOWN;
    }
    entry.is_link = type == DT_LNK;
    if (entry.is_link)
      follow(entry, drive, relative);
    else {
      entry.is_directory = type == DT_DIR;
      entry.is_normal_file = type == DT_REG && !name.starts_with('.');
    }
    folder_entries.entries.push_back(std::move(entry));
  }
  closedir(listing);
  return folder_entries;
}

}  // namespace host
