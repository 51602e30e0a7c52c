#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/disk/below_root.h"
#include "host/disk/exact_delete.h"
#include "host/disk/folder_entries.h"
#include "host/disk/guarded_files.h"
#include "pc/disk_files.h"

// The DOS directory search on this computer's folders.

namespace host {

// One search: the normal files whose listed names match the pattern, all of
// them in the listing's order. The folder is read whole at the start, for
// its listed names; the files found are looked at in runs of
// `names_per_run`, each run the smallest names not yet taken, so a caller
// that stops after 100 names costs no more than they do.
class DirectorySearch {
 public:
  static constexpr std::size_t names_per_run = 100;

  explicit DirectorySearch(const GuardedFiles& guarded) : guarded_(guarded) {}

  pc::DosError first(const DriveRoot& drive, const std::filesystem::path& relative,
                     std::string_view pattern, pc::FoundFile& found);
  pc::DosError next(pc::FoundFile& found);
  // Deletes the file found last, if it is still the file a listing (the
  // last search with wildcards in that folder) showed under that name, and
  // the guarded files do not refuse it; a link goes, never what it leads
  // to. It goes into the trash where one can be made (host/disk/trash.h).
  // A second call deletes nothing. `on_removed` hears what became of it.
  pc::DosError remove_found();
  void on_removed(std::function<void(const std::string& note)> told) { told_ = std::move(told); }
  // How many files the last search with wildcards matched in all.
  std::size_t listing_matches() const { return listing_.matches; }
  // Every directory entry read since the program began, for measuring.
  std::uint64_t entries_read() const { return entries_read_; }

 private:
  struct Match {
    std::string listed;
    std::size_t entry;  // in entries_
  };
  struct Found {
    std::string host_name;
    EntryIdentity identity;
    pc::FoundFile dta;
  };
  struct Listing {
    EntryIdentity folder;
    std::unordered_map<std::string, EntryIdentity> shown;  // by upper-case listed name
    std::size_t matches = 0;
  };
  void read_run();
  std::optional<Found> look_at(const Match& match) const;

  pc::DosError into_trash(const std::string& name, const std::string& moved,
                          const struct stat& status);

  const GuardedFiles& guarded_;
  DriveRoot drive_;
  std::filesystem::path relative_;
  UniqueFd folder_;
  EntryIdentity folder_identity_;
  bool listing_search_ = false;
  std::vector<DirectoryEntry> entries_;
  std::vector<Match> matches_;
  std::size_t matches_taken_ = 0;
  std::vector<Found> run_;
  std::size_t run_taken_ = 0;
  std::optional<Found> found_;
  Listing listing_;
  std::uint64_t entries_read_ = 0;
  std::function<void(const std::string&)> told_;
};

}  // namespace host
