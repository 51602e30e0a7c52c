/*
 * Translates a DOS name in CP437 into a drive root and a path below it. resolve_dos_name chooses
 * the root and the folder to start from, splits the rest at its separators and walks the parts,
 * while entry_in lists each folder through the caller's lister to find the real entry. A part that
 * matches nothing is carried on as typed, so a missing folder shows up only when the path is
 * opened. The remaining functions supply the real lister and the drive map.
 */
#include "host/disk/dos_names.h"

#include <fcntl.h>

#include <system_error>

#include "host/disk/search_pattern.h"
#include "host/disk/short_names.h"
#include "host/text/cp437.h"

namespace host {

namespace {
bool is_separator(char c) {
  return c == '\\' || c == '/';
}

std::string utf8_of_cp437(std::string_view text) {
  std::string utf8;
  // The cast keeps bytes above 127 from turning negative where char is signed.
  for (char c : text) append_utf8(utf8, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return utf8;
}

std::vector<std::string> parts_of(std::string_view text) {
  // One part exists from the start, so the result is never empty. Each separator opens another,
  // which may stay empty: "\A" gives "" and "A".
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (is_separator(c))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// The normal file a directory search lists as `listed` (CP437).
std::optional<std::string> listed_as(const std::string& listed,
                                     const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> names = listed_names(entries);
  // The listed names run parallel to the entries, so the index leads from an alias back to the
  // real name.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!names[i].empty() && equal_without_case(names[i], listed)) return entries[i].name;
  return std::nullopt;
}

// DOS drops the dots that end a name: "TD." is "TD".
std::string without_trailing_dots(std::string part) {
  // A part of dots alone stays whole, since "." and ".." are steps of the walk. An empty part is
  // returned here too, for the caller to refuse.
  if (part.find_first_not_of('.') == std::string::npos) return part;
  while (part.ends_with('.')) part.pop_back();
  return part;
}

// One part of the name looked up in the folder `directory` below the root.
std::filesystem::path entry_in(const DriveRoot& drive, const std::filesystem::path& directory,
                               const std::string& part, bool directories_only,
                               const DirectoryLister& list) {
  // Real names are compared as UTF-8, but listed names as CP437, so both forms of the part are
  // needed below.
  std::string wanted = utf8_of_cp437(part);
  if (std::optional<std::vector<DirectoryEntry>> entries = list(drive, directory)) {
    if (std::optional<std::string> match = match_entry(wanted, *entries, directories_only))
      return directory / *match;
    // An alias never equals a name of its folder, so a name always wins.
    if (!directories_only && part.find('~') != std::string::npos)
      if (std::optional<std::string> listed = listed_as(part, *entries)) return directory / *listed;
  }
  // Reached when the folder cannot be listed or nothing in it matches; for the last part this is
  // the name of a new file.
  return directory / wanted;
}
}  // namespace

std::optional<std::string> match_entry(const std::string& part,
                                       const std::vector<DirectoryEntry>& entries,
                                       bool directories_only) {
  std::optional<std::string> found;
  bool ambiguous = false;  // two names differ only in case: neither is meant
  // The loop runs on after a match without regard to case, because an exact name may still follow
  // and wins. With "Readme" and "README" present, "README" finds its own entry, but "readme" finds
  // none.
  for (const DirectoryEntry& entry : entries) {
    if (entry.name == part) return entry.name;
    if ((entry.is_directory || !directories_only) && equal_without_case(entry.name, part)) {
      ambiguous = found.has_value();
      found = entry.name;
    }
  }
  if (ambiguous) return std::nullopt;
  return found;
}

ResolvedName resolve_dos_name(std::string_view dos_name, const DriveMap& map,
                              const DirectoryLister& list) {
  const ResolvedName not_found{{}, {}, pc::DosError::path_not_found};
  DriveRoot drive{"/", false};
  // The default root is "/", so the start directory is kept without its leading slash.
  std::filesystem::path directory = map.start.relative_path();
  if (dos_name.size() >= 2 && dos_name[1] == ':') {
    auto mapped = map.drives.find(upper_case(dos_name[0]));
    if (mapped == map.drives.end()) return not_found;
    drive = {mapped->second, true};
    // A mapped drive has no current directory of its own: "D:X" and "D:\X" both start at its root.
    directory.clear();
    dos_name.remove_prefix(2);
  }
  std::vector<std::string> parts = parts_of(dos_name);
  if (!dos_name.empty() && is_separator(dos_name.front())) {
    directory.clear();
    // A leading separator leaves an empty first part, which would otherwise be refused as a
    // missing name. At least one part remains, as that separator made two; for "\" alone it is
    // empty and refused below.
    parts.erase(parts.begin());
  }
  for (std::string& part : parts) part = without_trailing_dots(std::move(part));
  // A name stays below its root: ".." at a mapped drive's root leads nowhere,
  // at this computer's root it stays there.
  auto up = [&]() {
    // An empty directory stands for the root itself.
    if (directory.empty()) return !drive.confined;
    directory = directory.parent_path();
    return true;
  };
  // The last part is left out, since it alone may be a file or a name that does not exist yet.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) return not_found;
    if (part == ".") continue;
    if (part == "..") {
      if (!up()) return not_found;
      continue;
    }
    directory = entry_in(drive, directory, part, true, list);
  }
  const std::string& last = parts.back();
  if (last.empty()) return not_found;
  if (last == ".." && !up()) return not_found;
  // Both name a folder that the walk has already reached, so there is nothing to look up.
  if (last == "." || last == "..") return {drive, directory};
  return {drive, entry_in(drive, directory, last, false, list)};
}

std::optional<std::vector<DirectoryEntry>> list_directory(const DriveRoot& drive,
                                                          const std::filesystem::path& relative) {
  UniqueFd folder(open_below(drive, relative, O_PATH | O_DIRECTORY));
  if (!folder) return std::nullopt;
  std::optional<FolderEntries> read = read_folder(folder.get(), drive, relative);
  if (!read) return std::nullopt;
  return std::move(read->entries);
}

DriveMap make_drive_map(const std::map<char, std::string>& drives,
                        const std::filesystem::path& start) {
  DriveMap map{start, {}};
  for (const auto& [letter, directory] : drives) {
    // An absolute directory replaces the start directory when joined; a relative one is added to
    // it.
    std::filesystem::path path = (start / directory).lexically_normal();
    // Normalising keeps a final slash: "/home/games/" has an empty filename, and its parent path
    // is "/home/games". The root itself is left as it is.
    if (path.filename().empty() && path != path.root_path()) path = path.parent_path();
    map.drives[letter] = path;
  }
  return map;
}

}  // namespace host
