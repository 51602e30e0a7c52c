#include "host/disk/trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace host {

namespace fs = std::filesystem;

namespace {
// The trash's own folders are private to their owner.
constexpr mode_t trash_mode = 0700;

bool same_device(const fs::path& path, dev_t device) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && st.st_dev == device;
}

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash; nothing without a home.
std::optional<fs::path> home_trash() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home != nullptr && data_home[0] == '/') return fs::path(data_home) / "Trash";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local/share/Trash";
  return std::nullopt;
}

// The nearest folder of `path` that exists.
fs::path existing_part(fs::path path) {
  while (!path.empty() && !fs::exists(path) && path != path.root_path()) path = path.parent_path();
  return path;
}

// The top of the file system that `directory` is on: its mount point.
fs::path top_directory(fs::path directory, dev_t device) {
  while (directory != directory.root_path() && same_device(directory.parent_path(), device))
    directory = directory.parent_path();
  return directory;
}

bool make_private_folder(const fs::path& folder) {
  if (mkdir(folder.c_str(), trash_mode) == 0) return true;
  struct stat st {};
  return errno == EEXIST && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == getuid();
}

// A trash directory ready for use: its files/ and info/ folders made.
bool prepare(const fs::path& trash, bool make_parents) {
  if (make_parents) {
    std::error_code ignored;
    fs::create_directories(trash.parent_path(), ignored);
  }
  return make_private_folder(trash) && make_private_folder(trash / "files") &&
         make_private_folder(trash / "info");
}

// $topdir/.Trash/$uid is used only where the administrator made .Trash a
// real, sticky folder, as the Trash standard asks.
std::optional<fs::path> shared_trash(const fs::path& top) {
  struct stat st {};
  fs::path shared = top / ".Trash";
  if (lstat(shared.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_ISVTX) == 0)
    return std::nullopt;
  fs::path mine = shared / std::to_string(getuid());
  if (!prepare(mine, false)) return std::nullopt;
  return mine;
}

struct Trash {
  fs::path directory;
  std::optional<fs::path> top;  // for a trash on another file system: paths relative to it
};

std::optional<Trash> trash_for(const fs::path& file, dev_t device) {
  // On the home trash's file system only the home trash serves.
  if (std::optional<fs::path> home = home_trash();
      home && same_device(existing_part(*home), device)) {
    if (prepare(*home, true)) return Trash{*home, {}};
    return std::nullopt;
  }
  fs::path top = top_directory(file.parent_path(), device);
  if (std::optional<fs::path> shared = shared_trash(top)) return Trash{*shared, top};
  fs::path own = top / (".Trash-" + std::to_string(getuid()));
  if (prepare(own, false)) return Trash{own, top};
  return std::nullopt;
}

// Every byte but the unreserved ones and '/' as %XX, as a URL path.
std::string url_escaped(const std::string& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("-_.~!*'()/").find(static_cast<char>(c)) != std::string::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
  }
  return out;
}

std::string local_time_now() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Claims a name in info/ that no trashed file has yet ("K.RAW", "K.RAW.2",
// ...), writing its .trashinfo there; returns the name, or nothing.
std::optional<std::string> claim_info(const fs::path& trash, const std::string& name,
                                      const std::string& info) {
  for (int n = 1; n < 10'000; ++n) {
    std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    if (fs::exists(fs::symlink_status(trash / "files" / candidate))) continue;
    fs::path info_file = trash / "info" / (candidate + ".trashinfo");
    int fd = open(info_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    bool written = write_all(fd, info) && fsync(fd) == 0;
    if (close(fd) != 0 || !written) {
      unlink(info_file.c_str());
      return std::nullopt;
    }
    return candidate;
  }
  return std::nullopt;
}

// The same entry, of the same type: a link stays a link.
bool still_identified(const fs::path& file, const struct stat& identified) {
  struct stat now {};
  return lstat(file.c_str(), &now) == 0 &&
         (now.st_mode & S_IFMT) == (identified.st_mode & S_IFMT) &&
         now.st_dev == identified.st_dev && now.st_ino == identified.st_ino;
}

Removal unlinked(const fs::path& file) {
  if (unlink(file.c_str()) == 0) return {Removal::How::deleted, 0, {}};
  return {Removal::How::failed, errno, {}};
}
}  // namespace

std::string trash_info(const std::string& original, const std::string& deletion_date) {
  return "[Trash Info]\nPath=" + url_escaped(original) + "\nDeletionDate=" + deletion_date + "\n";
}

Removal remove_to_trash(const fs::path& file, const struct stat& identified,
                        const fs::path& original_place) {
  const fs::path absolute =
      fs::absolute(original_place.empty() ? file : original_place).lexically_normal();
  if (!still_identified(file, identified)) return {Removal::How::failed, ENOENT, {}};
  std::optional<Trash> trash = trash_for(absolute, identified.st_dev);
  if (!trash) return unlinked(file);
  std::string original =
      trash->top ? absolute.lexically_relative(*trash->top).string() : absolute.string();
  std::optional<std::string> name = claim_info(trash->directory, absolute.filename().string(),
                                               trash_info(original, local_time_now()));
  if (!name) return unlinked(file);
  const fs::path into = trash->directory / "files" / *name;
  const fs::path info = trash->directory / "info" / (*name + ".trashinfo");
  // Looked at again just before the move, so that a file put in its place
  // since is never the one moved.
  if (!still_identified(file, identified)) {
    unlink(info.c_str());
    return {Removal::How::failed, ENOENT, {}};
  }
  if (rename(file.c_str(), into.c_str()) == 0) return {Removal::How::trashed, 0, into};
  const int error = errno;
  unlink(info.c_str());
  if (error == EXDEV) return unlinked(file);
  return {Removal::How::failed, error, {}};
}

std::string removal_note(const std::string& name, Removal::How how) {
  return how == Removal::How::trashed ? "moved " + name + " to the trash" : "deleted " + name;
}

}  // namespace host
