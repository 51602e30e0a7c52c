// The directory browser in a real terminal: file names that are terminal
// control sequences reach the screen only as their aliases.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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
  // At 80x25 the title holds the status line, never a name's bytes.
  EXPECT_EQ(tmux.format("#{pane_title}").find("owned"), std::string::npos);
  tmux.keys("M");
  ASSERT_TRUE(tmux.wait_for_text("Return to DOS"));
  tmux.keys("q");
  EXPECT_TRUE(tmux.wait_for_text(Tmux::prompt));
  EXPECT_EQ(tmux.format("#{pane_title}"), "before");
}

// D moves the highlighted file to the trash (the test process's own) and
// says so; the file comes back whole from there.
TEST(BrowserTerminal, DeleteMovesTheFileToTheTrashAndSaysSo) {
  ScratchFolder folder;
  const std::string contents(5000, '\x42');
  folder.write("take.raw", contents);
  const std::filesystem::path trash = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Trash";
  Tmux tmux(100, 30);
  tmux.type_line("cd " + Tmux::quote(folder.path().string()) + " && " +
                 testing_support::quillmere_binary() + " --input=silence --output=none");
  ASSERT_TRUE(tmux.wait_for_text("Return to DOS")) << tmux.capture();
  tmux.keys("d");
  ASSERT_TRUE(tmux.wait_for_text("take.raw")) << tmux.capture();
  tmux.keys("D");
  EXPECT_TRUE(tmux.wait_for_text("moved take.raw to the trash")) << tmux.capture();
  EXPECT_FALSE(std::filesystem::exists(folder / "take.raw"));
  std::ifstream kept(trash / "files" / "take.raw", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), contents);
  EXPECT_TRUE(std::filesystem::exists(trash / "info" / "take.raw.trashinfo"));
  tmux.keys("M q");
  EXPECT_TRUE(tmux.wait_for_text(Tmux::prompt));
  std::filesystem::remove(trash / "files" / "take.raw");
  std::filesystem::remove(trash / "info" / "take.raw.trashinfo");
}

}  // namespace
