/*
 * Opens names below a drive's root with openat2, and finds the folder and name of an entry that
 * may not exist yet. find_place follows links in the last part itself, but reaches the parent
 * folder through open_below on every round, so the confinement is applied anew to each link's
 * target.
 */
#include "host/disk/below_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

#include "host/disk/dos_errors.h"

namespace host {

namespace {
constexpr int most_links = 40;  // as this computer's own lookups allow
}  // namespace

int open_below(const DriveRoot& drive, const std::filesystem::path& relative, int flags) {
  UniqueFd root(::open(drive.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) return -1;
  open_how how{};
  how.flags = static_cast<__u64>(flags | O_CLOEXEC);
  how.resolve = drive.confined ? RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS : 0;
  const char* path = relative.empty() ? "." : relative.c_str();
  long fd;
  // A signal can interrupt the call before it has opened anything, so it is simply made again.
  do fd = syscall(SYS_openat2, root.get(), path, &how, sizeof how);
  while (fd < 0 && errno == EINTR);
  return static_cast<int>(fd);
}

pc::DosError find_place(const DriveRoot& drive, std::filesystem::path relative, bool follow_link,
                        Place& place) {
  for (int links = 0;; ++links) {
    place.folder = UniqueFd(open_below(drive, relative.parent_path(), O_PATH | O_DIRECTORY));
    if (!place.folder) return dos_error_of(errno, Missing::folder);
    place.name = relative.filename().string();
    struct stat status;
    // A failed fstatat also ends the search: a name that does not exist yet is still a valid
    // place, for a file to be made.
    if (!follow_link ||
        fstatat(place.folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(status.st_mode))
      return pc::DosError::none;
    // Forty links may be followed; when the fortieth leads to yet another link, the search gives
    // up, which also ends a loop of links.
    if (links == most_links) return dos_error_of(ELOOP, Missing::folder);
    std::array<char, PATH_MAX> target;
    ssize_t length =
        readlinkat(place.folder.get(), place.name.c_str(), target.data(), target.size());
    // readlinkat cuts a long target without saying so, and adds no final null. A completely filled
    // buffer is therefore taken as too long.
    if (length < 0 || static_cast<std::size_t>(length) == target.size())
      return dos_error_of(length < 0 ? errno : ENAMETOOLONG, Missing::folder);
    std::filesystem::path leads_to(std::string(target.data(), static_cast<std::size_t>(length)));
    if (leads_to.is_absolute()) {
      if (drive.confined) return dos_error_of(EXDEV, Missing::folder);
      // Paths here are counted from the root, so the leading slash goes: "/etc/x" becomes "etc/x".
      relative = leads_to.relative_path();
    } else {
      // A relative target counts from the link's own folder: "a/b" leading to "../c" gives
      // "a/../c", and the ".." is left for openat2 to resolve.
      relative = relative.parent_path() / leads_to;
    }
  }
}

}  // namespace host
