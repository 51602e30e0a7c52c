#include "host/disk/dos_names.h"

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
  for (char c : text) append_utf8(utf8, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return utf8;
}

std::vector<std::string> parts_of(std::string_view text) {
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
  ShortNames names;
  for (const DirectoryEntry& entry : entries)
    if (entry.is_normal_file && names.listed_name(entry.name) == listed) return entry.name;
  return std::nullopt;
}

// One part of the name looked up in `directory`.
std::filesystem::path entry_in(const std::filesystem::path& directory, const std::string& part,
                               bool directories_only, const DirectoryLister& list) {
  std::string wanted = utf8_of_cp437(part);
  if (std::optional<std::vector<DirectoryEntry>> entries = list(directory)) {
    // Only an alias is listed otherwise than the file is named.
    if (!directories_only && part.find('~') != std::string::npos)
      if (std::optional<std::string> listed = listed_as(part, *entries)) return directory / *listed;
    if (std::optional<std::string> match = match_entry(wanted, *entries, directories_only))
      return directory / *match;
  }
  return directory / wanted;
}
}  // namespace

std::optional<std::string> match_entry(const std::string& part,
                                       const std::vector<DirectoryEntry>& entries,
                                       bool directories_only) {
  std::optional<std::string> found;
  bool ambiguous = false;  // two names differ only in case: neither is meant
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
  const ResolvedName not_found{{}, pc::DosError::path_not_found};
  std::filesystem::path root = "/", directory = map.start;
  bool confined = false;
  if (dos_name.size() >= 2 && dos_name[1] == ':') {
    auto drive = map.drives.find(upper_case(dos_name[0]));
    if (drive == map.drives.end()) return not_found;
    root = directory = drive->second;
    confined = true;
    dos_name.remove_prefix(2);
  }
  std::vector<std::string> parts = parts_of(dos_name);
  if (!dos_name.empty() && is_separator(dos_name.front())) {
    directory = root;
    parts.erase(parts.begin());
  }
  int depth = 0;  // below a mapped drive's root
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) return not_found;
    if (part == ".") continue;
    if (part == "..") {
      if (confined && depth == 0) return not_found;
      directory = directory.parent_path();
      --depth;
      continue;
    }
    directory = entry_in(directory, part, true, list);
    ++depth;
  }
  const std::string& last = parts.back();
  if (last.empty()) return not_found;
  if (last == "..") {
    if (confined && depth == 0) return not_found;
    return {directory.parent_path()};
  }
  if (last == ".") return {directory};
  return {entry_in(directory, last, false, list)};
}

std::optional<std::vector<DirectoryEntry>> list_directory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  if (error) return std::nullopt;
  std::vector<DirectoryEntry> entries;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) return std::nullopt;
    std::error_code ignored;
    std::string name = it->path().filename().string();
    // Types from the directory itself: no file is looked at one by one.
    bool normal =
        !name.starts_with('.') && !it->is_symlink(ignored) && it->is_regular_file(ignored);
    entries.push_back({name, it->is_directory(ignored), normal});
  }
  return entries;
}

DriveMap make_drive_map(const std::map<char, std::string>& drives,
                        const std::filesystem::path& start) {
  DriveMap map{start, {}};
  for (const auto& [letter, directory] : drives) {
    std::filesystem::path path = (start / directory).lexically_normal();
    if (path.filename().empty() && path != path.root_path()) path = path.parent_path();
    map.drives[letter] = path;
  }
  return map;
}

}  // namespace host
