#include "host/disk/directory_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "host/disk/search_pattern.h"
#include "host/disk/trash.h"

namespace host {

namespace {

pc::DosError error_of_open(int error) {
  return error == EACCES ? pc::DosError::access_denied : pc::DosError::path_not_found;
}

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

NormalFiles::NormalFiles(const std::string& directory) : directory_(opendir(directory.c_str())) {
  if (directory_ == nullptr) error_ = error_of_open(errno);
}

NormalFiles::~NormalFiles() {
  if (directory_ != nullptr) closedir(directory_);
}

std::optional<std::string> NormalFiles::next() {
  if (directory_ == nullptr) return std::nullopt;
  while (const dirent* entry = readdir(directory_)) {
    ++entries_read_;
    if (entry->d_name[0] == '.') continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status;
      regular = fstatat(descriptor(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode);
    }
    if (regular) return std::string(entry->d_name);
  }
  return std::nullopt;
}

pc::DosError DirectorySearch::first(const std::string& directory, std::string_view pattern,
                                    pc::FoundFile& found) {
  entries_read_before_ = entries_read();
  files_.emplace(directory);
  names_ = ShortNames{};
  directory_ = directory;
  pattern_ = pattern;
  run_.clear();
  taken_ = 0;
  found_.reset();
  if (files_->error() != pc::DosError::none) {
    pc::DosError error = files_->error();
    files_.reset();
    return error;
  }
  return next(found);
}

pc::DosError DirectorySearch::next(pc::FoundFile& found) {
  if (taken_ == run_.size()) read_run();
  if (taken_ == run_.size()) return pc::DosError::no_more_files;
  found_ = run_[taken_++];
  found = found_->dta;
  return pc::DosError::none;
}

void DirectorySearch::read_run() {
  run_.clear();
  taken_ = 0;
  if (!files_) return;
  // Listed names differ without regard to case, so a name matches once.
  std::size_t most = names_one_file(pattern_) ? 1 : names_per_run;
  while (run_.size() < most) {
    std::optional<std::string> host_name = files_->next();
    if (!host_name) break;
    std::string listed = names_.listed_name(*host_name);
    struct stat status;
    if (!matches_pattern(pattern_, listed) ||
        fstatat(files_->descriptor(), host_name->c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode))
      continue;
    Entry entry{*host_name, status.st_dev, status.st_ino, {}};
    entry.dta.attribute = read_only(status) ? 0x01 : 0x20;  // read-only, else archive
    entry.dta.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), 0xFFFFFFFF));
    set_time_and_date(entry.dta, status.st_mtime);
    entry.dta.name = listed;
    run_.push_back(std::move(entry));
  }
  std::sort(run_.begin(), run_.end(),
            [](const Entry& a, const Entry& b) { return listed_before(a.dta.name, b.dta.name); });
}

pc::DosError DirectorySearch::remove_found() {
  if (!found_) return pc::DosError::file_not_found;
  Entry entry = std::move(*found_);
  found_.reset();
  std::string path = directory_ + "/" + entry.host_name;
  struct stat status;
  if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_dev != entry.device || status.st_ino != entry.inode)
    return pc::DosError::file_not_found;
  if (read_only(status)) return pc::DosError::access_denied;
  Removal removal = remove_to_trash(path, status);
  if (removal.how == Removal::How::failed)
    return removal.error == ENOENT ? pc::DosError::file_not_found : pc::DosError::access_denied;
  if (told_) told_(removal_note(entry.host_name, removal.how));
  return pc::DosError::none;
}

std::uint64_t DirectorySearch::entries_read() const {
  return entries_read_before_ + (files_ ? files_->entries_read() : 0);
}

}  // namespace host
