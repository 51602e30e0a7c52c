#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "files/directory_browser.h"
#include "host/disk/host_disk.h"

namespace {

constexpr int files_in_directory = 100000;

// A directory of 100,000 empty files, made once for the run and removed at
// its end.
class BigDirectory {
 public:
  BigDirectory() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("quillmere-bench-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
    for (int i = 0; i < files_in_directory; ++i) {
      std::string name = path_ / ("take" + std::to_string(i) + ".raw");
      int fd = ::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd >= 0) ::close(fd);
    }
  }
  ~BigDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

const BigDirectory& big_directory() {
  static BigDirectory directory;
  return directory;
}

// The browser's listing: RE_DRW_DIR on the emulated PC, its searches
// through DOS's calls to the host disk, its names into video memory.
void BM_BrowserListingOf100000(benchmark::State& state) {
  host::HostDisk disk(host::DriveMap{big_directory().path(), {}});
  pc::Hosts hosts;
  hosts.files = &disk;
  pc::Pc machine(pc::PcConfig{}, hosts);
  auto program = std::make_unique<core::Program>(machine);
  const char pattern[] = "*.*";
  std::copy(pattern, pattern + sizeof pattern, program->files.FILENM.begin() + 2);
  std::uint64_t read_before = disk.entries_searched();
  for (auto _ : state) files::RE_DRW_DIR(*program);
  state.counters["entries_read"] = benchmark::Counter(
      static_cast<double>(disk.entries_searched() - read_before) / state.iterations());
}
BENCHMARK(BM_BrowserListingOf100000)->Unit(benchmark::kMillisecond);

// The peer: the same directory read to its end with plain readdir, which
// any listing sorted over every name must do at least.
void BM_ReadWhole100000(benchmark::State& state) {
  std::size_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    DIR* directory = opendir(big_directory().path().c_str());
    while (directory != nullptr && readdir(directory) != nullptr) ++entries;
    if (directory != nullptr) closedir(directory);
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries_read"] = benchmark::Counter(static_cast<double>(entries));
}
BENCHMARK(BM_ReadWhole100000)->Unit(benchmark::kMillisecond);

// A name read back from the listing, opened: its last part is looked up
// among the names the directory lists.
void BM_OpenListedNameIn100000(benchmark::State& state) {
  host::HostDisk disk(host::DriveMap{big_directory().path(), {}});
  for (auto _ : state) {
    pc::DosResult opened = disk.open_read("TAKE5.RAW");
    if (opened.error == pc::DosError::none) disk.close(opened.value);
    benchmark::DoNotOptimize(opened);
  }
}
BENCHMARK(BM_OpenListedNameIn100000)->Unit(benchmark::kMillisecond);

}  // namespace
