// Every file call of a save and of a stream recording fails in turn, with
// each error a disk gives: the guarantees hold at every one of them, with
// no full disk and no root.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "disk_machine.h"
#include "files/sample_files.h"
#include "files/streaming.h"
#include "support/audio_files.h"
#include "support/failing_calls.h"

namespace {

using testing_support::DiskMachine;
using testing_support::FailingCalls;
using testing_support::FileCall;
using testing_support::FileFault;

// The message the failed call shows at row 5, as DOS names its error.
std::string message_for(const FileFault& fault) {
  bool full = fault.kind == FileFault::Kind::short_then_full || fault.error == ENOSPC ||
              fault.error == EFBIG;
  return full ? "Insufficient disk space " : "Access denied ";
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A save that wraps round the buffer (two writes): the earlier file or
// the new one, whole, and nothing beside it; a message for every failure.
TEST(FailingDisk, ASaveKeepsTheEarlierFileOrTheNewOneWhole) {
  const std::vector<std::uint8_t> buffer = testing_support::random_bytes(65536, 4);
  const std::string earlier = "the earlier take";
  std::vector<std::uint8_t> saved;
  for (std::uint16_t a = 0xFFF0; a != 0x0010; ++a) saved.push_back(buffer[a]);
  std::size_t runs = 0;
  testing_support::at_every_fault([&](const FailingCalls& calls, std::optional<FileFault> fault) {
    SCOPED_TRACE(fault ? describe(*fault) : "no fault");
    DiskMachine d("take.raw<Enter>");
    d.dir.write("take.raw", earlier);
    core::Program& p = *d.m.program;
    std::copy(buffer.begin(), buffer.end(), p.state.BUFFER.begin());
    p.state.START_ADDR = 0xFFF0;
    p.state.BUFSIZE = 0x0010;
    d.m.call(files::SAVE);
    std::vector<std::uint8_t> now = d.file("take.raw");
    bool kept = now == std::vector<std::uint8_t>(earlier.begin(), earlier.end());
    EXPECT_TRUE(kept || now == saved);
    EXPECT_EQ(names_in(d.dir.path()), (std::vector<std::string>{"a", "take.raw"}));
    if (fault) {
      ASSERT_TRUE(calls.struck());
      EXPECT_EQ(d.row(5).substr(0, message_for(*fault).size()), message_for(*fault));
      ++runs;
    } else {
      EXPECT_FALSE(kept);
    }
  });
  EXPECT_GE(runs, 2u * 4 + 3 * 3);  // two writes, an fsync, a rename, a close
}

// Each A/D read answers with a value of its cycle, so blocks differ.
std::uint8_t signal(pc::InputChannel, pc::Cycles at) {
  return static_cast<std::uint8_t>(at / 7);
}

// A stream recording of several blocks: whole blocks of what was
// recorded, however its calls fail, and a message for every failure.
TEST(FailingDisk, AStreamRecordingKeepsWholeBlocksOfWhatItRecorded) {
  constexpr std::uint16_t block = 0x0F00;
  std::size_t runs = 0, clean_blocks = 0;
  testing_support::at_every_fault([&](const FailingCalls& calls, std::optional<FileFault> fault) {
    SCOPED_TRACE(fault ? describe(*fault) : "no fault");
    DiskMachine d("rec.raw<Enter><wait 700>q");
    d.m.input.signal = signal;
    d.m.program->state.BUFSIZE = block;
    d.m.call(files::INF_REC);
    std::vector<std::uint8_t> recorded;
    if (std::filesystem::exists(d.dir / "rec.raw")) recorded = d.file("rec.raw");
    EXPECT_EQ(recorded.size() % block, 0u);
    std::vector<std::uint8_t> read;
    for (pc::Cycles at : d.m.input.reads) read.push_back(signal(pc::InputChannel::one, at));
    ASSERT_LE(recorded.size(), read.size());
    EXPECT_TRUE(std::equal(recorded.begin(), recorded.end(), read.begin()));
    for (const std::string& name : names_in(d.dir.path()))
      EXPECT_TRUE(name == "a" || name == "rec.raw") << name;
    if (fault) {
      ASSERT_TRUE(calls.struck());
      EXPECT_EQ(d.row(5).substr(0, message_for(*fault).size()), message_for(*fault));
      ++runs;
    } else {
      clean_blocks = recorded.size() / block;
    }
  });
  EXPECT_GE(clean_blocks, 3u);
  EXPECT_GE(runs, clean_blocks * 4 + 3 * 3);
}

}  // namespace
