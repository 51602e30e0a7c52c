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

#include "pc/disk_files.h"

namespace host {

struct DirectoryEntry {
  std::string name;  // as this computer spells it (UTF-8)
  bool is_directory = false;
  bool is_normal_file = false;  // what a directory search lists: see NormalFiles
};

// The entries of a directory, or nullopt when it cannot be listed (the name
// as typed is then tried as it stands).
using DirectoryLister =
    std::function<std::optional<std::vector<DirectoryEntry>>(const std::filesystem::path&)>;

struct DriveMap {
  std::filesystem::path start;                   // the directory the program was started in
  std::map<char, std::filesystem::path> drives;  // upper-case letter -> directory
};

struct ResolvedName {
  std::filesystem::path path;  // empty when `error` says why there is none
  pc::DosError error = pc::DosError::none;
};

// Where a DOS name (CP437 text) leads: an optional drive letter and colon,
// then directories separated by '\' or '/'. Without a drive letter a name
// is relative to the start directory, or to this computer's root when it
// begins with a separator; a mapped drive's names stay inside its directory.
// Each part is the entry of that name, or else the one entry that matches
// it without regard to case; the last part is first the file that a
// directory search lists under exactly that name (an alias of a name the
// screen cannot show); a last part that matches none is the name of
// a file yet to be made. An unmapped drive, a missing directory or an empty
// part is "path not found".
ResolvedName resolve_dos_name(std::string_view dos_name, const DriveMap& map,
                              const DirectoryLister& list);

// The entry a part of a DOS name stands for, given what its directory
// holds: the exact name, else the only one equal without regard to case.
// `directories_only` for the parts before the last.
std::optional<std::string> match_entry(const std::string& part,
                                       const std::vector<DirectoryEntry>& entries,
                                       bool directories_only);

// Lists a directory of this computer.
std::optional<std::vector<DirectoryEntry>> list_directory(const std::filesystem::path& directory);

// The drive map of the --drive options (whose directories the command line
// has found to exist), each relative one taken from the start directory.
DriveMap make_drive_map(const std::map<char, std::string>& drives,
                        const std::filesystem::path& start);

}  // namespace host
