/*
 * Gives tests a file system small enough to fill. Where the mount is not possible, the constructor
 * keeps the reason in `why_not_` and leaves a plain folder instead of throwing.
 */
#include "support/small_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace testing_support {

SmallTmpfs::SmallTmpfs(std::size_t bytes) {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quillmere-tmpfs-" + std::to_string(getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
  if (geteuid() != 0) {
    why_not_ = "a small tmpfs needs root to mount it";
    return;
  }
  std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_not_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallTmpfs::~SmallTmpfs() {
  // Unmounting comes first, as a mount point in use cannot be removed; MNT_DETACH works even with
  // files still open there.
  if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void fill_up(const std::filesystem::path& file) {
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> block(4096, 'f');
  // A failed or short write halves the size, down to one byte, so that gaps smaller than a block
  // are filled too.
  for (std::size_t size = block.size(); size > 0; size /= 2)
    while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
    }
  close(fd);
}

}  // namespace testing_support
