// Every menu command run from a fixed key script gives the same screen
// dump, D/A log, WAV and sample files as the build the golden digests were
// taken from: a change of structure must not change a byte of what the
// program makes. QUILLMERE_WRITE_GOLDEN=1 writes the digests anew.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/audio_files.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::ScratchFolder;
namespace fs = std::filesystem;

// FNV-1a: enough to tell two outputs apart, with no library.
std::uint64_t digest_of(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  return hash;
}

struct Script {
  const char* name;
  const char* keys;
  bool graphics_dump;  // the script ends in the view: the dump is a PNG
};

// One script per command or group of keys; together they reach every
// command of the menu, the view, the browser and the replay.
const Script scripts[] = {
    {"menu_fields", "+++---7777888&*34#$2y1cc2<Down><Down><Up>", false},
    {"record_play", "r p2p1", false},
    {"fast_paths", "h i5p6p", false},
    {"replay", "8888&&&&z3478+-<wait 50>q", false},
    {"view", "r s<Up><Up><PgUp><PgDn><Home><End><Right><Left><Down>", true},
    {"view_leave", "r s<Up>x", false},
    {"save_load", "r jT.RAW<Enter>yk<Enter>kT.RAW<Enter>", false},
    {"record_save", "g G.RAW<Enter>", false},
    {"stream", "lS.RAW<Enter><wait 4000>1mS.RAW<Enter>", false},
    {"browser", "r jA.RAW<Enter>jB.RAW<Enter>d<Right><Left>PA*.*<Enter><Enter>", false},
    {"browser_delete", "r jA.RAW<Enter>jB.RAW<Enter>dDm", false},
    {"words", "t  a 1", false},
    {"errors", "kNOPE.RAW<Enter> w", false},
};

const char* const output_files[] = {"out.wav", "da.log", "dump.txt", "dump.png", "T.RAW",
                                    "G.RAW",   "S.RAW",  "A.RAW",    "B.RAW"};

fs::path golden_file() {
  return fs::path(__FILE__).parent_path() / "golden" / "outputs.txt";
}

std::map<std::string, std::string> read_golden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(golden_file());
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string key, value;
    fields >> key;
    std::getline(fields >> std::ws, value);
    if (!key.empty()) golden[key] = value;
  }
  return golden;
}

// A signal that changes over time and has words in it: a loud burst in
// the middle of quiet, twice, on both channels.
void write_input(const fs::path& path) {
  std::vector<std::uint8_t> frames;
  std::vector<std::uint8_t> noise = testing_support::random_bytes(40000, 7);
  for (int i = 0; i < 40000; ++i) {
    bool loud = (i / 5000) % 2 == 1;
    auto quiet = static_cast<std::uint8_t>(124 + i % 7);
    std::uint8_t left = loud ? noise[i] : quiet;
    frames.push_back(left);
    frames.push_back(static_cast<std::uint8_t>(255 - left));
  }
  testing_support::write_u8_wav(path.string(), frames, 2, 8000);
}

std::string outputs_of(const Script& script) {
  ScratchFolder dir;
  write_input(dir / "in.wav");
  dir.write("s.txt", script.keys);
  std::string dump = script.graphics_dump ? "dump.png" : "dump.txt";
  auto result = run_quillmere(
      {"--keys=s.txt", "--input=in.wav", "--input-loop", "--output=out.wav", "--output-rate=8000",
       "--da-log=da.log", "--screen-dump=" + dump, "--max-seconds=60"},
      dir.path());
  std::ostringstream line;
  line << "status " << result.exit_status;
  for (const char* name : output_files) {
    if (!fs::exists(dir / name)) continue;
    std::string bytes = dir.read(name);
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx",
                  static_cast<unsigned long long>(digest_of(bytes)));
    line << " " << name << ":" << bytes.size() << ":" << digest;
  }
  return line.str();
}

TEST(GoldenOutputs, EveryCommandMakesTheSameBytesAsBefore) {
  const bool write = std::getenv("QUILLMERE_WRITE_GOLDEN") != nullptr;
  std::map<std::string, std::string> golden =
      write ? std::map<std::string, std::string>{} : read_golden();
  std::ofstream out;
  if (write) out.open(golden_file());
  for (const Script& script : scripts) {
    std::string outputs = outputs_of(script);
    if (write) {
      out << script.name << " " << outputs << "\n";
      continue;
    }
    ASSERT_TRUE(golden.contains(script.name)) << "no golden line for " << script.name;
    EXPECT_EQ(outputs, golden[script.name]) << script.name << ": " << script.keys;
  }
}

}  // namespace
