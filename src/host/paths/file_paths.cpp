#include "host/paths/file_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace host {

namespace {
namespace fs = std::filesystem;

// What kind of thing stands at a path, for a message; empty for a regular file.
std::string kind_of(const struct stat& s) {
  if (S_ISREG(s.st_mode)) return "";
  if (S_ISDIR(s.st_mode)) return "a folder";
  if (S_ISFIFO(s.st_mode)) return "a FIFO (a pipe)";
  if (S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode)) return "a device";
  if (S_ISSOCK(s.st_mode)) return "a socket";
  return "not a regular file";
}

// The same file by device and inode once it exists; before that, the same
// place in the file system.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string place;

  bool operator==(const FileIdentity& o) const {
    return exists == o.exists &&
           (exists ? device == o.device && inode == o.inode : place == o.place);
  }
};

std::optional<struct stat> stat_of(const std::string& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0) return std::nullopt;
  return s;
}

// Where opening `path` to write would put the file: a link that leads
// nowhere yet is followed by its text, to the file it would create.
fs::path followed(const fs::path& path) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own limit on links in a row
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error))) break;
    fs::path text = fs::read_symlink(at, error);
    if (error) break;
    at = text.is_absolute() ? text : at.parent_path() / text;
  }
  return at;
}

FileIdentity identity_of(const std::string& path) {
  FileIdentity id;
  if (std::optional<struct stat> s = stat_of(path)) {
    id.exists = true;
    id.device = s->st_dev;
    id.inode = s->st_ino;
  } else {
    std::error_code ignored;
    id.place = fs::weakly_canonical(fs::absolute(followed(path)), ignored).string();
  }
  return id;
}

bool is_dev_null(const struct stat& s) {
  std::optional<struct stat> null = stat_of("/dev/null");
  return null && null->st_dev == s.st_dev && null->st_ino == s.st_ino;
}

[[noreturn]] void refuse(const NamedPath& p, const std::string& why) {
  throw std::invalid_argument(p.option + "=" + p.path + ": " + why);
}

// An output must be a file that can be written, or a new name in a folder
// that can be written; a FIFO, socket or device would block or never end,
// and only /dev/null is taken of them.
void check_writable(const NamedPath& p) {
  if (std::optional<struct stat> s = stat_of(p.path)) {
    if (S_ISDIR(s->st_mode)) refuse(p, "is a folder, not a file");
    if (!S_ISREG(s->st_mode) && !is_dev_null(*s))
      refuse(p, "is " + kind_of(*s) + ", not a file (only /dev/null is taken)");
    if (access(p.path.c_str(), W_OK) != 0)
      refuse(p, std::string("cannot write: ") + strerror(errno));
    return;
  }
  fs::path folder = followed(p.path).parent_path();
  if (folder.empty()) folder = ".";
  std::optional<struct stat> f = stat_of(folder.string());
  if (!f) refuse(p, "there is no folder " + folder.string());
  if (!S_ISDIR(f->st_mode)) refuse(p, folder.string() + " is not a folder");
  if (access(folder.c_str(), W_OK | X_OK) != 0)
    refuse(p, "cannot create a file in " + folder.string() + ": " + strerror(errno));
}
}  // namespace

void require_readable_file(const std::string& path, const std::string& what) {
  std::optional<struct stat> s = stat_of(path);
  if (!s) throw std::runtime_error("cannot read " + what + " " + path + ": " + strerror(errno));
  if (std::string kind = kind_of(*s); !kind.empty())
    throw std::runtime_error("cannot read " + what + " " + path + ": it is " + kind +
                             (S_ISFIFO(s->st_mode) ? ", which cannot be read ahead" : ""));
}

void check_paths(const std::vector<NamedPath>& inputs, const std::vector<NamedPath>& outputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const NamedPath& out = outputs[i];
    check_writable(out);
    if (std::optional<struct stat> s = stat_of(out.path); s && is_dev_null(*s))
      continue;  // any number of outputs may go nowhere
    FileIdentity id = identity_of(out.path);
    for (const NamedPath& in : inputs)
      if (identity_of(in.path) == id)
        refuse(out, "is the input " + in.option + "=" + in.path + " and would destroy it");
    for (std::size_t j = 0; j < i; ++j)
      if (identity_of(outputs[j].path) == id)
        refuse(out, "is the same file as " + outputs[j].option + "=" + outputs[j].path);
  }
}

std::string file_name_of(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  return name.empty() ? path : name;
}

}  // namespace host
