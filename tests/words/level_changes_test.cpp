/*
 * Checks the measure taken of a recorded word and its display. FIND_PULSES goes through BUFSIZE
 * samples of BUFFER, counts rises in POWER_P and falls in POWER_N, and adds the two halved counts
 * into AVG_POW; PRINT_ENG shows these three numbers. The tests set the program's state directly,
 * so no recording is needed first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/test_machine.h"
#include "words/level_changes.h"

namespace {

using testing_support::TestMachine;

struct CountCase {
  const char* name;
  std::vector<std::uint8_t> samples;  // from address 0; BUFSIZE is their number
  std::uint16_t power_p, power_n, avg_pow;
  std::uint8_t last_ad;
};

std::vector<std::uint8_t> repeated(std::uint8_t value) {
  return std::vector<std::uint8_t>(0x2FFF, value);
}

// The first sample is compared with 1, and bytes from 128 up are negative. In 1 5 3 200 100 the 1
// changes nothing, 5 rises, 3 falls, 200 falls because it reads as -56, and 100 rises: two of
// each, so AVG_POW is 1 + 1 = 2. Halving before adding loses a half from each odd count: 5 and 7
// give 2 + 3 = 5, where halving their sum would give 6.
const CountCase count_cases[] = {
    {"1 5 3 200 100: the first equals LAST_AD", {1, 5, 3, 200, 100}, 2, 2, 2, 100},
    {"128 129 ...: the first 128 falls from 1", {128, 129, 128, 129, 128, 129, 128}, 3, 4, 3, 128},
    {"signed: 127 to 128 and 0 to 255 fall", {127, 128, 0, 255, 0}, 3, 2, 2, 0},
    {"each count halved on its own: 5 and 7 give 5",
     {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 255},
     5,
     7,
     5,
     255},
    {"one repeated value counts its first sample", repeated(7), 1, 0, 0, 7},
    {"a repeated value below 0 as a signed byte", repeated(200), 0, 1, 0, 200},
    {"a repeated 1 counts nothing", repeated(1), 0, 0, 0, 1},
};

TEST(FindPulses, CountsRisesAndFallsBetweenDifferingSignedSamples) {
  for (const CountCase& c : count_cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    core::SharedState& s = m.program->state;
    s.BUFFER.fill(99);  // beyond BUFSIZE: must not be counted
    std::copy(c.samples.begin(), c.samples.end(), s.BUFFER.begin());
    s.BUFSIZE = static_cast<std::uint16_t>(c.samples.size());
    // No stop means the routine returned by itself; only then are its counts complete.
    ASSERT_FALSE(m.call(words::FIND_PULSES));
    const words::WordMeasure& w = m.program->words;
    EXPECT_EQ(w.POWER_P, c.power_p);
    EXPECT_EQ(w.POWER_N, c.power_n);
    EXPECT_EQ(w.AVG_POW, c.avg_pow);
    EXPECT_EQ(w.LAST_AD, c.last_ad);
  }
}

TEST(FindPulses, BufsizeZeroCountsAllOfTheBufferAndHalvesCountsAsSigned) {
  TestMachine m;
  core::SharedState& s = m.program->state;
  for (std::size_t a = 0; a < 65536; ++a) s.BUFFER[a] = a % 2;  // 0 falls from 1, 1 rises
  s.BUFSIZE = 0;
  ASSERT_FALSE(m.call(words::FIND_PULSES));
  const words::WordMeasure& w = m.program->words;
  EXPECT_EQ(w.POWER_P, 0x8000);
  EXPECT_EQ(w.POWER_N, 0x8000);
  // 0x8000 reads as -32,768 and halves to 0xC000; the two add to 0x8000.
  EXPECT_EQ(w.AVG_POW, 0x8000);
}

TEST(PrintEng, ShowsEachCountUnderItsLabelAndTakesOneKey) {
  TestMachine m("kq");
  words::WordMeasure& w = m.program->words;
  // Twelve different hex digits, so a swapped byte, digit or column would show on the screen.
  w.POWER_P = 0x0123;
  w.POWER_N = 0x4567;
  w.AVG_POW = 0x89AB;
  ASSERT_FALSE(m.call(words::PRINT_ENG));
  EXPECT_EQ(m.row_text(4).substr(0, 17), " POS   NEG   AVG ");
  EXPECT_EQ(m.row_text(5).substr(0, 19), " 0123  4567  89AB  ");
  pc::VideoSnapshot screen = m.screen();
  EXPECT_EQ(screen.cursor_row, 7);
  EXPECT_EQ(screen.cursor_column, 0);
  // The key was taken: the next one is the script's second.
  EXPECT_EQ(m.pc->bios.read_key().ch, 'q');
}

}  // namespace
