/*
 * Sends samples through real files and back. One half writes files with libsndfile and checks the
 * unsigned 8-bit tracks read from them, then how a track is sampled by clock cycle; the other half
 * lets WavOutput write a file and reads its bytes back. Silence is 128 throughout, the middle of
 * the 8-bit range.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <stdexcept>
#include <vector>

#include "host/audio_file_input.h"
#include "host/wav_output.h"
#include "support/program_run.h"

namespace {

using testing_support::ScratchFolder;

// Samples are interleaved, so the frame count is their number divided by the channels. A failed
// assertion returns from this helper only, and the calling test goes on.
void write_file(const std::string& path, int format, int channels, int rate,
                const std::vector<short>& interleaved) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  sf_writef_short(f, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
  sf_close(f);
}

TEST(AudioFileInput, EightBitFileGivesItsBytesUnchanged) {
  ScratchFolder dir;
  std::string path = (dir / "u8.wav").string();
  std::vector<short> samples;
  // Puts the byte in the top half of a 16-bit sample, centred on zero: 0 becomes -32768, 128
  // becomes 0 and 255 becomes 32512. Every possible byte is tried.
  for (int byte = 0; byte < 256; ++byte) samples.push_back(static_cast<short>((byte - 128) << 8));
  write_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, samples);
  host::AudioFile audio = host::read_audio_file(path);
  ASSERT_EQ(audio.first.samples.size(), 256u);
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(audio.first.samples[byte], byte);
    EXPECT_EQ(audio.second.samples[byte], byte);  // mono: channel 2 hears it too
  }
}

TEST(AudioFileInput, WiderFormatsAreScaledAroundTheMiddle) {
  ScratchFolder dir;
  std::string path = (dir / "s16.wav").string();
  // Three stereo frames: the first channel gets -32768, 0, 32767 and the second 32767, 256,
  // -32768. One 8-bit step is 256, so 256 reads as 129.
  write_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1000,
             {-32768, 32767, 0, 256, 32767, -32768});
  host::AudioFile audio = host::read_audio_file(path);
  EXPECT_EQ(audio.first.samples, (std::vector<std::uint8_t>{0, 128, 255}));
  EXPECT_EQ(audio.second.samples, (std::vector<std::uint8_t>{255, 129, 0}));
}

TEST(AudioFileInput, SamplesFollowVirtualTimeAndFallSilentAfterTheEnd) {
  host::AudioTrack track{{10, 20, 30}, 1000.0};
  host::AudioFileInput input(track, track, 1e6);  // 1,000 cycles per sample
  EXPECT_EQ(input.sample(pc::InputChannel::one, 0), 10);
  EXPECT_EQ(input.sample(pc::InputChannel::one, 999), 10);
  EXPECT_EQ(input.sample(pc::InputChannel::two, 1000), 20);
  // Cycle 2999 is the last one of sample 2; cycle 3000 would need sample 3, which the track lacks,
  // so silence follows.
  EXPECT_EQ(input.sample(pc::InputChannel::one, 2999), 30);
  EXPECT_EQ(input.sample(pc::InputChannel::one, 3000), 128);
}

TEST(AudioFileInput, UnreadableFilesAreNamed) {
  ScratchFolder dir;
  dir.write("text.wav", "not audio at all");
  for (std::string name : {"missing.wav", "text.wav"}) {
    try {
      host::read_audio_file((dir / name).string());
      // Reached only when the bad file was read without an exception.
      ADD_FAILURE() << name;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  }
}

TEST(WavOutput, HoldsEachValueUntilTheNextWrite) {
  ScratchFolder dir;
  std::string path = (dir / "out.wav").string();
  {
    // The inner block destroys the output before the file is opened for reading.
    host::WavOutput out(path, 1000, 1e6);  // 1,000 cycles per frame
    out.write(200, 0);
    out.write(50, 2500);
    out.write(60, 2600);  // frames sample at their start: 50 is never heard
    // Ends the file at cycle 5000, which makes five frames, starting at cycles 0, 1000, 2000, 3000
    // and 4000. The first three find 200; by 3000 the value is already 60, and it holds to the
    // end.
    out.finish(5000);
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.frames));
  // Raw reading skips any scaling, so these are the stored bytes, one to a frame.
  sf_read_raw(f, bytes.data(), info.frames);
  sf_close(f);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{200, 200, 200, 60, 60}));
}

TEST(WavOutput, AFileThatCannotBeCreatedIsReported) {
  EXPECT_THROW(host::WavOutput("/nonexistent-dir/out.wav", 48000, 1e6), std::runtime_error);
}

}  // namespace
