// The disk files on this computer's temporary directory: a stream
// recording's sustained rate at max speed, next to plain writes of the same
// blocks to the same directory, and one SAVE and one LOAD of 64 KiB.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/program.h"
#include "files/file_name_entry.h"
#include "files/sample_files.h"
#include "files/streaming.h"
#include "host/disk/host_disk.h"

namespace {

namespace fs = std::filesystem;

// Types `text` whenever the program asks for a key, over and over. With a
// stop key set, each round of typing ends with it, arriving at its cycle.
class TypedKeys : public pc::KeySource {
 public:
  explicit TypedKeys(std::string text) : text_(std::move(text)) {}
  std::optional<pc::Key> poll(pc::Cycles now) override {
    if (outstanding_) return std::nullopt;
    pc::Key key{'q', 0x10};
    if (next_ < text_.size()) {
      key = {static_cast<std::uint8_t>(text_[next_++]), 0};
      if (next_ == text_.size() && !stop_at_) next_ = 0;
    } else if (now >= *stop_at_) {
      next_ = 0;
    } else {
      return std::nullopt;
    }
    outstanding_ = true;
    return key;
  }
  void key_taken(pc::Cycles) override { outstanding_ = false; }
  void wait(pc::Clock&) override {}
  void stop_at(pc::Cycles at) { stop_at_ = at; }

 private:
  std::string text_;
  std::size_t next_ = 0;
  bool outstanding_ = false;
  std::optional<pc::Cycles> stop_at_;
};

struct BenchFolder {
  BenchFolder()
      : path(fs::temp_directory_path() / ("quillmere-bench-" + std::to_string(getpid()))) {
    fs::create_directories(path);
  }
  ~BenchFolder() { fs::remove_all(path); }
  fs::path path;
};

// A program on the emulated PC at max speed, its disk in a scratch folder.
struct DiskMachine {
  explicit DiskMachine(const std::string& typed) : keys(typed), disk({folder.path, {}}) {
    pc::Hosts hosts;
    hosts.keys = &keys;
    hosts.files = &disk;
    pc = std::make_unique<pc::Pc>(pc::PcConfig{}, hosts);
    program = std::make_unique<core::Program>(*pc);
    program->state.BUFSIZE = 0xFFFF;
    for (std::size_t a = 0; a < program->state.BUFFER.size(); ++a)
      program->state.BUFFER[a] = static_cast<std::uint8_t>(a * 7);
  }
  BenchFolder folder;
  TypedKeys keys;
  host::HostDisk disk;
  std::unique_ptr<pc::Pc> pc;
  std::unique_ptr<core::Program> program;
};

constexpr int blocks_per_recording = 64;  // 4 MiB

void BM_StreamRecording_MaxSpeed(benchmark::State& state) {
  DiskMachine m("stream.raw\r");
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The stop key comes during the last block, after a pause at the menu.
    m.keys.stop_at(m.pc->clock.now() + 1000 + (blocks_per_recording - 1) * 65535ull * 251);
    files::INF_REC(*m.program);
    m.pc->dos.read_key_no_echo();  // the stop key, left for the menu
    bytes += fs::file_size(m.folder.path / "stream.raw");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_StreamRecording_MaxSpeed)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same blocks written straight to a file in the same folder.
void BM_PlainBlockWrites(benchmark::State& state) {
  BenchFolder folder;
  std::vector<std::uint8_t> block(65535, 0x80);
  std::size_t bytes = 0;
  for (auto _ : state) {
    int fd = open((folder.path / "plain.raw").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int b = 0; b < blocks_per_recording; ++b)
      bytes += static_cast<std::size_t>(write(fd, block.data(), block.size()));
    close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PlainBlockWrites)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SAVE_64KiB(benchmark::State& state) {
  DiskMachine m("take.raw\r");
  for (auto _ : state) files::SAVE(*m.program);
  state.SetBytesProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_SAVE_64KiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LOAD_64KiB(benchmark::State& state) {
  DiskMachine m("take.raw\r");
  files::SAVE(*m.program);
  for (auto _ : state) {
    files::F_FILE(*m.program);
    files::LOAD(*m.program);
  }
  state.SetBytesProcessed(state.iterations() * 65535);
}
BENCHMARK(BM_LOAD_64KiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
