// A stop request (a terminal's Ctrl-C) ends the command that runs, from
// wherever it is, and the menu comes back with the buffer and the settings
// as the command left them and the PC as it was before the command.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "files/disk_machine.h"
#include "menu/status_notes.h"
#include "pc/machine_stop.h"

namespace {

using testing_support::DiskMachine;
using testing_support::MachineHosts;

// Asks for the stop once `when` holds, looking at every D/A write, every
// A/D read and every picture the PC shows.
class StopWhen : public pc::ScreenSink {
 public:
  void show(const pc::VideoSnapshot& snapshot) override {
    shown = snapshot;
    look();
  }
  void look() {
    if (!asked && when && when()) {
      asked = true;
      machine->m.stop_request.request(pc::StopReason::interrupted);
    }
  }
  DiskMachine* machine = nullptr;
  std::function<bool()> when;
  pc::VideoSnapshot shown;
  bool asked = false;
};

std::string shown_row(const pc::VideoSnapshot& s, int row) {
  std::string text;
  for (int column = 0; column < pc::text_columns; ++column)
    text += static_cast<char>(s.character(row, column));
  return text;
}

struct StopCase {
  const char* what;
  const char* keys;  // the script; the stop comes while it runs
  enum Trigger { writes, reads, screen_text, graphics } trigger;
  std::size_t count = 0;             // writes or reads before the stop
  const char* text = "";             // for screen_text: what the screen shows then
  std::size_t most_writes = 0xFFFF;  // fewer D/A writes than the command would make
  std::uint8_t input_level = 200;    // 128 lies in the quiet band: no word begins
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.what;
}

class StoppedCommand : public testing::TestWithParam<StopCase> {};

TEST_P(StoppedCommand, ReturnsToTheMenuWithThePcAsBefore) {
  const StopCase& c = GetParam();
  StopWhen stop;
  MachineHosts hosts;
  hosts.screen = &stop;
  DiskMachine d(c.keys, {}, hosts);
  stop.machine = &d;
  d.dir.write("K.RAW", std::string(3 * 0xFFFF, '\x50'));
  testing_support::TestMachine& m = d.m;
  switch (c.trigger) {
    case StopCase::writes:
      stop.when = [&] { return m.output.writes.size() >= c.count; };
      break;
    case StopCase::reads:
      stop.when = [&] { return m.input.reads.size() >= c.count; };
      break;
    case StopCase::screen_text:
      stop.when = [&] {
        return shown_row(stop.shown, 0).find(c.text) != std::string::npos ||
               shown_row(stop.shown, 2).find(c.text) != std::string::npos;
      };
      break;
    case StopCase::graphics:
      stop.when = [&] { return stop.shown.mode == pc::graphics_mode; };
      break;
  }
  m.output.on_write = [&] { stop.look(); };
  m.input.signal = [&](pc::InputChannel, pc::Cycles) {
    stop.look();
    return c.input_level;
  };
  EXPECT_EQ(m.run().why, pc::StopReason::keys_exhausted);
  EXPECT_TRUE(stop.asked);
  EXPECT_EQ(m.row_text(21).substr(4, 24), "q or x.... Return to DOS");
  EXPECT_EQ(m.pc->notes.event(), menu::stopped_note);
  EXPECT_EQ(m.pc->notes.screen(), menu::menu_note(*m.program));
  EXPECT_TRUE(m.pc->interrupts_enabled());
  EXPECT_EQ(m.pc->pic.mask(), pc::InterruptController::boot_mask);
  EXPECT_FALSE(m.pc->speaker.sounding());
  EXPECT_EQ(m.pc->activity.current().kind, pc::Activity::Kind::none);
  EXPECT_LT(m.output.writes.size(), c.most_writes);
  // No handle is left behind: every one can be opened again.
  for (int i = 0; i < 15; ++i) ASSERT_EQ(d.disk.open_read("K.RAW").error, pc::DosError::none);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLoop, StoppedCommand,
    testing::Values(
        StopCase{"playback", "p", StopCase::writes, 1000},
        StopCase{"fast_playback", "i", StopCase::writes, 1000},
        StopCase{"recording", "r ", StopCase::reads, 1000},
        StopCase{"ad573_recording", "h ", StopCase::reads, 1000},
        StopCase{"recording_prompt", "r<wait 50>o", StopCase::screen_text, 0, "Press any key"},
        StopCase{"load_and_play", "kK.RAW<Enter>", StopCase::writes, 1000},
        StopCase{"stream_recording", "lS.RAW<Enter>", StopCase::reads, 100'000},
        StopCase{"stream_playback", "mK.RAW<Enter>", StopCase::writes, 70'000, "", 100'000},
        StopCase{"replay", "z", StopCase::writes, 1000},
        StopCase{"drawing_pass", "s", StopCase::graphics},
        StopCase{"word_wait_training", "t", StopCase::reads, 100'000, "", 0xFFFF, 128},
        StopCase{"word_wait_guessing", "a", StopCase::reads, 100'000, "", 0xFFFF, 128},
        StopCase{"channel_prompt", "c<wait 50>1", StopCase::screen_text, 0, "Select A/D"},
        StopCase{"name_entry", "jAB<wait 50>", StopCase::screen_text, 0, "Enter File name"},
        StopCase{"browser", "d<wait 50>", StopCase::screen_text, 0, "K.RAW"}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.what); });

// What was recorded before the stop stays in the buffer; the window and
// the rate stay as they were.
TEST(StoppedCommand, KeepsWhatWasRecordedSoFar) {
  testing_support::TestMachine m("r ");
  std::size_t reads = 0;
  m.input.signal = [&](pc::InputChannel, pc::Cycles) {
    if (++reads == 1000) m.stop_request.request(pc::StopReason::interrupted);
    return std::uint8_t{200};
  };
  m.run();
  const auto& buffer = m.program->state.BUFFER;
  EXPECT_EQ(buffer[0], 200);
  EXPECT_EQ(buffer[998], 200);
  EXPECT_EQ(buffer[30000], 0);
  EXPECT_EQ(m.program->state.BUFSIZE, 0xFFFF);
  EXPECT_EQ(m.program->state.RATE, 10);
}

// A stream stopped halfway keeps its whole blocks, as a key would.
TEST(StoppedCommand, AStreamKeepsItsWholeBlocks) {
  DiskMachine d("lS.RAW<Enter>");
  std::size_t reads = 0;
  d.m.input.signal = [&](pc::InputChannel, pc::Cycles) {
    if (++reads == 2 * 0xFFFF + 1000) d.m.stop_request.request(pc::StopReason::interrupted);
    return std::uint8_t{200};
  };
  d.m.run();
  EXPECT_EQ(d.file("S.RAW"), std::vector<std::uint8_t>(2 * 0xFFFF, 200));
}

// At the menu no command runs: the stop request is the break itself.
TEST(StoppedCommand, AtTheMenuTheRequestEndsTheProgram) {
  testing_support::TestMachine m("<wait 50>p");
  m.stop_request.request(pc::StopReason::interrupted);
  pc::MachineStop stop = m.run();
  EXPECT_EQ(stop.why, pc::StopReason::interrupted);
}

// A request that comes as a command ends, perhaps too late for a clock
// check in it, still stops that command: it is no Ctrl-C at the menu.
TEST(StoppedCommand, ARequestAsTheCommandEndsIsNoBreakAtTheMenu) {
  testing_support::TestMachine m("p");
  m.output.on_write = [&] {
    if (m.output.writes.size() == 0xFFFF) m.stop_request.request(pc::StopReason::interrupted);
  };
  EXPECT_EQ(m.run().why, pc::StopReason::keys_exhausted);
  EXPECT_EQ(m.output.writes.size(), 0xFFFFu);
  EXPECT_EQ(m.pc->notes.event(), menu::stopped_note);
}

}  // namespace
