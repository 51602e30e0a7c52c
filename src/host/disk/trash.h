#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace host {

// How a file was taken off the disk.
struct Removal {
  enum class How { trashed, deleted, failed };
  How how = How::failed;
  int error = 0;                     // errno, when it failed
  std::filesystem::path trashed_as;  // the file in the trash's files/ folder
};

// Moves `file`, a regular file already identified as the one to remove
// (`identified` is its lstat), into the desktop's trash as the
// freedesktop.org Trash standard sets out: the home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) when the file is on its
// file system, else $topdir/.Trash/$uid (where the administrator made one)
// or $topdir/.Trash-$uid; beside it goes a .trashinfo file with the path it
// came from and the time. Where no trash can be made there, the file is
// unlinked. A file that no longer is the one identified is left alone
// (ENOENT). `original`, when given, is where the file was before it was
// moved aside to `file` (the trash records and names it by that place).
Removal remove_to_trash(const std::filesystem::path& file, const struct stat& identified,
                        const std::filesystem::path& original = {});

// What the status line says of a removal: "moved X to the trash" or
// "deleted X".
std::string removal_note(const std::string& name, Removal::How how);

// The .trashinfo text for a file that came from `original` (absolute in the
// home trash, relative to the top directory in another), deleted at
// `deletion_date` (YYYY-MM-DDThh:mm:ss, local time).
std::string trash_info(const std::string& original, const std::string& deletion_date);

}  // namespace host
