#pragma once

#include <filesystem>
#include <string>

#include "host/disk/unique_fd.h"
#include "pc/disk_files.h"

// Names opened below a drive's root folder, so that a mapped drive's names
// never lead out of its folder, whatever links stand in the way.

namespace host {

struct DriveRoot {
  std::filesystem::path folder;  // this computer's root for the default drive
  bool confined = false;         // a mapped drive: no step may leave `folder`
};

// openat2 of `relative` ("" for the root itself) below the root; a ".."
// the path holds after a link is followed is resolved by this computer. On a confined drive a link
// that would lead out of the folder, or any absolute link, fails with EXDEV; elsewhere names
// resolve as this computer's do. Returns a descriptor, or -1 with errno set.
int open_below(const DriveRoot& drive, const std::filesystem::path& relative, int flags);

// Where an entry lives: its folder (an O_PATH descriptor) and its own name
// there, which may not exist yet.
struct Place {
  UniqueFd folder;
  std::string name;
};

// The place of `relative`, its last link followed when `follow_link` (a
// link to a file yet to be made leads to that file's place). A folder that
// is missing, or a step that would leave a confined drive, is an error.
pc::DosError find_place(const DriveRoot& drive, std::filesystem::path relative, bool follow_link,
                        Place& place);

}  // namespace host
