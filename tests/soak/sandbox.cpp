/*
 * Lays out the folders a run works in and fills them with files of noise, tone, nothing at all and
 * speech-like sound. The random contents are drawn from the caller's one generator in a fixed
 * order, so adding, dropping or moving a file changes the contents of the random ones after it.
 * The handover to another owner comes last, when everything it has to cover exists. Failures are
 * thrown, and what was already written then stays in place.
 */
#include "soak/sandbox.h"

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace soak {

namespace {
namespace fs = std::filesystem;

// A failed open leaves the stream in a failed state, so the one test after the write covers that
// as well. An empty vector makes an empty file.
void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<unsigned char> random_bytes(std::mt19937_64& random, std::size_t count) {
  std::vector<unsigned char> bytes(count);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// Unsigned 8-bit samples around the middle value 128, from 28 to 228, so the cast never wraps.
// With 0.01 cycles a sample one wave takes 100 samples.
std::vector<unsigned char> tone(std::size_t count, double cycles_per_sample) {
  std::vector<unsigned char> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<unsigned char>(128 + 100 * std::sin(2 * M_PI * cycles_per_sample * i));
  return bytes;
}

// Bursts of tone between stretches of near-silence, as words are: the word
// capture starts on a burst and the level-change count has edges to count.
void write_words_wav(const fs::path& path, std::mt19937_64& random) {
  const int rate_hz = 8000;
  std::vector<short> samples;
  for (int word = 0; word < 6; ++word) {
    // From 2000 to 5999 samples of silence, a quarter to nearly three quarters of a second at 8000
    // Hz.
    samples.insert(samples.end(), static_cast<std::size_t>(rate_hz / 4) + random() % (rate_hz / 2),
                   0);
    // 200 to 2199 Hz, below the 4000 Hz that this sample rate can carry.
    double hz = 200 + static_cast<double>(random() % 2000);
    for (int i = 0; i < rate_hz / 2; ++i)
      samples.push_back(static_cast<short>(20000 * std::sin(2 * M_PI * hz * i / rate_hz)));
  }
  SF_INFO info{};
  info.samplerate = rate_hz;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  sf_write_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
}

// The iterator does not yield `top` itself, so that is changed first. lchown changes a link and
// not what it points to, and `owner` serves as both user and group id.
void give_to(const fs::path& top, uid_t owner) {
  if (lchown(top.c_str(), owner, owner) != 0)
    throw std::runtime_error("cannot chown " + top.string());
  for (const auto& entry : fs::recursive_directory_iterator(top))
    if (lchown(entry.path().c_str(), owner, owner) != 0)
      throw std::runtime_error("cannot chown " + entry.path().string());
}
}  // namespace

Sandbox Sandbox::make(const fs::path& base, std::mt19937_64& random, uid_t owner) {
  Sandbox box;
  box.base = base;
  box.io = base / "io";
  box.root = base / "root";
  box.work = box.root / "outer" / "work";
  box.drive = box.root / "drive";
  // Missing parents are made too, so SUB brings `outer` and `work` with it.
  for (const fs::path& dir : {box.io, box.work / "SUB", box.drive}) fs::create_directories(dir);
  // Names the typed names reach from work, one and two folders up, and one
  // out of their reach.
  write_file(box.root / "outer" / "CANARY.DAT", random_bytes(random, 300));
  write_file(box.root / "CANARY.DAT", random_bytes(random, 300));
  write_file(base / "CANARY.DAT", random_bytes(random, 300));
  write_file(box.drive / "ON_D.DAT", random_bytes(random, 2000));
  write_file(box.work / "SAMPLE1.DAT", random_bytes(random, 1 + random() % 5000));
  write_file(box.work / "SAMPLE2.DAT", tone(65535, 0.01));
  write_file(box.work / "BIG.DAT", random_bytes(random, 70000));
  write_file(box.work / "EMPTY.DAT", {});
  write_file(box.work / "STREAM.STR", tone(3 * 65535, 0.003));
  write_file(box.work / "lower.dat", random_bytes(random, 100));
  write_file(box.work / "SPACE .RAW", random_bytes(random, 10));
  write_file(box.work / "SUB" / "INNER.DAT", random_bytes(random, 4096));
  write_words_wav(box.io / "words.wav", random);
  // Giving files to another user needs privileges, so nothing is attempted when the harness
  // already runs as the owner. `base` and its own CANARY.DAT are not handed over.
  if (owner != geteuid()) {
    give_to(box.root, owner);
    give_to(box.io, owner);
  }
  return box;
}

}  // namespace soak
