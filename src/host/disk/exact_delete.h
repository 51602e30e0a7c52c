#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <string>

#include "pc/disk_files.h"

namespace host {

// A directory entry as a listing found it: the entry itself, so that a link
// is known as the link and never as what it leads to.
struct EntryIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool is_link = false;
  bool operator==(const EntryIdentity&) const = default;
};

EntryIdentity identity_of(const struct stat& entry_status);

// Deletes the entry `name` of `folder` if it is still the listed one, with no
// moment in which another entry could take its place: the entry is first
// renamed to a private name in the same folder, then the moved entry is
// checked (identity and type, and `refusal` on a regular file), then
// removed by `remove` (the trash, say); one that is not the listed file, or
// is refused, or that `remove` cannot take, is renamed back untouched.
// "File not found" when the listed file is gone or changed.
using MovedEntryStep =
    std::function<pc::DosError(const std::string& moved_name, const struct stat&)>;
pc::DosError delete_exactly(int folder, const std::string& name, const EntryIdentity& listed,
                            const MovedEntryStep& refusal, const MovedEntryStep& remove);

}  // namespace host
