// Sample files as WAV files on the host disk: which names get a header,
// the header true after every write, and WAV files that cannot be decoded.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <string>

#include "host/disk/host_disk.h"
#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using pc::DosError;
using testing_support::ScratchFolder;

TEST(WavFiles, OnlyANameEndingInDotWavInAnyCaseIsSavedAsWav) {
  const std::pair<const char*, bool> cases[] = {
      {"TAKE.WAV", true}, {"take.wav", true},     {"D:\\TAKES\\T.WaV", true},
      {".WAV", true},     {"TAKE.RAW", false},    {"TAKE.WAVE", false},
      {"WAV", false},     {"TAKE.WAV\\X", false}, {"TAKEWAV", false},
      {"", false},
  };
  for (const auto& [name, wav] : cases) EXPECT_EQ(host::names_wav(name), wav) << name;
}

// A stream committed at its start and written block by block is a whole
// WAV file after each block, as a reader opening it meanwhile sees.
TEST(WavFiles, TheHeaderCountsEveryBlockAsSoonAsItIsWritten) {
  ScratchFolder dir;
  host::HostDiskSettings settings;
  settings.wav_rate_hz = [] { return std::uint32_t{11177}; };
  host::HostDisk disk(host::DriveMap{dir.path(), {}}, settings);
  pc::DosResult created = disk.create("REC.WAV");
  ASSERT_EQ(created.error, DosError::none);
  ASSERT_EQ(disk.commit(created.value), DosError::none);
  const std::vector<std::uint8_t> block = testing_support::random_bytes(4095, 3);
  for (int blocks = 1; blocks <= 3; ++blocks) {
    ASSERT_EQ(disk.write(created.value, block).value, block.size());
    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "REC.WAV").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.frames, blocks * 4095);
    EXPECT_EQ(info.samplerate, 11177);
    std::vector<std::uint8_t> last(block.size());
    sf_seek(file, (blocks - 1) * 4095, SEEK_SET);
    sf_read_raw(file, last.data(), static_cast<sf_count_t>(last.size()));
    EXPECT_EQ(last, block);
    sf_close(file);
  }
  EXPECT_EQ(disk.close(created.value), DosError::none);
}

// A file that begins as a WAV file but cannot be decoded is refused, so
// the buffer keeps what it holds; one that only looks like the start of a
// WAV file under another name loads as it stands.
TEST(WavFiles, AWavFileThatCannotBeDecodedIsRefused) {
  ScratchFolder dir;
  dir.write("BAD.WAV", std::string("RIFF\x10\0\0\0WAVEjunkjunk", 20));
  dir.write("SHORT.RAW", "RIFF");
  host::HostDisk disk(host::DriveMap{dir.path(), {}});
  EXPECT_EQ(disk.open_read("BAD.WAV").error, DosError::access_denied);
  pc::DosResult opened = disk.open_read("SHORT.RAW");
  ASSERT_EQ(opened.error, DosError::none);
  std::uint8_t space[16];
  EXPECT_EQ(disk.read(opened.value, space).value, 4);
  EXPECT_EQ(disk.close(opened.value), DosError::none);
}

}  // namespace
