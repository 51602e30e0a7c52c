#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/keys/us_keyboard.h"
#include "sampling/replay.h"
#include "sampling/sample_periods.h"
#include "support/audio_files.h"
#include "support/test_machine.h"

namespace {

using core::Direction;
using testing_support::TestMachine;

pc::Key typed(char c) {
  return *host::key_for_character(static_cast<unsigned char>(c));
}
pc::Key named(const char* name) {
  return *host::key_for_name(name);
}

std::string fields_of(std::uint16_t length, std::uint16_t rate, std::uint16_t start) {
  char text[64];
  std::snprintf(text, sizeof text, "Buffer Size: %04X  Sample Rate: %04X  Start: %04X ", length,
                rate, start);
  return text;
}

// A replay of a window of random samples. Keys are pressed into the
// keyboard controller, and the test looks at the machine, as chosen
// samples are written.
class Replay {
 public:
  Replay(std::uint16_t start, std::uint16_t bufsize, std::uint16_t rate = 10,
         Direction direction = Direction::forward, const std::string& key_script = "")
      : m(key_script) {
    core::SharedState& s = state();
    std::copy(pattern.begin(), pattern.end(), s.BUFFER.begin());
    s.START_ADDR = start;
    s.BUFSIZE = bufsize;
    s.RATE = rate;
    s.direction = direction;
    m.output.on_write = [this] {
      auto due = actions_.find(m.output.writes.size());
      if (due != actions_.end())
        for (auto& action : due->second) action();
    };
    // A replay whose leaving key never comes stops here.
    m.pc->clock.set_time_limit(m.pc->clock.cycles_at(60));
  }

  core::SharedState& state() { return m.program->state; }

  // At the n-th write (counted from 1).
  void at(std::size_t n, std::function<void()> action) { actions_[n].push_back(std::move(action)); }
  void press_at(std::size_t n, std::vector<pc::Key> keys) {
    at(n, [this, keys] {
      for (pc::Key k : keys) m.pc->keyboard.press(k);
    });
  }
  // The status fields as they stand at the n-th write.
  void fields_at(std::size_t n, std::string& fields) {
    at(n, [this, &fields] { fields = m.row_text(5).substr(0, 50); });
  }

  // True when the replay returned by itself.
  bool run() { return !m.call(sampling::DUMP_CONT).has_value(); }

  // `count` values written from the n-th write on.
  std::vector<std::uint8_t> played(std::size_t from, std::size_t count) const {
    std::vector<std::uint8_t> values;
    for (std::size_t i = from - 1; i < from - 1 + count && i < m.output.writes.size(); ++i)
      values.push_back(m.output.writes[i].value);
    return values;
  }
  // What a walk of `count` samples from `start` gives.
  std::vector<std::uint8_t> walk(std::uint16_t start, std::size_t count,
                                 std::uint16_t step = 1) const {
    std::vector<std::uint8_t> values;
    for (std::size_t i = 0; i < count; ++i, start = static_cast<std::uint16_t>(start + step))
      values.push_back(pattern[start]);
    return values;
  }
  // The gap before the n-th write.
  pc::Cycles gap_before(std::size_t n) const {
    return m.output.writes[n - 1].at - m.output.writes[n - 2].at;
  }

  const std::vector<std::uint8_t> pattern = testing_support::random_bytes(65536, 12);
  TestMachine m;

 private:
  std::map<std::size_t, std::vector<std::function<void()>>> actions_;
};

TEST(Replay, PassesFollowOneAnotherWithNoPauseWithOnlyTheKeyboardLineOpen) {
  const struct {
    const char* name;
    Direction direction;
    std::uint16_t start, bufsize;
  } cases[] = {
      {"forward", Direction::forward, 0x0100, 0x0105},
      {"reverse plays down from the start", Direction::reverse, 0x0100, 0x0105},
      {"through FFFF to 0", Direction::forward, 0xFFFE, 0x0003},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Replay r(c.start, c.bufsize, 10, c.direction);
    const std::uint16_t step = r.state().step();
    r.m.pc->pic.write(pc::InterruptController::mask_port, 0x3C);
    std::uint8_t mask_during = 0;
    bool interrupts_during = false;
    std::string keys_row, fields;
    r.at(1, [&] {
      mask_during = r.m.pc->pic.mask();
      interrupts_during = r.m.pc->interrupts_enabled();
      keys_row = r.m.row_text(0).substr(0, 49);
    });
    r.fields_at(1, fields);
    r.press_at(13, {named("Esc")});
    ASSERT_TRUE(r.run());

    ASSERT_EQ(r.m.output.writes.size(), 13u);
    std::vector<std::uint8_t> expected = r.walk(c.start, 5, step);
    expected.insert(expected.end(), expected.begin(), expected.end());
    for (std::uint8_t v : r.walk(c.start, 3, step)) expected.push_back(v);
    EXPECT_EQ(r.played(1, 13), expected);
    for (std::size_t n = 2; n <= 13; ++n)
      EXPECT_EQ(r.gap_before(n), sampling::replay_period(10)) << "before write " << n;

    EXPECT_EQ(mask_during, 0xFD);
    EXPECT_TRUE(interrupts_during);
    EXPECT_EQ(r.m.pc->pic.mask(), 0x3C);  // the mask in force on entry
    EXPECT_EQ(keys_row, "3 ....... Increase Start  7 ....... Increase Size");
    EXPECT_EQ(r.m.row_text(7).substr(0, 28), "Any other key for main menu.");
    EXPECT_EQ(fields, fields_of(5, 10, c.start));
    EXPECT_TRUE(r.m.pc->keyboard.buffer_empty());
  }
}

// The loop's own wait is RATE - 2 iterations at 16 bits, unlike DELAY's RATE.
TEST(Replay, RateTwoLessIterationsPerSampleWrappingAt16Bits) {
  const struct {
    std::uint16_t rate;
    pc::Cycles iterations;
  } cases[] = {{3, 1}, {2, 65536}, {1, 65535}, {0, 65534}, {10, 8}, {0xFFFF, 0xFFFD}};
  auto period = [](std::uint16_t rate) {
    Replay r(0x0100, 0x0140, rate);
    r.press_at(3, {typed('q')});
    EXPECT_TRUE(r.run());
    EXPECT_EQ(r.gap_before(2), r.gap_before(3));
    return r.gap_before(3);
  };
  const pc::Cycles at_3 = period(3);
  EXPECT_EQ(at_3, sampling::replay_period(3));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(period(c.rate), at_3 + (c.iterations - 1) * pc::timing::delay_iteration);
  }
}

TEST(Replay, EightOnAOneSampleWindowMakesTheNextPassTheWholeBuffer) {
  Replay r(0x1234, 0x1235);
  r.press_at(1, {typed('8')});
  r.press_at(65538, {named("Esc")});
  ASSERT_TRUE(r.run());
  ASSERT_EQ(r.m.output.writes.size(), 65538u);
  EXPECT_EQ(r.played(1, 1), r.walk(0x1234, 1));
  EXPECT_EQ(r.played(2, 65536), r.walk(0x1234, 65536));
  EXPECT_EQ(r.played(65538, 1), r.walk(0x1234, 1));
  EXPECT_EQ(r.state().BUFSIZE, 0x1234);
}

// A window key pressed during the second sample of a 4-sample pass: that
// pass plays out as it began, the next one takes the new window, and the
// status fields show it at the very next sample.
TEST(Replay, WindowKeysTakeEffectAtTheNextPassAndShowAtOnce) {
  const struct {
    char key;
    std::uint16_t start, length;  // of the next pass
  } cases[] = {
      {'7', 0x0100, 5}, {'8', 0x0100, 3}, {'3', 0x0101, 4},     {'4', 0x00FF, 4},
      {'#', 0x0200, 4}, {'$', 0x0000, 4}, {'&', 0x0100, 0x104},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Replay r(0x0100, 0x0104);
    std::string fields;
    r.press_at(2, {typed(c.key)});
    r.fields_at(3, fields);
    const std::size_t next_pass = 5, after_it = next_pass + c.length;
    r.press_at(after_it, {named("Esc")});
    ASSERT_TRUE(r.run());
    EXPECT_EQ(r.played(1, 4), r.walk(0x0100, 4));
    EXPECT_EQ(r.played(next_pass, c.length), r.walk(c.start, c.length));
    EXPECT_EQ(r.played(after_it, 1), r.walk(c.start, 1));
    EXPECT_EQ(r.m.output.writes.size(), after_it);
    EXPECT_EQ(fields, fields_of(c.length, 10, c.start));
  }
}

// A rate key read after the 5th sample sets the wait after the 6th.
TEST(Replay, RateKeysChangeThePeriodFromTheNextSample) {
  const struct {
    char key;
    std::uint16_t before, after;
  } cases[] = {{'+', 10, 11}, {'-', 10, 9}, {'-', 3, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + " from " + std::to_string(c.before));
    Replay r(0x0100, 0x0200, c.before);
    r.press_at(5, {typed(c.key)});
    r.press_at(9, {typed('x')});
    ASSERT_TRUE(r.run());
    for (std::size_t n = 2; n <= 5; ++n)
      EXPECT_EQ(r.gap_before(n), sampling::replay_period(c.before)) << "before write " << n;
    for (std::size_t n = 7; n <= 9; ++n)
      EXPECT_EQ(r.gap_before(n), sampling::replay_period(c.after)) << "before write " << n;
    EXPECT_EQ(r.played(1, 9), r.walk(0x0100, 9));
  }
}

TEST(Replay, TwoKeysWaitingAtOnceAreHandledOnePerSample) {
  Replay r(0x0100, 0x0200);
  std::string after_first, after_second;
  bool second_still_waiting = false;
  r.press_at(2, {typed('+'), typed('3')});
  r.fields_at(3, after_first);
  r.at(3, [&] { second_still_waiting = !r.m.pc->keyboard.buffer_empty(); });
  r.fields_at(4, after_second);
  r.press_at(6, {typed('x')});
  ASSERT_TRUE(r.run());
  EXPECT_EQ(after_first, fields_of(0x100, 11, 0x0100));
  EXPECT_TRUE(second_still_waiting);
  EXPECT_EQ(after_second, fields_of(0x100, 11, 0x0101));
  EXPECT_EQ(r.played(1, 6), r.walk(0x0100, 6));
}

// The menu's own keys end the replay without their menu meaning, and are
// taken whole: the next read gets the next key.
TEST(Replay, OtherKeysEndItLeavingDirectionBufferAndWindowAlone) {
  const struct {
    const char* name;
    pc::Key key;
    Direction direction;
  } cases[] = {
      {"1", typed('1'), Direction::reverse},         {"2", typed('2'), Direction::forward},
      {"5", typed('5'), Direction::forward},         {"6", typed('6'), Direction::forward},
      {"y", typed('y'), Direction::forward},         {"Esc", named("Esc"), Direction::forward},
      {"Enter", named("Enter"), Direction::forward}, {"Up", named("Up"), Direction::forward},
      {"F1", named("F1"), Direction::reverse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Replay r(0x0100, 0x0180, 12, c.direction);
    r.press_at(3, {c.key});
    ASSERT_TRUE(r.run());
    EXPECT_EQ(r.m.output.writes.size(), 3u);
    const core::SharedState& s = r.state();
    EXPECT_EQ(s.direction, c.direction);
    EXPECT_EQ(s.START_ADDR, 0x0100);
    EXPECT_EQ(s.BUFSIZE, 0x0180);
    EXPECT_EQ(s.RATE, 12);
    EXPECT_TRUE(std::equal(r.pattern.begin(), r.pattern.end(), s.BUFFER.begin()));
    EXPECT_EQ(r.m.pc->pic.mask(), pc::InterruptController::boot_mask);

    r.m.pc->keyboard.press(typed('k'));
    std::uint8_t next = 0;
    ASSERT_FALSE(r.m.call([&](core::Program& p) { next = p.pc.dos.read_key_no_echo(); }));
    EXPECT_EQ(next, 'k');
  }
}

// s with a scroll and a leaving key behind it: the view scrolls once and is
// left; the pass under way goes on with its next sample, and the next pass
// starts where the view left START_ADDR.
TEST(Replay, AfterTheViewPlaybackGoesOnWithTheNextSample) {
  Replay r(0x0100, 0x0108);
  r.press_at(3, {typed('s'), named("Right"), named("Esc")});
  std::string keys_row, fields;
  std::uint8_t mask = 0;
  r.at(4, [&] {
    keys_row = r.m.row_text(0).substr(0, 49);
    mask = r.m.pc->pic.mask();
  });
  r.fields_at(4, fields);
  r.press_at(10, {typed('x')});
  ASSERT_TRUE(r.run());
  EXPECT_EQ(r.played(1, 8), r.walk(0x0100, 8));
  EXPECT_EQ(r.played(9, 2), r.walk(0x0110, 2));
  EXPECT_GT(r.gap_before(4), r.m.pc->clock.cycles_at(0.001));  // the view was drawn meanwhile
  EXPECT_EQ(keys_row, "3 ....... Increase Start  7 ....... Increase Size");
  EXPECT_EQ(fields, fields_of(0xFFF8, 10, 0x0110));
  EXPECT_EQ(mask, 0xFD);
  EXPECT_EQ(r.m.pc->video.mode(), pc::text_mode);
}

// Whoever shows how far playback has got hears of each pass as it begins,
// of what is left of a pass after a key, at the pace then in force, and
// of nothing while the view is open.
TEST(Replay, EachPassAnnouncesItsSamplesAndAKeyWhatIsLeftOfIt) {
  Replay r(0x0100, 0x0105, 10, Direction::forward, "<wait 100>s<wait 30><Esc><wait 5>x");
  struct Seen : pc::ActivityWatcher {
    explicit Seen(const pc::Pc& pc) : pc(pc) {}
    void progress(const pc::Activity&, pc::Cycles) override {
      ++calls;
      in_view += pc.video.mode() == pc::graphics_mode;
    }
    const pc::Pc& pc;
    int calls = 0, in_view = 0;
  } watcher(*r.m.pc);
  r.m.pc->activity.set_watcher(&watcher);
  std::vector<pc::Activity> at_write;
  r.m.output.on_write = [&] {
    at_write.push_back(r.m.pc->activity.current());
    if (at_write.size() == 7) r.m.pc->keyboard.press(typed('+'));
  };
  ASSERT_TRUE(r.run());
  const auto& writes = r.m.output.writes;
  ASSERT_GT(writes.size(), 20u);

  auto expect_announced = [&](std::size_t write, std::uint32_t steps, std::uint16_t rate) {
    SCOPED_TRACE(write);
    const pc::Activity& a = at_write[write - 1];
    EXPECT_EQ(a.kind, pc::Activity::Kind::playing);
    EXPECT_EQ(a.steps, steps);
    EXPECT_EQ(a.period, sampling::replay_period(rate));
    EXPECT_LE(a.start, writes[write - 1].at);
    if (write > 1) {
      EXPECT_GT(a.start, writes[write - 2].at);
    }
  };
  expect_announced(1, 5, 10);
  for (std::size_t n = 2; n <= 5; ++n) EXPECT_EQ(at_write[n - 1], at_write[0]);
  expect_announced(6, 5, 10);
  expect_announced(8, 3, 11);  // after the + read at the 7th
  expect_announced(11, 5, 11);
  // The view came between the two writes furthest apart; playing is
  // announced afresh after it.
  std::size_t after_view = 2;
  for (std::size_t n = 3; n <= writes.size(); ++n)
    if (r.gap_before(n) > r.gap_before(after_view)) after_view = n;
  ASSERT_GT(r.gap_before(after_view), r.m.pc->clock.cycles_at(0.03));
  EXPECT_GT(at_write[after_view - 1].start, writes[after_view - 2].at);
  EXPECT_GT(watcher.calls, 10);
  EXPECT_EQ(watcher.in_view, 0);
  EXPECT_EQ(r.m.pc->activity.current().kind, pc::Activity::Kind::none);
}

TEST(Replay, TheMenuKeyZStartsItAndTheMenuComesBackWhole) {
  for (const char* script : {"z<wait 100>2", "Z<wait 100><Up>"}) {
    SCOPED_TRACE(script);
    TestMachine m(script);
    EXPECT_EQ(m.run().why, pc::StopReason::keys_exhausted);
    EXPECT_GT(m.output.writes.size(), 20u);
    EXPECT_EQ(m.program->state.direction, Direction::forward);
    EXPECT_EQ(m.row_text(1).substr(0, 13), "\xBA   Quillmere");
    EXPECT_EQ(m.attribute(7, 4), 0x4F);
    EXPECT_EQ(m.pc->pic.mask(), pc::InterruptController::boot_mask);
  }
}

}  // namespace
