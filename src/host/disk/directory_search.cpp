#include "host/disk/directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/disk/dos_errors.h"
#include "host/disk/search_pattern.h"
#include "host/disk/short_names.h"
#include "host/disk/trash.h"
#include "pc/name_template.h"

namespace host {

namespace {

bool read_only(const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// DOS keeps time to two seconds from 1980 on.
void set_time_and_date(pc::FoundFile& file, std::time_t modified) {
  std::tm local{};
  localtime_r(&modified, &local);
  if (local.tm_year < 80) {
    local = std::tm{};
    local.tm_mday = 1;
    local.tm_year = 80;
  }
  file.time =
      static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  file.date = static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                         local.tm_mday);
}

}  // namespace

pc::DosError DirectorySearch::first(const DriveRoot& drive, const std::filesystem::path& relative,
                                    std::string_view pattern, pc::FoundFile& found) {
  drive_ = drive;
  relative_ = relative;
  entries_.clear();
  matches_.clear();
  matches_taken_ = 0;
  run_.clear();
  run_taken_ = 0;
  found_.reset();
  folder_ = UniqueFd(open_below(drive, relative, O_PATH | O_DIRECTORY));
  struct stat folder_status;
  if (!folder_ || fstat(folder_.get(), &folder_status) != 0)
    return dos_error_of(errno, Missing::folder);
  folder_identity_ = identity_of(folder_status);
  std::optional<FolderEntries> read = read_folder(folder_.get(), drive, relative);
  if (!read) return dos_error_of(errno, Missing::folder);
  entries_read_ += read->read;
  entries_ = std::move(read->entries);
  std::vector<std::string> listed = listed_names(entries_);
  const pc::NameTemplate wanted = pc::name_template(pattern);
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].is_normal_file && pc::fits_template(wanted, pc::name_template(listed[i])))
      matches_.push_back({std::move(listed[i]), i});
  listing_search_ = !names_one_file(pattern);
  if (listing_search_) listing_ = {folder_identity_, {}, matches_.size()};
  return next(found);
}

pc::DosError DirectorySearch::next(pc::FoundFile& found) {
  if (run_taken_ == run_.size()) read_run();
  if (run_taken_ == run_.size()) return pc::DosError::no_more_files;
  found_ = run_[run_taken_++];
  found = found_->dta;
  if (listing_search_) listing_.shown[upper_case(found.name)] = found_->identity;
  return pc::DosError::none;
}

// The smallest names not yet taken, found by a bounded selection: the
// order of the rest is never worked out.
void DirectorySearch::read_run() {
  run_.clear();
  run_taken_ = 0;
  while (run_.empty() && matches_taken_ < matches_.size()) {
    auto from = matches_.begin() + static_cast<std::ptrdiff_t>(matches_taken_);
    auto to = from + static_cast<std::ptrdiff_t>(
                         std::min(names_per_run, matches_.size() - matches_taken_));
    std::partial_sort(from, to, matches_.end(), [](const Match& a, const Match& b) {
      return listed_before(a.listed, b.listed);
    });
    for (auto match = from; match != to; ++match)
      if (std::optional<Found> file = look_at(*match)) run_.push_back(std::move(*file));
    matches_taken_ += static_cast<std::size_t>(to - from);
  }
}

// A matching file as the disk transfer area shows it; a link shows what it
// leads to. nullopt for one that has gone since the folder was read.
std::optional<DirectorySearch::Found> DirectorySearch::look_at(const Match& match) const {
  const DirectoryEntry& entry = entries_[match.entry];
  struct stat itself, file;
  if (fstatat(folder_.get(), entry.name.c_str(), &itself, AT_SYMLINK_NOFOLLOW) != 0) return {};
  file = itself;
  if (S_ISLNK(itself.st_mode)) {
    UniqueFd target(open_below(drive_, relative_ / entry.name, O_PATH));
    if (!target || fstat(target.get(), &file) != 0) return {};
  }
  if (!S_ISREG(file.st_mode)) return {};
  Found found{entry.name, identity_of(itself), {}};
  found.dta.attribute = read_only(file) ? 0x01 : 0x20;  // read-only, else archive
  found.dta.size = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(static_cast<std::uint64_t>(file.st_size), 0xFFFFFFFF));
  set_time_and_date(found.dta, file.st_mtime);
  found.dta.name = match.listed;
  return found;
}

pc::DosError DirectorySearch::remove_found() {
  if (!found_) return pc::DosError::file_not_found;
  Found file = std::move(*found_);
  found_.reset();
  // The file the user saw listed is the one to go, not whatever has its
  // name now.
  if (listing_.folder == folder_identity_) {
    auto shown = listing_.shown.find(upper_case(file.dta.name));
    if (shown != listing_.shown.end() && shown->second != file.identity)
      return pc::DosError::file_not_found;
  }
  // Checked before the file is moved aside, while it has its own name.
  struct stat status;
  if (!file.identity.is_link &&
      fstatat(folder_.get(), file.host_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
      identity_of(status) == file.identity && guarded_.is_own(status))
    return pc::DosError::access_denied;
  return delete_exactly(
      folder_.get(), file.host_name, file.identity,
      [this](const std::string& moved, const struct stat& status) {
        return guarded_.refusal(folder_.get(), moved, status);
      },
      [this, &file](const std::string& moved, const struct stat& status) {
        return into_trash(file.host_name, moved, status);
      });
}

// The entry moved aside goes to the trash, which records it under the
// place it had; the folder is reached through its descriptor, so no name
// on the way can be swapped meanwhile.
pc::DosError DirectorySearch::into_trash(const std::string& name, const std::string& moved,
                                         const struct stat& status) {
  const std::filesystem::path folder = "/proc/self/fd/" + std::to_string(folder_.get());
  std::error_code unknown;
  const std::filesystem::path place = std::filesystem::read_symlink(folder, unknown);
  Removal removal;
  if (unknown)
    removal.how = unlinkat(folder_.get(), moved.c_str(), 0) == 0 ? Removal::How::deleted
                                                                 : Removal::How::failed;
  else
    removal = remove_to_trash(folder / moved, status, place / name);
  if (removal.how == Removal::How::failed)
    return removal.error == ENOENT ? pc::DosError::file_not_found : pc::DosError::access_denied;
  if (told_) told_(removal_note(name, removal.how));
  return pc::DosError::none;
}

}  // namespace host
