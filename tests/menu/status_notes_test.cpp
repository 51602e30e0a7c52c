// What the program tells the status line beside its screen: the settings
// the menu does not show, the keys of a screen that lists none, and what a
// command has just done.

#include <gtest/gtest.h>

#include <string>

#include "files/disk_machine.h"
#include "menu/status_notes.h"

namespace {

using testing_support::DiskMachine;
using testing_support::TestMachine;

TEST(StatusNotes, TheMenuTellsThePaceDirectionAndChannel) {
  struct Case {
    const char* keys;
    const char* note;
  };
  const Case cases[] = {
      {"", "p 18,571 Hz, i 40,107 Hz, forward, channel 1"},
      {"2", "p 18,571 Hz, i 40,107 Hz, reverse, channel 1"},
      {"c2", "p 18,571 Hz, i 40,107 Hz, forward, channel 2"},
      {"++", "p 16,401 Hz, i 40,107 Hz, forward, channel 1"},
      {"----------", "p 4.3 Hz, i 40,107 Hz, forward, channel 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine m(c.keys);
    m.run();
    EXPECT_EQ(m.pc->notes.screen(), c.note);
  }
}

TEST(StatusNotes, SavesLoadsStreamsAndShiftsAreTold) {
  struct Case {
    const char* keys;
    const char* told;
  };
  const Case cases[] = {
      {"jK.RAW<Enter>", "saved K.RAW: 65,535 samples (at RATE 000A: 19,015 Hz)"},
      {"+jK.RAW<Enter>", "saved K.RAW: 65,535 samples (at RATE 000B: 17,809 Hz)"},
      {"8jK.RAW<Enter>", "saved K.RAW: 65,534 samples (at RATE 000A: 19,015 Hz)"},
      {"kL.RAW<Enter>", "loaded L.RAW: 12,288 samples"},
      {"lS.RAW<Enter><wait 8000>o", "recorded 3 blocks to S.RAW"},
      {"5", "shifted the buffer's contents down 257 places"},
      {"6", "shifted the buffer's contents up 256 places"},
      // A failed load tells nothing; the next command forgets what was told.
      {"kNONE<Enter> ", ""},
      {"jK.RAW<Enter>p", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    DiskMachine d(c.keys);
    d.dir.write("L.RAW", std::string(12'288, 'x'));
    d.m.run();
    EXPECT_EQ(d.m.pc->notes.event(), c.told);
  }
}

// The view and the recording prompt list no keys on the PC's screen: the
// note does while they show, and the menu's comes back after.
TEST(StatusNotes, AScreenWithoutItsKeysHasThemInItsNote) {
  struct Case {
    const char* keys;
    const char* note;
  };
  const Case cases[] = {
      {"s", "arrows scroll and zoom, PgUp/Home cursor X, PgDn/End cursor O, any other key back"},
      {"r", "any key records, Ctrl-C for the menu"},
      {"h", "any key records, Ctrl-C for the menu"},
      {"c", ""},
      {"s ", "p 18,571 Hz, i 40,107 Hz, forward, channel 1"},
  };
  // The note as it stands when the screen is shown and a key awaited.
  struct NoteAtEachPicture : public pc::ScreenSink {
    void show(const pc::VideoSnapshot&) override { note = machine->pc->notes.screen(); }
    TestMachine* machine = nullptr;
    std::string note;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    NoteAtEachPicture sink;
    testing_support::MachineHosts hosts;
    hosts.screen = &sink;
    TestMachine m(c.keys, hosts);
    sink.machine = &m;
    m.run();
    EXPECT_EQ(sink.note, c.note);
  }
}

}  // namespace
