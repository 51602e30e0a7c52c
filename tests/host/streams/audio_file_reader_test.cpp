#include "host/streams/audio_file_reader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::ScratchFolder;

// Long enough for many of the reader's blocks, at every channel count used.
constexpr int rate_hz = 8000;
constexpr int seconds = 20;

// A sweep with a different level on each channel, so that a frame from
// the wrong place or channel shows.
std::vector<double> sweep(int channels, int frames) {
  std::vector<double> interleaved;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      interleaved.push_back((c == 0 ? 0.8 : -0.6) * std::sin(f * (0.001 + f * 1e-8)));
  return interleaved;
}

// Both channels of the whole file as libsndfile decodes it from the start
// in one go, as 8-bit levels; a mono file's channel is both.
struct Decoded {
  std::vector<std::uint8_t> one, two;
};
Decoded decode_whole(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(file, nullptr) << path;
  Decoded d;
  if (file == nullptr) return d;
  std::vector<double> frame(static_cast<std::size_t>(info.channels));
  auto level = [](double x) {
    return static_cast<std::uint8_t>(std::clamp(std::floor(x * 128 + 128), 0.0, 255.0));
  };
  while (sf_readf_double(file, frame.data(), 1) == 1) {
    d.one.push_back(level(frame[0]));
    d.two.push_back(level(frame[info.channels > 1 ? 1 : 0]));
  }
  sf_close(file);
  return d;
}

// A FLAC file whose header does not give its length, as a stream encoder
// may leave it: the 36-bit sample count of STREAMINFO set to 0 (unknown).
void forget_flac_length(const std::string& path) {
  std::vector<std::uint8_t> bytes = testing_support::read_bytes(path);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "fLaC");
  constexpr std::size_t count_at = 8 + 13;  // past the magic, the block header and 13 bytes
  bytes[count_at] &= 0xF0;
  std::fill(bytes.begin() + count_at + 1, bytes.begin() + count_at + 5, 0);
  testing_support::write_bytes(path, bytes);
}

void cut_to(const std::string& path, double fraction) {
  std::vector<std::uint8_t> bytes = testing_support::read_bytes(path);
  bytes.resize(static_cast<std::size_t>(bytes.size() * fraction));
  testing_support::write_bytes(path, bytes);
}

struct LongFile {
  const char* name;
  int format;
  int channels;
  void (*damage)(const std::string& path);
};

const LongFile long_files[] = {
    {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, nullptr},
    {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, nullptr},
    {"f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, nullptr},
    {"many.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, nullptr},
    {"s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, nullptr},
    {"v.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, nullptr},
    {"s16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, nullptr},
    {"unsized.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, forget_flac_length},
    {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, [](const std::string& p) { cut_to(p, 0.6); }},
    {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1,
     [](const std::string& p) { cut_to(p, 0.6); }},
};

// Read a block at a time as the converter comes to it, a long file gives
// exactly what decoding it whole from its start gives, whatever way the
// reads go: on frame by frame, leaping ahead, round to the start again as
// a loop does, near the end; past the end, silence. Damaged files end
// where decoding stops.
TEST(AudioFileReader, ReadAsItPlaysALongFileGivesWhatDecodingItWholeGives) {
  ScratchFolder dir;
  for (const LongFile& f : long_files) {
    SCOPED_TRACE(f.name);
    const std::string path = (dir / f.name).string();
    testing_support::write_audio_file(path, f.format, f.channels, rate_hz,
                                      sweep(f.channels, seconds * rate_hz));
    if (f.damage != nullptr) f.damage(path);
    const Decoded whole = decode_whole(path);
    ASSERT_GT(whole.one.size(), 50'000u);
    const std::uint64_t length = whole.one.size();

    host::AudioFileReader reader(path);
    EXPECT_EQ(reader.rate_hz(), rate_hz);
    std::vector<std::uint64_t> frames;
    for (std::uint64_t i = 0; i < 40'000; ++i) frames.push_back(i);            // on, block by block
    for (std::uint64_t i = 0; i < 40'000; i += 997) frames.push_back(i);       // round again
    frames.insert(frames.end(), {length / 2, length / 2 + 1, length - 1, 5});  // leaps
    for (std::uint64_t i = length - 20'000; i < length; ++i) frames.push_back(i);
    for (std::uint64_t frame : frames) {
      ASSERT_FALSE(reader.ends_by(frame)) << frame;
      ASSERT_EQ(reader.sample(0, frame), whole.one[frame]) << "frame " << frame;
      ASSERT_EQ(reader.sample(1, frame), whole.two[frame]) << "frame " << frame;
    }
    EXPECT_TRUE(reader.ends_by(length));
    EXPECT_EQ(reader.length(), length);
    EXPECT_EQ(reader.sample(0, length), 128);
    EXPECT_EQ(reader.sample(1, length + 1'000'000), 128);
    EXPECT_EQ(reader.sample(0, 0), whole.one[0]);
  }
}

// A file that cannot be decoded to its end says how far it played; one
// that is whole, or only shorter than its header says, says nothing.
TEST(AudioFileReader, AFileThatStopsDecodingEarlySaysWhere) {
  ScratchFolder dir;
  const struct {
    const char* name;
    int format;
    const char* says;
  } cases[] = {
      {"whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, ""},
      {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, ""},
      {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "cut.flac cannot be decoded past "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    testing_support::write_audio_file(path, c.format, 1, rate_hz, sweep(1, seconds * rate_hz));
    if (std::string(c.name).starts_with("cut")) cut_to(path, 0.5);
    host::AudioFileReader reader(path);
    reader.length();
    if (*c.says == '\0') {
      EXPECT_EQ(reader.trouble(), "");
    } else {
      EXPECT_NE(reader.trouble().find(c.says), std::string::npos) << reader.trouble();
      EXPECT_NE(reader.trouble().find("the input is silent from there"), std::string::npos);
    }
  }
}

// A file that fails in its first block is refused when it is opened, as
// before any run: it would play nothing.
TEST(AudioFileReader, AFileThatCannotBeginToPlayIsRefused) {
  ScratchFolder dir;
  const std::string path = (dir / "short.flac").string();
  testing_support::write_audio_file(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, rate_hz,
                                    sweep(1, rate_hz / 4));
  cut_to(path, 0.5);
  try {
    host::AudioFileReader reader(path);
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot read audio file " + path + ": "),
              std::string::npos)
        << e.what();
  }
}

// An 8-bit WAV file of 3 GiB (sparse: no disk taken) opens at once and
// plays from either end: nothing of it is read ahead.
TEST(AudioFileReader, AFileOfAnyLengthOpensAtOnce) {
  ScratchFolder dir;
  const std::string path = (dir / "huge.wav").string();
  constexpr std::uint64_t frames = 3ull << 30;
  testing_support::write_sparse_u8_wav(path, {10, 20, 30}, frames, rate_hz);
  host::AudioFileReader reader(path);
  EXPECT_EQ(reader.sample(0, 0), 10);
  EXPECT_EQ(reader.sample(1, 2), 30);
  EXPECT_EQ(reader.sample(0, frames - 1), 0);  // the sparse part reads as zero bytes
  EXPECT_TRUE(reader.ends_by(frames));
  EXPECT_EQ(reader.length(), frames);
  EXPECT_EQ(reader.sample(0, 1), 20);  // and back at the start, as a loop comes round
}

}  // namespace
