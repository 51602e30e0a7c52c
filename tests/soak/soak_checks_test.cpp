// The soak's checks must see the faults they are there for: each is shown
// a good output of the real program and that output spoilt in one place.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "host/keys/key_script.h"
#include "soak/key_script_generator.h"
#include "soak/run_checks.h"
#include "support/program_run.h"

namespace {

using testing_support::run_quillmere;
using testing_support::ScratchFolder;

// Overwrites as many bytes as `with` has, so the length stays the same as long as they lie within
// the string.
void replace_at(std::string& s, std::size_t at, const std::string& with) {
  s.replace(at, with.size(), with);
}

// One way to spoil a good output, applied to a fresh copy of it.
struct Spoilt {
  const char* what;
  std::function<void(std::string&)> spoil;
  const char* complaint;  // part of what the check says
};

// The program's dump in `dir` after `keys`.
std::string dump_after(const ScratchFolder& dir, const std::string& keys) {
  dir.write("keys.txt", keys);
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this function
  // returns a string.
  EXPECT_EQ(run_quillmere({"--keys=keys.txt", "--screen-dump=dump", "--output=none"}, dir.path())
                .exit_status,
            0);
  EXPECT_EQ(soak::check_screen_dump(dir / "dump"), "");
  return dir.read("dump");
}

TEST(SoakChecks, TextDumpAndItsFaults) {
  ScratchFolder dir;
  const std::string good = dump_after(dir, "+");
  // Each fault leaves the checks before it satisfied, so the complaint names the intended one. The
  // first "\n\n" is the end of text row 24 followed by the empty line, so two further on lies the
  // first attribute digit. The byte FF occurs nowhere in valid UTF-8.
  const Spoilt cases[] = {
      {"a glyph short", [](std::string& d) { d.erase(d.find('\n') - 1, 1); }, "row 0 has 79"},
      {"a line lost", [](std::string& d) { d.erase(0, d.find('\n') + 1); }, "51 lines"},
      {"lower-case hex", [](std::string& d) { replace_at(d, d.find("\n\n") + 2, "0a"); },
       "attribute row 0"},
      {"a broken cursor line", [](std::string& d) { replace_at(d, d.rfind("cursor"), "cursxr"); },
       "cursor line"},
      {"no last line break", [](std::string& d) { d.pop_back(); }, "line break"},
      {"not UTF-8", [](std::string& d) { d[3] = '\xff'; }, "not UTF-8"},
  };
  for (const Spoilt& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = good;
    c.spoil(spoilt);
    dir.write("dump", spoilt);
    EXPECT_NE(soak::check_screen_dump(dir / "dump").find(c.complaint), std::string::npos)
        << soak::check_screen_dump(dir / "dump");
  }
}

TEST(SoakChecks, GraphDumpIsAWholePng) {
  ScratchFolder dir;
  std::string png = dump_after(dir, "s<wait 1000>");
  // The signature at the front survives, so the file still goes to the PNG check. The closing IEND
  // chunk takes 12 bytes, so cutting 20 also reaches into the chunk before it.
  dir.write("dump", png.substr(0, png.size() - 20));
  EXPECT_NE(soak::check_screen_dump(dir / "dump"), "");
}

TEST(SoakChecks, WavAndDaLogAgainstTheirFaults) {
  ScratchFolder dir;
  dir.write("keys.txt", "+++++++++++++++++++++++++++++++++++++++8p");
  // ASSERT, since nothing below makes sense without the two files from this run.
  ASSERT_EQ(run_quillmere(
                {"--keys=keys.txt", "--output=out.wav", "--output-rate=8000", "--da-log=da.log"},
                dir.path())
                .exit_status,
            0);
  std::uint64_t frames = 0, last_cycle = 0;
  EXPECT_EQ(soak::check_wav(dir / "out.wav", 8000, frames), "");
  EXPECT_GT(frames, 0u);
  // A good file held against the wrong rate; finding the text at 0 means that the complaint starts
  // with it.
  EXPECT_EQ(soak::check_wav(dir / "out.wav", 48000, frames).find("not 8-bit mono"), 0u);
  EXPECT_EQ(soak::check_da_log(dir / "da.log", 4'772'727.0, last_cycle), "");
  EXPECT_GT(last_cycle, 0u);

  std::string wav = dir.read("out.wav");
  // One byte more than the RIFF size accounts for, which is noticed before any chunk is read.
  dir.write("out.wav", wav + "x");
  EXPECT_NE(soak::check_wav(dir / "out.wav", 8000, frames).find("RIFF size"), std::string::npos);
  std::string log = dir.read("da.log");
  // The log has already passed cycle 5, so the line is well formed but out of order.
  dir.write("da.log", log + "5 128\n");
  EXPECT_NE(soak::check_da_log(dir / "da.log", 4'772'727.0, last_cycle).find("back in time"),
            std::string::npos);
  // 256 is one more than a byte holds, and the value is judged before the order of the cycles.
  dir.write("da.log", log + "99999999999 256\n");
  EXPECT_NE(soak::check_da_log(dir / "da.log", 4'772'727.0, last_cycle), "");
}

TEST(SoakChecks, TreeSnapshotSeesEveryChangeButInFreeFolders) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir / "free");
  dir.write("a.dat", "abc");
  dir.write("free/b.dat", "x");
  // The free folder is built from the same dir.path() as the root, here and in the later
  // snapshots, because the two are matched as written.
  soak::TreeSnapshot before(dir.path(), {dir / "free"});
  dir.write("free/b.dat", "changed");
  dir.write("free/new.dat", "new");
  EXPECT_EQ(before.changes_in(soak::TreeSnapshot(dir.path(), {dir / "free"})), "");
  auto written = std::filesystem::last_write_time(dir / "a.dat");
  dir.write("a.dat", "abd");  // same size, and the time put back
  // With size and time equal again, the hash of the contents is what gives the change away.
  std::filesystem::last_write_time(dir / "a.dat", written);
  dir.write("c.dat", "");
  std::string changes = before.changes_in(soak::TreeSnapshot(dir.path(), {dir / "free"}));
  EXPECT_NE(changes.find("a.dat: "), std::string::npos) << changes;
  EXPECT_NE(changes.find("c.dat: new"), std::string::npos) << changes;
}

// The figure the soak reports counts keys: the scripts must parse, to as
// many keys as the generator says.
TEST(SoakChecks, GeneratedScriptsParseToTheKeysTheyCount) {
  // Fixed seeds make a failure repeatable from the seed in its message.
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    std::mt19937_64 random(seed);
    soak::GeneratedScript script = soak::random_key_script(random, 200);
    host::KeyScript parsed;
    ASSERT_NO_THROW(parsed = host::parse_key_script(script.text)) << "seed " << seed;
    // Compared with the generator's own count and not with 200: it finishes the move it has begun,
    // so a script can hold more keys than asked for.
    EXPECT_EQ(parsed.keys.size(), script.keys) << "seed " << seed;
  }
}

}  // namespace
