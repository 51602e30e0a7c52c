// The directory browser in a real terminal: file names that are terminal
// control sequences reach the screen only as their aliases.

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/tmux.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::Tmux;

TEST(BrowserTerminal, NamesThatAreControlSequencesShowAsAliases) {
  ScratchFolder folder;
  folder.write("esc\x1b[2J", "");        // would clear the screen
  folder.write("\x1b]2;owned\x07", "");  // would set the window title
  folder.write("plain.raw", "");
  Tmux tmux(80, 25);
  tmux.set_title("before");
  tmux.type_line("cd " + Tmux::quote(folder.path().string()) + " && " +
                 testing_support::quillmere_binary() + " --input=silence --output=none");
  ASSERT_TRUE(tmux.wait_for_text("Return to DOS")) << tmux.capture();
  tmux.keys("d");
  ASSERT_TRUE(tmux.wait_for_text("plain.raw")) << tmux.capture();
  std::string screen = tmux.capture();
  EXPECT_EQ(screen.rfind("2OWNED~1", 0), 0u) << screen;
  EXPECT_NE(screen.find("\nESC2J~1"), std::string::npos) << screen;
  EXPECT_NE(screen.find("M - Return to menu"), std::string::npos) << screen;
  EXPECT_EQ(tmux.format("#{pane_title}"), "before");
  tmux.keys("M");
  ASSERT_TRUE(tmux.wait_for_text("Return to DOS"));
  tmux.keys("q");
  EXPECT_TRUE(tmux.wait_for_text(Tmux::prompt));
}

}  // namespace
