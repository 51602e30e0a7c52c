/*
 * Drives the file browser with scripted keys over real files in a scratch folder, then reads the
 * text screen back cell by cell. Tests that call files::DISPLAY directly look at the screen left
 * when the keys run out. Those that run the whole program start with a "d", the menu's key for the
 * browser, and after Enter or M their keys may be the menu's again. The files have to be written
 * before the call or run, because the listing is made from them then.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "disk_machine.h"
#include "files/directory_browser.h"
#include "menu/main_menu.h"

namespace {

using testing_support::DiskMachine;

constexpr char footer_row_23[] = "D - Delete File  CR - Load File  P - Change Path";

// Cells run down a column of 20 before the next one starts 15 characters further right: k = 41 is
// row 1, column 30. The text is cut at its first blank, so an empty cell gives an empty string.
std::string cell(const DiskMachine& d, int k) {
  std::string text = d.row(k % 20).substr(15 * (k / 20), 12);
  return text.substr(0, text.find(' '));
}

// The keys that move the highlight from (0, 0) to the k-th cell.
std::string downs(int k) {
  std::string keys;
  for (int i = 0; i < k; ++i) keys += "<Down>";
  return keys;
}

// The zero padding makes name order the same as number order, F009.RAW before F010.RAW, so cell k
// can be expected to hold numbered(k).
std::string numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d.RAW", i);
  return name;
}

// Looks at the whole of rows 0 to 20 and not just at the bar, so a second highlight left behind by
// a move fails too. The bar is 12 wide, enough for a name of eight, a dot and three; the 3 blanks
// before the next column stay unlit.
void expect_highlight_at(const DiskMachine& d, int row, int column) {
  for (int r = 0; r <= 20; ++r)
    for (int c = 0; c < 80; ++c) {
      bool lit = r == row && c >= column && c < column + 12;
      ASSERT_EQ(d.m.attribute(r, c), lit ? 0x4F : 0x02) << r << "," << c;
    }
}

TEST(DirectoryBrowser, ListsInFiveColumnsOfTwentyWithItsColours) {
  for (int files : {0, 3, 20, 81, 100, 130}) {
    SCOPED_TRACE(files);
    DiskMachine d("");
    // Written last name first, so a sorted listing cannot come from the order of writing.
    for (int i = files - 1; i >= 0; --i) d.dir.write(numbered(i), "");
    d.m.call(files::DISPLAY);
    int shown = std::min(files, 100);
    std::set<std::string> names;
    for (int k = 0; k < 100; ++k) {
      std::string name = cell(d, k);
      if (k >= shown) {
        EXPECT_EQ(name, "") << k;
        continue;
      }
      // With 130 files the test leaves open which 100 are shown, and asks only that they are
      // distinct and in order.
      if (files <= 100) {
        EXPECT_EQ(name, numbered(k));
      }
      if (k > 0) {
        EXPECT_LT(cell(d, k - 1), name) << "sorted";
      }
      names.insert(name);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(d.row(20), std::string(80, ' '));
    EXPECT_EQ(d.row(23).substr(0, 49), std::string(footer_row_23) + " ");
    EXPECT_EQ(d.row(24).substr(0, 19), "M - Return to menu ");
    expect_highlight_at(d, 0, 0);
    for (int r = 21; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        bool parked_cursor = r == 23 && c >= 78;  // NO_CUR blanks these two cells
        ASSERT_EQ(d.m.attribute(r, c), parked_cursor ? 0x00 : 0x09) << r << "," << c;
      }
    EXPECT_EQ(d.m.program->highlight.CUR_FLAG, 1);
    EXPECT_EQ(d.m.program->highlight.CURSOR_SIZE, 11);
  }
}

TEST(DirectoryBrowser, TheHighlightWalksFourColumnsAndNeverTheFifth) {
  struct Case {
    const char* keys;
    int row, column;
  };
  // Up from the first cell lands on the last cell of the fourth column, (19, 45), and Down from
  // there comes back. Right goes through columns 15, 30 and 45 and then to 0 again.
  const Case cases[] = {
      {"<Down><Down><Right>", 2, 15},
      {"<Up>", 19, 45},
      {"<Left>", 0, 45},
      {"<Right><Right><Right><Right>", 0, 0},
      {"<Down><Home>", 0, 0},
      {"<PgDn><F1>x", 0, 0},
      {"<Up><Down>", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    DiskMachine d(c.keys);
    for (int i = 0; i < 100; ++i) d.dir.write(numbered(i), "");
    d.m.call(files::DISPLAY);
    expect_highlight_at(d, c.row, c.column);
    EXPECT_EQ(cell(d, 80), numbered(80));  // shown, never highlighted
  }
}

TEST(DirectoryBrowser, EnterLoadsTheHighlightedFileAndTheMenuShowsItsLength) {
  DiskMachine d("d<Down><Enter>");
  // A.RAW sorts before b.raw, so one Down reaches the longer file, and the length in BUFSIZE
  // proves which one was loaded.
  d.dir.write("A.RAW", std::string(10, 'a'));
  d.dir.write("b.raw", std::string(0x1234, 'b'));
  d.m.run();
  core::Program& p = *d.m.program;
  EXPECT_EQ(p.state.BUFSIZE, 0x1234);
  EXPECT_EQ(p.state.BUFFER[0x1233], 'b');
  EXPECT_NE(d.row(1).find("Quillmere"), std::string::npos);
  EXPECT_EQ(d.row(5).substr(12, 6), " 1234 ");
  EXPECT_EQ(p.highlight.CURSOR, 0x0704);  // the menu's own highlight again
}

TEST(DirectoryBrowser, EnterOnAnEmptyCellShowsWhyAndAKeyReturnsToTheMenu) {
  // Left from (0, 0) wraps to the fourth column, which is empty with a single file. Here the keys
  // end while the message waits; the second machine has an x to answer it.
  DiskMachine d("d<Left><Enter>");
  d.dir.write("A.RAW", "a");
  d.m.run();
  EXPECT_EQ(d.row(5).substr(0, 14), "Path not found");
  EXPECT_EQ(d.m.attribute(5, 0), 0x02);  // on the listing's green
  EXPECT_EQ(cell(d, 0), "A.RAW");
  DiskMachine again("d<Left><Enter>x");
  again.m.run();
  EXPECT_NE(again.row(1).find("Quillmere"), std::string::npos);
  // Still the starting value, as the failed load set no new length.
  EXPECT_EQ(again.m.program->state.BUFSIZE, 0xFFFF);
}

TEST(DirectoryBrowser, DeleteTakesTheHighlightedFileAndListsAgainFromTheTop) {
  // The first D takes B.RAW and puts the highlight back on A.RAW, so two more Downs over A, C and
  // D reach D.RAW. Left then goes to an empty cell, where D removes nothing but still brings the
  // highlight back to the top.
  DiskMachine d("<Down>D<Down><Down>D<Left>D");  // the last on an empty cell
  for (const char* name : {"A.RAW", "B.RAW", "C.RAW", "D.RAW"}) d.dir.write(name, name);
  d.m.call(files::DISPLAY);
  EXPECT_EQ(cell(d, 0), "A.RAW");
  EXPECT_EQ(cell(d, 1), "C.RAW");
  EXPECT_EQ(cell(d, 2), "");
  expect_highlight_at(d, 0, 0);
  EXPECT_FALSE(std::filesystem::exists(d.dir / "B.RAW"));
  EXPECT_FALSE(std::filesystem::exists(d.dir / "D.RAW"));
  EXPECT_TRUE(std::filesystem::exists(d.dir / "A.RAW"));
  EXPECT_TRUE(std::filesystem::exists(d.dir / "C.RAW"));
}

// A name listed from another directory is that directory's file, though
// the current directory has one of the same name.
TEST(DirectoryBrowser, LoadAndDeleteActWhereThePatternLooked) {
  for (const char* pattern : {"A:*.RAW", "a\\*.*", "A:\\T*.*"}) {
    SCOPED_TRACE(pattern);
    // In these keys d opens the browser, P asks for a pattern, the first Enter ends it, and the
    // last key acts on the first file listed.
    DiskMachine load(std::string("dP") + pattern + "<Enter><Enter>");
    DiskMachine del(std::string("dP") + pattern + "<Enter>D");
    for (DiskMachine* d : {&load, &del}) {
      // The contents differ in length, 4 bytes against 5, so BUFSIZE tells which of the two files
      // was loaded.
      d->dir.write("take.raw", "here");
      d->dir.write("a/take.raw", "in a:");
    }
    load.m.run();
    EXPECT_EQ(load.m.program->state.BUFSIZE, 5);
    EXPECT_EQ(load.m.program->state.BUFFER[4], ':');
    del.m.run();
    EXPECT_FALSE(std::filesystem::exists(del.dir / "a/take.raw"));
    EXPECT_TRUE(std::filesystem::exists(del.dir / "take.raw"));
    EXPECT_EQ(cell(del, 0), "");  // the pattern still lists A:
  }
}

TEST(DirectoryBrowser, APatternSurvivesADeleteAndIsGoneOnTheNextEntry) {
  // D removes b.wav, the first match, then M goes to the menu and the second d enters the browser
  // afresh, where a.raw is listed again.
  DiskMachine d("dP*.wav<Enter>DMd");
  for (const char* name : {"a.raw", "b.wav", "c.wav"}) d.dir.write(name, "");
  d.m.run();
  EXPECT_FALSE(std::filesystem::exists(d.dir / "b.wav"));
  EXPECT_EQ(cell(d, 0), "a.raw");
  EXPECT_EQ(cell(d, 1), "c.wav");
  // The same keys without leaving the browser: the listing after the delete still follows *.wav.
  DiskMachine kept("dP*.wav<Enter>D");
  for (const char* name : {"a.raw", "b.wav", "c.wav"}) kept.dir.write(name, "");
  kept.m.run();
  EXPECT_EQ(cell(kept, 0), "c.wav");
  EXPECT_EQ(cell(kept, 1), "");
  // A pattern without a match gives an empty listing with its usual footer.
  DiskMachine none("dPnothing*<Enter>");
  none.m.run();
  EXPECT_EQ(cell(none, 0), "");
  EXPECT_EQ(none.row(23).substr(0, 48), footer_row_23);
}

// Names the screen cannot show whole, each in a file of its own length:
// Enter on each listed cell loads a different file, and D there deletes
// the file that Enter loads, and only it.
TEST(DirectoryBrowser, AliasedNamesLoadAndDeleteTheirOwnFiles) {
  const std::string host_names[] = {
      "twin.raw",       "TWIN.RAW",       "a very long name of a take.raw",
      "with blank.raw", "esc\x1b[2J.raw", "bell\x07",
      "tab\there",      "TWIN~1.RAW",     "caf\xc3\xa9.raw"};
  auto fill = [&](DiskMachine& d) {
    for (std::size_t i = 0; i < std::size(host_names); ++i)
      d.dir.write(host_names[i], std::string(i + 1, 'x'));
  };
  // One size for each file, so as many distinct sizes as names means that no two cells led to the
  // same file.
  std::set<std::uint16_t> loaded;
  for (std::size_t k = 0; k < std::size(host_names); ++k) {
    SCOPED_TRACE(k);
    DiskMachine load("d" + downs(static_cast<int>(k)) + "<Enter>");
    fill(load);
    load.m.run();
    std::uint16_t size = load.m.program->state.BUFSIZE;
    ASSERT_GE(size, 1);
    ASSERT_LE(size, std::size(host_names));
    loaded.insert(size);

    // A second machine with the same files, as the first has gone back to the menu. The check
    // relies on cell k standing for the same file on both.
    DiskMachine del(downs(static_cast<int>(k)) + "D");
    fill(del);
    del.m.call(files::DISPLAY);
    // A size of s belongs to host_names[s - 1], so that one file must be gone and the others still
    // there.
    for (std::size_t i = 0; i < std::size(host_names); ++i)
      EXPECT_EQ(std::filesystem::exists(del.dir / host_names[i]), i + 1 != size) << host_names[i];
  }
  EXPECT_EQ(loaded.size(), std::size(host_names));
}

TEST(DirectoryBrowser, NoNameReachesTheScreenAsAControlByte) {
  DiskMachine d("");
  for (const char* name : {"esc\x1b[2J", "\x1b]0;title\x07", "cr\rlf\n", "del\x7f", "\x08\x08"})
    d.dir.write(name, "");
  d.m.call(files::DISPLAY);
  // The unsigned type matters: a byte of 0x80 or more in a signed char would be negative and fail
  // the comparison with 0x20.
  for (int r = 0; r < 20; ++r)
    for (unsigned char c : d.row(r)) ASSERT_GE(c, 0x20) << "row " << r;
  EXPECT_EQ(cell(d, 5), "");
  for (int k = 0; k < 5; ++k) EXPECT_NE(cell(d, k).find('~'), std::string::npos) << cell(d, k);
}

}  // namespace
