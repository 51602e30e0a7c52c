#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "host/paths/file_paths.h"
#include "host/streams/audio_file_input.h"
#include "pc/converter_card.h"
#include "pc/silent_signals.h"
#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::ScratchFolder;

// An 8-bit mono file of `bytes`, opened as an input track.
host::AudioTrack u8_track(const ScratchFolder& dir, const std::string& name,
                          const std::vector<std::uint8_t>& bytes, int rate_hz) {
  std::string path = (dir / name).string();
  testing_support::write_u8_wav(path, bytes, 1, rate_hz);
  return host::open_audio_file(path).first;
}

// Every sample of a track, from its start to its end.
std::vector<std::uint8_t> samples_of(const host::AudioTrack& track) {
  std::vector<std::uint8_t> samples;
  for (std::uint64_t f = 0; f < track.file->length(); ++f)
    samples.push_back(track.file->sample(track.channel, f));
  return samples;
}

// -1.0..1.0 as 0..255 around 128, clipped.
int expected_level(double x) {
  return static_cast<int>(std::clamp(std::floor(x * 128 + 128), 0.0, 255.0));
}

TEST(AudioFileInput, EightBitFileGivesItsBytesUnchanged) {
  ScratchFolder dir;
  std::string path = (dir / "u8.wav").string();
  std::vector<std::uint8_t> bytes;
  for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<std::uint8_t>(byte));
  testing_support::write_u8_wav(path, bytes, 1, 8000);
  host::AudioFile audio = host::open_audio_file(path);
  EXPECT_EQ(samples_of(audio.first), bytes);
  EXPECT_EQ(samples_of(audio.second), bytes);  // mono: channel 2 hears it too
}

TEST(AudioFileInput, WiderFormatsAreScaledAroundTheMiddle) {
  ScratchFolder dir;
  std::string path = (dir / "s16.wav").string();
  testing_support::write_audio_file(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1000,
                                    std::vector<short>{-32768, 32767, 0, 256, 32767, -32768});
  host::AudioFile audio = host::open_audio_file(path);
  EXPECT_EQ(samples_of(audio.first), (std::vector<std::uint8_t>{0, 128, 255}));
  EXPECT_EQ(samples_of(audio.second), (std::vector<std::uint8_t>{255, 129, 0}));
}

// Every format comes in scaled around 128; floats beyond full scale clip
// instead of wrapping; a stereo file's second channel is channel 2.
TEST(AudioFileInput, EveryFormatIsScaledAroundTheMiddleAndClipped) {
  const struct Format {
    const char* name;
    int format;
    int channels;
    bool beyond_full_scale;  // can hold values past +-1.0
    int tolerance;           // in 8-bit steps, for lossy encodings
  } formats[] = {
      {"s16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, false, 1},
      {"s24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false, 1},
      {"s32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1, false, 1},
      {"f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, true, 0},
      {"f64.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1, true, 0},
      {"s16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, false, 1},
      {"v.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, false, 6},
      {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, false, 3},
      {"s16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, false, 1},
      {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false, 1},
      {"stereo.f32.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, true, 0},
  };
  constexpr int rate = 22050;
  std::vector<double> tone;  // a tenth of a second at half scale
  for (int i = 0; i < rate / 10; ++i) tone.push_back(0.5 * std::sin(i * 2 * M_PI * 441 / rate));
  ScratchFolder dir;
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    std::vector<double> one = tone;
    if (f.beyond_full_scale) one.insert(one.end(), {1.5, -3.0, 1.0, -1.0, 0.999});
    std::vector<double> interleaved;
    for (double x : one) {
      interleaved.push_back(x);
      if (f.channels == 2) interleaved.push_back(-x);  // channel 2 the mirror of 1
    }
    std::string path = (dir / f.name).string();
    testing_support::write_audio_file(path, f.format, f.channels, rate, interleaved);
    host::AudioFile audio = host::open_audio_file(path);
    const std::vector<std::uint8_t> first = samples_of(audio.first),
                                    second = samples_of(audio.second);
    ASSERT_EQ(first.size(), one.size());
    ASSERT_EQ(second.size(), one.size());
    EXPECT_EQ(audio.first.file->rate_hz(), rate);
    // A lossy codec's first and last few milliseconds settle; the middle is compared.
    std::size_t edge = f.tolerance > 3 ? one.size() / 10 : 0;
    for (std::size_t i = edge; i < one.size() - (edge > 0 ? edge : 0); ++i) {
      double two = f.channels == 2 ? -one[i] : one[i];
      ASSERT_NEAR(first[i], expected_level(one[i]), f.tolerance) << "frame " << i;
      ASSERT_NEAR(second[i], expected_level(two), f.tolerance) << "frame " << i;
    }
    if (f.beyond_full_scale) {
      const std::uint8_t* end = first.data() + one.size() - 5;
      EXPECT_EQ(std::vector<int>(end, end + 5), (std::vector<int>{255, 0, 255, 0, 255}));
    }
  }
}

TEST(AudioFileInput, SamplesFollowVirtualTimeAndFallSilentAfterTheEnd) {
  ScratchFolder dir;
  host::AudioTrack track = u8_track(dir, "in.wav", {10, 20, 30}, 1000);
  host::AudioFileInput input(track, track, 1e6, false);  // 1,000 cycles per sample
  EXPECT_EQ(input.sample(pc::InputChannel::one, 0), 10);
  EXPECT_EQ(input.sample(pc::InputChannel::one, 999), 10);
  EXPECT_EQ(input.sample(pc::InputChannel::two, 1000), 20);
  EXPECT_EQ(input.sample(pc::InputChannel::one, 2999), 30);
  EXPECT_EQ(input.sample(pc::InputChannel::one, 3000), 128);
}

TEST(AudioFileInput, AFileStartsAtTheFirstReadAndEndsOrLoops) {
  ScratchFolder dir;
  host::AudioTrack track = u8_track(dir, "in.wav", {10, 20, 30}, 1000);
  const struct {
    bool loop;
    std::vector<std::pair<pc::Cycles, int>> reads;  // cycle of a read, value
  } cases[] = {
      // 1,000 cycles a sample, the first read at cycle 5,000.
      {false, {{5000, 10}, {5999, 10}, {6000, 20}, {7999, 30}, {8000, 128}, {90000, 128}}},
      {true, {{5000, 10}, {7999, 30}, {8000, 10}, {9000, 20}, {13000, 30}}},
  };
  for (const auto& c : cases) {
    host::AudioFileInput input(track, track, 1e6, c.loop);
    for (auto [at, value] : c.reads)
      EXPECT_EQ(input.sample(pc::InputChannel::one, at), value) << c.loop << " at " << at;
  }
}

// A file at the clock's own rate gives frame c at c cycles after the first
// read, at every cycle: the frame is counted exactly, never a sample early.
TEST(AudioFileInput, AFileAtTheClocksRateGivesOneFrameACycle) {
  ScratchFolder dir;
  std::vector<std::uint8_t> ramp(20'000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i % 251);
  for (int rate : {500'000, 1'000'000, 4'772'727}) {
    SCOPED_TRACE(rate);
    host::AudioTrack track = u8_track(dir, "ramp.wav", ramp, rate);
    host::AudioFileInput input(track, track, rate, false);
    constexpr pc::Cycles first_read = 777;
    for (pc::Cycles c = 0; c < ramp.size(); ++c)
      ASSERT_EQ(input.sample(pc::InputChannel::one, first_read + c), ramp[c]) << "cycle " << c;
  }
}

// Once the input has started, a channel with nothing more to come holds
// 128 for good, so that a wait for a word on it ends: an empty file,
// looping or not, silence, and a file past its end that does not loop. A
// file that loops is still to come.
TEST(AudioFileInput, AnInputWithNothingToComeHoldsSilenceLoopingOrNot) {
  ScratchFolder dir;
  const host::AudioTrack empty = u8_track(dir, "empty.wav", {}, 1000);
  const host::AudioTrack three = u8_track(dir, "in.wav", {10, 20, 30}, 1000);
  const struct {
    const char* name;
    host::AudioTrack track;
    bool loop;
    pc::Cycles at;  // 1,000 cycles a frame, the first read at 0
    std::optional<std::uint8_t> held;
  } cases[] = {
      {"empty", empty, false, 0, 128},
      {"empty, looping", empty, true, 0, 128},
      {"empty, looping, later", empty, true, 50'000, 128},
      {"silence", host::AudioTrack{}, false, 0, 128},
      {"silence, looping", host::AudioTrack{}, true, 0, 128},
      {"playing", three, false, 2'999, std::nullopt},
      {"ended", three, false, 3'000, 128},
      {"looping", three, true, 3'000, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host::AudioFileInput input(c.track, c.track, 1e6, c.loop);
    EXPECT_EQ(input.held_from(pc::InputChannel::one, 0), std::nullopt);  // not yet started
    input.sample(pc::InputChannel::one, 0);
    EXPECT_EQ(input.held_from(pc::InputChannel::one, c.at), c.held);
    EXPECT_EQ(input.held_from(pc::InputChannel::two, c.at), c.held);
  }
}

// Two files, the first empty: the second still starts at the converter's
// first reading, though that reading is of the first channel, which holds
// its value for good.
TEST(AudioFileInput, BothFilesStartAtTheCardsFirstReading) {
  ScratchFolder dir;
  host::AudioFileInput input(u8_track(dir, "empty.wav", {}, 1000),
                             u8_track(dir, "in.wav", {10, 20, 30}, 1000), 1e6, false);
  pc::Clock clock(1e6, pc::Speed::max);
  pc::NoOutput output;
  pc::ConverterCard card(clock, input, output);
  card.tick();
  clock.advance(5000);
  EXPECT_EQ(card.read(pc::ConverterCard::ad_data_port), 128);
  card.tick();
  clock.advance(1000);
  card.write(pc::ConverterCard::channel_select_port, 0x63);
  EXPECT_EQ(card.read(pc::ConverterCard::ad_data_port), 20);
}

TEST(AudioFileInput, PositionTextSaysWhereTheFileIs) {
  ScratchFolder dir;
  host::AudioTrack one = u8_track(dir, "speech.wav", std::vector<std::uint8_t>(2900, 1), 1000);
  host::AudioTrack two = u8_track(dir, "other.wav", std::vector<std::uint8_t>(1000, 1), 1000);
  host::AudioTrack empty = u8_track(dir, "empty.wav", {}, 1000);
  host::AudioTrack silence{};
  auto name = [](const std::string& path) { return host::file_name_of(path); };
  const struct {
    host::AudioTrack first, second;
    bool loop;
    pc::Cycles first_read, now;
    const char* text;
  } cases[] = {
      {one, one, false, 0, 0, "speech.wav 0.0 s"},
      {one, one, false, 500'000, 1'700'000, "speech.wav 1.2 s"},
      {one, one, false, 0, 2'900'000, "speech.wav ended"},
      {one, one, true, 0, 4'100'000, "speech.wav 1.2 s"},
      {one, two, false, 0, 1'500'000, "speech.wav 1.5 s + other.wav ended"},
      {silence, two, false, 0, 200'000, "silence + other.wav 0.2 s"},
      {empty, empty, true, 0, 200'000, "empty.wav ended"},
  };
  for (const auto& c : cases) {
    host::AudioFileInput input(c.first, c.second, 1e6, c.loop);
    if (c.now > 0) input.sample(pc::InputChannel::one, c.first_read);
    EXPECT_EQ(input.position_text(c.now, name), c.text);
  }
}

// What is wrong with a file is said in the user's words.
TEST(AudioFileInput, UnreadableFilesSayWhatIsWrong) {
  ScratchFolder dir;
  dir.write("text.wav", "not audio at all");
  std::filesystem::create_directory(dir / "folder.wav");
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  // A WAV file whose header gives a sample rate of 0.
  std::string rate0 = (dir / "rate0.wav").string();
  testing_support::write_audio_file(rate0, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                                    std::vector<short>{1, 2, 3, 4});
  std::vector<std::uint8_t> wav = testing_support::read_bytes(rate0);
  std::fill(wav.begin() + 24, wav.begin() + 28, 0);
  testing_support::write_bytes(rate0, wav);
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"missing.wav", "No such file"},  {"text.wav", "not in an audio format"},
      {"folder.wav", "it is a folder"}, {"fifo.wav", "it is a FIFO"},
      {"rate0.wav", "no sample rate"},
  };
  for (const auto& c : cases) {
    try {
      host::open_audio_file((dir / c.name).string());
      ADD_FAILURE() << c.name;
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_NE(what.find(c.name), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
