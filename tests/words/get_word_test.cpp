/*
 * Checks how GET_WORD waits for a word and then records it. Each test scripts the analog input,
 * calls the routine on a fresh machine and looks at the buffer, the screen, the keyboard and the
 * cycles of the reads. The scripted signals run inside the routine's own reads, so they can watch
 * the machine while it works: enabled interrupts mean it still waits for a word, disabled ones
 * that it is capturing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "words/get_word.h"

namespace {

using pc::MachineStop;
using pc::StopReason;
using testing_support::TestMachine;

constexpr std::size_t never = ~std::size_t{0};

std::string trimmed_row(const TestMachine& m, int row) {
  std::string text = m.row_text(row);
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct DetectorCase {
  const char* name;
  // The value of the detector's reading number i (from 0).
  std::function<std::uint8_t(std::size_t)> reading;
  std::size_t word_begins_at;  // the reading that starts the capture, counted from 1
};

// Turns (length, value) runs into a reading function by taking each run's length off the index
// until it falls within one. Past the end the last value goes on for good: {89, 200}, {1, 128},
// {1, 200} gives 200 for readings 0 to 88, 128 for reading 89 and 200 from 90 on.
std::function<std::uint8_t(std::size_t)> runs(std::vector<std::pair<std::size_t, std::uint8_t>> r) {
  return [r](std::size_t i) {
    for (auto [length, value] : r) {
      if (i < length) return value;
      i -= length;
    }
    return r.back().second;
  };
}

// One reading from 110 to 139 starts the count of 90 afresh. With 89 outside and 1 inside, the
// next 90 are the 91st to the 180th, so the word begins at 180; after 30 quiet readings it begins
// at 120.
const DetectorCase detector_cases[] = {
    {"90 outside at once", runs({{1, 255}}), 90},
    {"89 outside, 1 inside, then 90 outside", runs({{89, 200}, {1, 128}, {1, 200}}), 180},
    {"110 keeps it waiting", runs({{89, 0}, {1, 110}, {1, 0}}), 180},
    {"139 keeps it waiting", runs({{89, 0}, {1, 139}, {1, 0}}), 180},
    {"109 counts down", runs({{30, 128}, {1, 109}}), 120},
    {"140 counts down", runs({{30, 128}, {1, 140}}), 120},
    {"0 and 255 count alike",
     [](std::size_t i) { return i % 2 ? std::uint8_t{0} : std::uint8_t{255}; }, 90},
    {"a quiet word swings within the band", [](std::size_t i) { return i % 2 ? 110 : 139; }, never},
};

TEST(WordDetector, StartsAtTheNinetiethReadingInARowOutsideTheQuietBand) {
  constexpr std::uint16_t capture_length = 4;
  for (const DetectorCase& c : detector_cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    std::vector<bool> interrupts_open;
    std::vector<pc::Activity::Kind> activity;
    m.input.signal = [&](pc::InputChannel, pc::Cycles) {
      interrupts_open.push_back(m.pc->interrupts_enabled());
      activity.push_back(m.pc->activity.current().kind);
      // The input notes a read before it asks for the signal, so the size less one is this
      // reading's index from 0.
      return c.reading(m.input.reads.size() - 1);
    };
    // Long enough to have started any word the case holds.
    m.input.ends_at = m.pc->clock.cycles_at(0.005);
    m.program->state.BUFSIZE = capture_length;
    // A value no case feeds in, so the buffer shows whether a capture has written to it.
    m.program->state.BUFFER.fill(0xEE);
    std::optional<MachineStop> stop = m.call(words::GET_WORD);
    EXPECT_EQ(trimmed_row(m, 0), "Say a word");
    if (c.word_begins_at == never) {
      ASSERT_TRUE(stop);
      EXPECT_EQ(stop->why, StopReason::input_ended);
      EXPECT_EQ(trimmed_row(m, 2), "");
      EXPECT_EQ(m.program->state.BUFFER[0], 0xEE);
      continue;
    }
    ASSERT_FALSE(stop);
    // The reading that starts the capture is not one of its samples: a word beginning at 90 with a
    // BUFSIZE of 4 takes 94 reads.
    ASSERT_EQ(m.input.reads.size(), c.word_begins_at + capture_length);
    // The detector's readings come back to back, each costing one port
    // read, with interrupts enabled and the wait announced to the hosts;
    // the capture's follow with interrupts disabled, as a recording.
    for (std::size_t i = 1; i < c.word_begins_at; ++i)
      ASSERT_EQ(m.input.reads[i] - m.input.reads[i - 1], pc::timing::port_access) << i;
    for (std::size_t i = 0; i < m.input.reads.size(); ++i) {
      bool waiting = i < c.word_begins_at;
      ASSERT_EQ(interrupts_open[i], waiting) << i;
      ASSERT_EQ(activity[i],
                waiting ? pc::Activity::Kind::waiting_for_word : pc::Activity::Kind::recording)
          << i;
    }
    EXPECT_EQ(m.pc->activity.current().kind, pc::Activity::Kind::none);
    EXPECT_EQ(trimmed_row(m, 2), "Recording ....");
  }
}

TEST(WordDetector, AKeyTypedWhileWaitingReachesTheBiosBufferAndStaysThere) {
  TestMachine m("<wait 5>k");  // typed 5 ms into the wait
  bool key_seen_while_waiting = false;
  // The word starts well after the key at 5 ms, which leaves the wait time to let the key in.
  // Until then 128 lies within the quiet band; the 20 that follows lies outside it.
  const pc::Cycles word_at = m.pc->clock.cycles_at(0.020);
  m.input.signal = [&](pc::InputChannel, pc::Cycles at) {
    if (at < word_at) {
      key_seen_while_waiting |= !m.pc->keyboard.buffer_empty();
      return std::uint8_t{128};
    }
    return std::uint8_t{20};
  };
  m.program->state.BUFSIZE = 8;
  ASSERT_FALSE(m.call(words::GET_WORD));
  EXPECT_TRUE(key_seen_while_waiting);
  ASSERT_TRUE(m.pc->keyboard.peek());
  EXPECT_EQ(m.pc->keyboard.peek()->ch, 'k');
}

TEST(WordCapture, RecordsTheSelectedChannelForwardFromAddressZero) {
  struct Case {
    std::uint16_t ad_chan;
    pc::InputChannel speaking;
    core::Direction direction_before;
    std::uint16_t bufsize;
  } cases[] = {
      {3, pc::InputChannel::one, core::Direction::reverse, 0x2FFF},
      {0x63, pc::InputChannel::two, core::Direction::forward, 0x10},
      {3, pc::InputChannel::one, core::Direction::reverse, 0},  // 65,536 samples
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ad_chan);
    TestMachine m;
    // The word is on one channel only; the capture numbers its samples.
    std::size_t captured = 0;
    m.input.signal = [&](pc::InputChannel channel, pc::Cycles) {
      // Silence on the other channel means that listening to the wrong one would never start a
      // word.
      if (channel != c.speaking) return std::uint8_t{128};
      if (m.pc->interrupts_enabled()) return std::uint8_t{250};
      // Counting modulo 251 keeps the pattern out of step with 256-byte pages: address 256 holds
      // 5, not 0, so a sample stored a page off would show.
      return static_cast<std::uint8_t>(captured++ % 251);
    };
    core::SharedState& s = m.program->state;
    s.AD_CHAN = c.ad_chan;
    s.direction = c.direction_before;
    s.BUFSIZE = c.bufsize;
    // The samples go no higher than 250, so 0xFF marks an address the capture left alone. With a
    // BUFSIZE of 0x10, addresses 0 to 15 change and 16 onwards must not.
    s.BUFFER.fill(0xFF);
    ASSERT_FALSE(m.call(words::GET_WORD));
    EXPECT_EQ(s.direction, core::Direction::forward);
    const std::size_t count = pc::full_count(c.bufsize);
    ASSERT_EQ(captured, count);
    for (std::size_t a = 0; a < 65536; ++a) ASSERT_EQ(s.BUFFER[a], a < count ? a % 251 : 0xFF) << a;
  }
}

TEST(WordCapture, AnInputThatStaysQuietEndsAMaxSpeedRunAndSleepsInRealtime) {
  TestMachine max_speed;
  max_speed.input.ends_at = 0;
  auto stop = max_speed.call(words::GET_WORD);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, StopReason::input_ended);

  // In realtime the wait goes on, asleep, until the time limit; keys still
  // arrive meanwhile.
  testing_support::MachineHosts realtime;
  realtime.speed = pc::Speed::realtime;
  TestMachine m("k", realtime);
  m.input.ends_at = 0;
  m.pc->clock.set_time_limit(m.pc->clock.cycles_at(0.05));
  stop = m.call(words::GET_WORD);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->why, StopReason::time_limit);
  EXPECT_FALSE(m.pc->keyboard.buffer_empty());
  // The detector cases fit 180 readings into 5 ms, so polling through these 50 ms would take well
  // over 1,000; fewer reads mean that the wait slept.
  EXPECT_LT(m.input.reads.size(), 1000u);
}

}  // namespace
