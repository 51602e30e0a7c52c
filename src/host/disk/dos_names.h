#pragma once

// DOS names on this computer's files. A pure function of the name, the
// start directory, the drive map and what the directories hold, so that it
// can be tested and fuzzed without a disk.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/disk/below_root.h"
#include "host/disk/folder_entries.h"
#include "pc/disk_files.h"

namespace host {

// The entries of the folder at `relative` below a drive's root, or nullopt
// when it cannot be listed (the name as typed is then tried as it stands).
using DirectoryLister = std::function<std::optional<std::vector<DirectoryEntry>>(
    const DriveRoot& drive, const std::filesystem::path& relative)>;

struct DriveMap {
  std::filesystem::path start;                   // the directory the program was started in
  std::map<char, std::filesystem::path> drives;  // upper-case letter -> directory
};

struct ResolvedName {
  DriveRoot drive;
  std::filesystem::path relative;  // below the drive's root, without "." or ".."
  pc::DosError error = pc::DosError::none;
  // Where the name leads, as one path (empty when `error` says why there is none).
  std::filesystem::path path() const {
    return error == pc::DosError::none ? drive.folder / relative : std::filesystem::path();
  }
};

// Where a DOS name (CP437 text) leads: an optional drive letter and colon,
// then directories separated by '\' or '/'. Without a drive letter a name
// is relative to the start directory, or to this computer's root when it
// begins with a separator; a mapped drive's names stay inside its directory
// (what its links do is for the opening below its root to stop). Each part
// is the entry of that name, or else the one entry that matches it without
// regard to case; only then is the last part the file a directory search
// lists under that alias; a last part that matches none is the name of a
// file yet to be made. A part loses its trailing dots, as DOS drops them.
// An unmapped drive, a missing directory or an empty part is "path not
// found".
ResolvedName resolve_dos_name(std::string_view dos_name, const DriveMap& map,
                              const DirectoryLister& list);

// The entry a part of a DOS name stands for, given what its directory
// holds: the exact name, else the only one equal without regard to case.
// `directories_only` for the parts before the last.
std::optional<std::string> match_entry(const std::string& part,
                                       const std::vector<DirectoryEntry>& entries,
                                       bool directories_only);

// Lists a folder of this computer below the drive's root.
std::optional<std::vector<DirectoryEntry>> list_directory(const DriveRoot& drive,
                                                          const std::filesystem::path& relative);

// The drive map of the --drive options (whose directories the command line
// has found to exist), each relative one taken from the start directory.
DriveMap make_drive_map(const std::map<char, std::string>& drives,
                        const std::filesystem::path& start);

}  // namespace host
