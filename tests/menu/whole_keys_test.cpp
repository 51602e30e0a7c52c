// An arrow or F-key at a wait for "a key" is taken whole: the second byte
// that DOS 07h keeps for it never answers the next wait.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "files/disk_machine.h"

namespace {

using testing_support::DiskMachine;

bool shows(const DiskMachine& d, int row, const std::string& text) {
  return d.row(row).find(text) != std::string::npos;
}

// An extended key reads as a zero byte and then its scan code. The scripts press one at a wait and
// then reach another wait, which a leftover scan code would answer; what the PC shows or holds
// once the keys run out tells whether that happened.
TEST(WholeKeys, AnExtendedKeyAtAWaitIsTakenWhole) {
  struct Case {
    const char* what;
    const char* keys;
    std::function<void(const DiskMachine&)> check;
  };
  const Case cases[] = {
      {"the recording prompt, then a second one", "r<Down>r",
       [](const DiskMachine& d) {
         EXPECT_TRUE(shows(d, 0, "Press any key to begin recording")) << "the second waits";
       }},
      {"the AD573 prompt", "h<F1>h",
       [](const DiskMachine& d) { EXPECT_TRUE(shows(d, 1, "Press any key to begin")); }},
      {"a count display of training", "t<Down>",
       [](const DiskMachine& d) {
         EXPECT_TRUE(shows(d, 4, "POS   NEG   AVG")) << "the second display waits";
         EXPECT_FALSE(shows(d, 21, "Return to DOS"));
       }},
      {"the file error, then a name", "kNOPE<Enter><Down>jX<Enter>",
       [](const DiskMachine& d) {
         // The Down key's scan code is 50h, the letter P: left over, it would head the name typed
         // next and the file would be PX.
         EXPECT_TRUE(std::filesystem::exists(d.dir / "X"));
         EXPECT_FALSE(std::filesystem::exists(d.dir / "PX"));
       }},
      {"the channel prompt", "c<Down>2",
       [](const DiskMachine& d) {
         EXPECT_EQ(d.m.speaker.tones.size(), 1u) << "one beep for the one key";
         EXPECT_EQ(d.m.program->state.AD_CHAN, 0x63);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiskMachine d(c.keys);
    // A steady 200 lies outside the quiet band, so training finds a word and gets as far as its
    // count display.
    d.m.input.signal = [](pc::InputChannel, pc::Cycles) { return std::uint8_t{200}; };
    EXPECT_EQ(d.m.run().why, pc::StopReason::keys_exhausted);
    c.check(d);
  }
}

}  // namespace
