#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_machine.h"
#include "words/recogniser.h"

namespace {

using pc::MachineStop;
using pc::StopReason;
using testing_support::TestMachine;

struct DecisionCase {
  std::uint16_t avg_1, avg_2, avg_pow;
  int word;
};

const DecisionCase decisions[] = {
    // Midpoint 80.
    {100, 60, 81, 1},
    {100, 60, 80, 2},
    {100, 60, 0, 2},
    {60, 100, 81, 2},
    {60, 100, 80, 1},
    // The half-difference is rounded down: midpoint 61 + 19 = 80.
    {61, 100, 80, 1},
    {61, 100, 81, 2},
    // Equal measures: the midpoint is that measure.
    {70, 70, 71, 1},
    {70, 70, 70, 2},
    // Untrained: both 0.
    {0, 0, 1, 1},
    {0, 0, 0, 2},
    // The comparison with the midpoint is signed: 0xFFFF is -1.
    {100, 60, 0xFFFF, 2},
    // The difference is halved unsigned: 0x9000 - 0x1000 gives 0x4000, midpoint 0x5000.
    {0x9000, 0x1000, 0x2000, 2},
    {0x9000, 0x1000, 0x5001, 1},
};

TEST(GuessedWord, MidpointBetweenTheTrainedMeasures) {
  for (const DecisionCase& c : decisions)
    EXPECT_EQ(words::guessed_word(c.avg_1, c.avg_2, c.avg_pow), c.word)
        << c.avg_1 << " " << c.avg_2 << " " << c.avg_pow;
}

// A speaker who says one word after another: loud while the detector
// listens, then, while a word is captured, that word's samples. Notes the
// screen's row 4 as each capture begins.
class Speaker {
 public:
  Speaker(TestMachine& m, std::vector<std::uint8_t (*)(std::size_t)> words) : m_(m) {
    m.input.signal = [this, words](pc::InputChannel, pc::Cycles) -> std::uint8_t {
      if (m_.pc->interrupts_enabled()) {
        capturing_ = false;
        return 250;
      }
      if (!capturing_) {
        capturing_ = true;
        sample_ = 0;
        row_4_at_capture.push_back(m_.row_text(4).substr(0, 21));
      }
      return words[(row_4_at_capture.size() - 1) % words.size()](sample_++);
    };
  }
  std::vector<std::string> row_4_at_capture;

 private:
  TestMachine& m_;
  bool capturing_ = false;
  std::size_t sample_ = 0;
};

// Every sample differs from the one before: 0x2FFF of them measure 0x17FF.
std::uint8_t busy(std::size_t i) {
  return i % 2 ? 20 : 10;
}
// One level: a single change.
std::uint8_t steady(std::size_t) {
  return 50;
}

TEST(Train, TwoWordsGiveTheMeasuresAndEachDisplayTakesItsKey) {
  TestMachine m("#txy");  // START_ADDR 0x100 first
  Speaker speaker(m, {busy, steady});
  EXPECT_EQ(m.run().why, StopReason::keys_exhausted);
  const core::SharedState& s = m.program->state;
  EXPECT_EQ(s.AVG_1, 0x17FF);
  EXPECT_EQ(s.AVG_2, 0x0000);
  EXPECT_EQ(s.BUFSIZE, 0x2FFF);
  EXPECT_EQ(speaker.row_4_at_capture.size(), 2u);
  // Both keys were taken by the two displays: the menu is back, showing the
  // window from START_ADDR to 0x2FFF.
  EXPECT_EQ(m.row_text(5).substr(0, 17), "Buffer Size: 2EFF");
  EXPECT_TRUE(m.pc->keyboard.buffer_empty());

  TestMachine one_key("tx");
  Speaker again(one_key, {busy, steady});
  EXPECT_EQ(one_key.run().why, StopReason::keys_exhausted);
  // The second display waits with the second word's counts.
  EXPECT_EQ(one_key.row_text(5).substr(0, 18), " 0001  0000  0000 ");
  EXPECT_EQ(one_key.program->state.AVG_1, 0x17FF);
}

TEST(GuessWord, AnswersEachWordAndLeavesTheEndingKeyForTheMenu) {
  const std::string answer_1 = "Was it word number 1?", answer_2 = "Was it word number 2?";
  const std::string blank(21, ' ');
  // Trained on busy and steady; then asked busy, steady, busy, ...
  TestMachine quit("txya<wait 3000>q");
  Speaker speaker(quit, {busy, steady});
  EXPECT_EQ(quit.run().why, StopReason::program_ended);
  const std::vector<std::string>& seen = speaker.row_4_at_capture;
  ASSERT_GT(seen.size(), 4u);
  // Guessing clears the screen once; then each word is awaited over the
  // answer to the one before.
  EXPECT_EQ(seen[2], blank);
  for (std::size_t word = 3; word < seen.size(); ++word)
    EXPECT_EQ(seen[word], word % 2 ? answer_1 : answer_2) << word;

  // The key that ends the loop runs as the next command: guessing again.
  TestMachine again("txya<wait 3000>a");
  Speaker speaker_again(again, {busy, steady});
  again.input.ends_at = again.pc->clock.cycles_at(12.0);
  EXPECT_EQ(again.run().why, StopReason::input_ended);
  std::size_t guess_starts = 0;
  for (std::size_t word = 2; word < speaker_again.row_4_at_capture.size(); ++word)
    guess_starts += speaker_again.row_4_at_capture[word] == blank;
  EXPECT_EQ(guess_starts, 2u);
  EXPECT_TRUE(again.pc->keyboard.buffer_empty());
}

}  // namespace
