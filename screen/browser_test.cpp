/*
 * Drives the browser with scripted keys on an in-memory screen and compares the cells, results,
 * chosen paths and current directory it leaves behind. The tests climb from a single list box,
 * through the list builders and the patch editor's dialogue, to the panel shell's field call with
 * its host operations recorded. A screen with its keys has to exist before the browser runs on it,
 * and the directory tests rely on the temporary directory being current. The current directory,
 * the shell's remembered location and the recording globals belong to the whole process, so the
 * fixtures and tests reset or reread them before relying on them.
 */
#include "screen/browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/test_support.h"

namespace {

// The patch editor's boxes: top row 6, the directory list at column 3, the
// file list at column 32, the PATH line and key menu at column 3.
constexpr int kTop = 6;
constexpr int kDirColumn = 3;
// A box is 27 cells wide, so this one covers columns 32 to 58. The 56 cells of the PATH line start
// at column 3 and also end at 58, which puts the shadow of both at column 59.
constexpr int kFileColumn = 32;

std::string Cells(const MemoryScreen& screen, int row, int column, int width) {
  return screen.Row(row).substr(column, width);
}

// The current directory as the browser's PATH line starts it.
std::string DosCwd() {
  // Drive 0 means the current drive. The directory comes back without a leading backslash, so the
  // root gives "C:\" alone, the same form as the browser's own path string.
  std::string dir;
  DosQCurDir(0, &dir);
  return "C:\\" + dir;
}

// The widths add up to the box: 1 blank, 3 digits, 1 blank and 22 for the name make 27. The format
// pads short names but does not cut long ones, so a name over 22 characters needs its expected row
// built by hand.
std::string EntryRow(int number, const std::string& name) {
  char row[64];
  std::snprintf(row, sizeof row, " %03d %-22s", number, name.c_str());
  return row;
}

// 18 blanks, "013/025" and 2 blanks again make 27 cells. `at` counts from 1, while the selection
// passed to BrowseList counts from 0.
std::string Position(int at, int count) {
  char line[32];
  std::snprintf(line, sizeof line, "                  %03d/%03d  ", at, count);
  return line;
}

// A browser whose list holds `count` file names F01, F02, ...
void FillFiles(Browser* browser, int count) {
  // Two digits keep the names the same length up to F99. Entries past `count` are left as they
  // were, and `count` must stay within the array's 256.
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", i + 1);
    browser->entries[i] = name;
  }
  browser->count = static_cast<uint16_t>(count);
}

// With 25 entries the last full page starts at 25 - 10 + 1 = 16. The first PgDn moves page and
// cursor from 1 to 11; the second stops the page at 16 and puts the cursor on 25. PgUp then takes
// 10 off both, giving 6 and 15, and another stops both at 1. A list shorter than a page never
// scrolls, so PgDn with 7 entries only moves the cursor to 7.
TEST(BrowseList, PagingKeysFollowTheTable) {
  const struct {
    int count;
    std::vector<KeyInfo> keys;
    // Single steps scroll no further than needed to keep the cursor visible: twelve Downs reach
    // entry 13 and the page starts at 13 - 9 = 4. After PgDn, two Ups go from 11 to 9 and pull the
    // top along to 9.
    int top;       // first entry shown, from 1
    int position;  // entry under the cursor, from 1
  } kCases[] = {
      {25, {kKeyPgDn}, 11, 11},
      {25, {kKeyPgDn, kKeyPgDn}, 16, 25},
      {25, {kKeyPgDn, kKeyPgDn, kKeyPgUp}, 6, 15},
      {25, {kKeyPgDn, kKeyPgDn, kKeyPgUp, kKeyPgUp}, 1, 1},
      {25, {kKeyDown, kKeyDown, kKeyPgUp}, 1, 1},
      {25, {kKeyUp}, 1, 1},
      {25, std::vector<KeyInfo>(12, kKeyDown), 4, 13},
      {25, {kKeyPgDn, kKeyUp, kKeyUp}, 9, 9},
      {25, {kKeyPgDn, kKeyPgDn, kKeyDown, kKeyDown}, 16, 25},
      {7, {kKeyPgDn}, 1, 7},
      {7, std::vector<KeyInfo>(9, kKeyDown), 1, 7},
      {7, {kKeyPgDn, kKeyPgUp}, 1, 1},
      // Keys that are not the browser's change nothing, Esc among them here.
      {25, {kKeyDown, kKeyEsc, KeyForChar('x'), kKeyLeft}, 1, 2},
  };
  for (const auto& c : kCases) {
    MemoryScreen screen(c.keys);
    Browser browser(ScreenCopy::kPatchEditor);
    QueryCurPath(browser);
    FillFiles(&browser, c.count);
    uint16_t selection = 0;
    // The keys run out after the script, which ends the page as F12 does.
    EXPECT_EQ(BrowseList(browser, BrowseKind::kFiles, BrowseShow::kInteractive, BrowseFrame::kNone,
                         browser.count, &selection),
              BROWSE_CANCEL);
    SCOPED_TRACE(testing::Message() << c.count << " entries, " << c.keys.size() << " keys");
    EXPECT_EQ(Cells(screen, kTop + 1, kFileColumn, 27), Position(c.position, c.count));
    char name[16];
    std::snprintf(name, sizeof name, "F%02d", c.top);
    EXPECT_EQ(Cells(screen, kTop + 2, kFileColumn, 27), EntryRow(c.top, name));
  }
}

TEST(BrowseList, EndingKeysAndTheirResults) {
  const struct {
    ScreenCopy copy;
    std::vector<KeyInfo> keys;
    uint8_t result;
    // Counted from 0, so PgDn and Enter give 10 for the eleventh entry. A cancel leaves the
    // caller's value alone: Down followed by F12 still gives 0.
    uint16_t selection;
  } kCases[] = {
      {ScreenCopy::kPatchEditor, {kKeyDown, kKeyDown, kKeyEnter}, BROWSE_SELECTED, 2},
      {ScreenCopy::kPatchEditor, {kKeyPgDn, kKeyEnter}, BROWSE_SELECTED, 10},
      {ScreenCopy::kPatchEditor, {kKeyTab}, BROWSE_SWITCH_PATCH, 0},
      {ScreenCopy::kPatchEditor, {kKeyBackspace}, BROWSE_SWITCH_PATCH, 0},
      {ScreenCopy::kPatchEditor, {kKeyEsc, KeyF(12)}, BROWSE_CANCEL, 0},
      {ScreenCopy::kPanelShell, {kKeyBackspace}, BROWSE_SWITCH_SHELL, 0},
      {ScreenCopy::kPanelShell, {kKeyEsc, kKeyEnter}, BROWSE_CANCEL, 0},
      {ScreenCopy::kPanelShell, {kKeyDown, KeyF(12), kKeyEnter}, BROWSE_CANCEL, 0},
  };
  for (const auto& c : kCases) {
    MemoryScreen screen(c.keys);
    Browser browser(c.copy);
    FillFiles(&browser, 25);
    uint16_t selection = 0;
    EXPECT_EQ(BrowseList(browser, BrowseKind::kFiles, BrowseShow::kInteractive, BrowseFrame::kNone,
                         browser.count, &selection),
              c.result);
    EXPECT_EQ(selection, c.selection);
  }
}

// Pins the layout from the top row down: title, position line, ten entry rows, PATH line at +12,
// key menu at +13 and the shadow's last row at +14. A display-only call returns BROWSE_CANCEL even
// though nobody cancelled.
TEST(BrowseList, PatchEditorBoxWithItsFrame) {
  TempDir dir;
  MemoryScreen screen;
  Browser browser(ScreenCopy::kPatchEditor);
  QueryCurPath(browser);
  FillFiles(&browser, 3);
  browser.entries[2] = "a-name-longer-than-the-box.bin";
  uint16_t selection = 0;
  EXPECT_EQ(BrowseList(browser, BrowseKind::kFiles, BrowseShow::kDisplayOnly, BrowseFrame::kDraw,
                       browser.count, &selection),
            BROWSE_CANCEL);
  EXPECT_EQ(Cells(screen, kTop, kFileColumn, 27), "         FILE LIST         ");
  EXPECT_EQ(Cells(screen, kTop + 1, kFileColumn, 27), Position(1, 3));
  EXPECT_EQ(Cells(screen, kTop + 2, kFileColumn, 27), EntryRow(1, "F01"));
  // A long name is cut at the box's edge.
  EXPECT_EQ(Cells(screen, kTop + 4, kFileColumn, 27),
            " 003 " + std::string("a-name-longer-than-the-box.bin").substr(0, 22));
  EXPECT_EQ(Cells(screen, kTop + 5, kFileColumn, 27), std::string(27, ' '));
  // " PATH > " takes 8 of the 56 cells and the path at most 47, so the last cell stays blank even
  // when a long path is cut.
  std::string path_line = " PATH > " + DosCwd().substr(0, 47);
  path_line.resize(56, ' ');
  EXPECT_EQ(Cells(screen, kTop + 12, 3, 56), path_line);
  EXPECT_EQ(Cells(screen, kTop + 13, 3, 56),
            " KEY MENU <[Up/Down]+[Enter]:SELECT,[BackSpace]:CHANGE> ");
  EXPECT_EQ(screen.Cell(kTop, kFileColumn).attr, 0x6F);
  EXPECT_EQ(screen.Cell(kTop + 1, kFileColumn).attr, 0x1F);
  EXPECT_EQ(screen.Cell(kTop + 2, kFileColumn + 26).attr, 0x3F);
  EXPECT_EQ(screen.Cell(kTop + 12, 58).attr, 0x1F);
  // The shadow: a strip right of the box and the lines, one below them.
  EXPECT_EQ(screen.Cell(kTop + 1, kFileColumn + 27).attr, 0x08);
  EXPECT_EQ(screen.Cell(kTop + 12, kFileColumn + 27).attr, 0x08);
  EXPECT_EQ(screen.Cell(kTop + 13, 59).attr, 0x08);
  // The bottom shadow is shifted one column right of the lines, so it starts at column 4 and
  // column 3 keeps the screen's 0x07.
  EXPECT_EQ(screen.Cell(kTop + 14, 4).attr, 0x08);
  EXPECT_EQ(screen.Cell(kTop + 14, 59).attr, 0x08);
  EXPECT_EQ(screen.Cell(kTop + 14, 3).attr, 0x07);
  EXPECT_EQ(screen.Cell(kTop + 1, kFileColumn + 28).attr, 0x07);
}

// With no entries there is no current number: a dash stands in its place and the selection of 0
// refers to nothing.
TEST(BrowseList, EmptyListShowsTheEmptyPositionLine) {
  MemoryScreen screen;
  Browser browser(ScreenCopy::kPatchEditor);
  uint16_t selection = 0;
  BrowseList(browser, BrowseKind::kFiles, BrowseShow::kDisplayOnly, BrowseFrame::kNone, 0,
             &selection);
  EXPECT_EQ(Cells(screen, kTop + 1, kFileColumn, 27), "                   - /000  ");
}

// The directories are created as beta, Alpha and expected as Alpha, beta, so the order must not
// depend on creation. The count of 4 is one drive, ".." and two names; the dot rule drops
// ".hidden" but keeps "..".
TEST(BuildLists, DirectoriesAfterTheDrivesFilesWithoutDotNames) {
  TempDir dir;
  dir.MakeDir("beta");
  dir.MakeDir("Alpha");
  dir.MakeDir(".hidden");
  dir.Write("b.txt", "b");
  dir.Write("A.txt", "a");
  dir.Write(".profile", "p");
  Browser browser(ScreenCopy::kPatchEditor);
  QueryCurPath(browser);
  // 99 is no possible result here, so the check for 1 proves that BuildDirList wrote the index.
  uint16_t first = 99;
  ASSERT_EQ(BuildDirList(browser, &first), 4);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(browser.drives, 1);
  EXPECT_EQ((std::vector<std::string>(browser.entries.begin(), browser.entries.begin() + 4)),
            (std::vector<std::string>{" C:", "..", "Alpha", "beta"}));
  // Both builders fill the same entries, so the directory results have to be checked before this
  // call replaces them.
  ASSERT_EQ(BuildFileList(browser), 2);
  EXPECT_EQ(browser.entries[0], "A.txt");
  EXPECT_EQ(browser.entries[1], "b.txt");
}

// The patch editor's 127 places are fewer than the 130 files and the 132 directory entries (130
// names, "..", one drive). The first names in order survive, f000 to f126, while the shell's 256
// places hold all 130 files.
TEST(BuildLists, FullListDropsTheRest) {
  TempDir dir;
  for (int i = 0; i < 130; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", i);
    dir.Write(name, "");
    dir.MakeDir(std::string("d") + name);
  }
  Browser patch(ScreenCopy::kPatchEditor);
  QueryCurPath(patch);
  uint16_t first = 0;
  EXPECT_EQ(BuildFileList(patch), 127);
  EXPECT_EQ(patch.entries[126], "f126");
  EXPECT_EQ(BuildDirList(patch, &first), 127);
  Browser shell(ScreenCopy::kPanelShell);
  EXPECT_EQ(BuildFileList(shell), 130);
}

// The list has 17 entries: one drive, ".." and 15 directories. The page starts at the selection
// itself, entry 2, although a page from entry 1 would show it too. Without scripted keys the
// interactive call draws and then ends.
TEST(BrowseList, DirectoryListOpensOnTheFirstSubdirectory) {
  TempDir dir;
  for (int i = 0; i < 15; ++i) dir.MakeDir("sub" + std::to_string(10 + i));
  MemoryScreen screen;
  Browser browser(ScreenCopy::kPatchEditor);
  QueryCurPath(browser);
  uint16_t first = 0;
  browser.count = BuildDirList(browser, &first);
  ASSERT_EQ(browser.count, 17);
  uint16_t selection = first;
  BrowseList(browser, BrowseKind::kDirectories, BrowseShow::kInteractive, BrowseFrame::kNone,
             browser.count, &selection);
  EXPECT_EQ(Cells(screen, kTop + 2, kDirColumn, 27), EntryRow(2, ".."));
  EXPECT_EQ(Cells(screen, kTop + 1, kDirColumn, 27), Position(2, 17));
}

class PatchDialogue : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(PatchDialogue, EntersADirectoryAndChoosesAFileThere) {
  dir_.Write("top.txt", "t");
  dir_.Write("sub/inner.bin", "i");
  dir_.MakeDir("sub/deeper");
  // Taken before the dialogue runs, because the dialogue changes the current directory.
  const std::string start = DosCwd();
  // Tab to the directories (on ".."), Down to "sub", Enter; Tab to the files
  // of sub, Enter on inner.bin.
  MemoryScreen screen({kKeyTab, kKeyDown, kKeyEnter, kKeyTab, kKeyEnter});
  Browser browser(ScreenCopy::kPatchEditor);
  std::string chosen;
  EXPECT_EQ(BrowseDialogue(browser, 0, &chosen), BrowseEnd::kChosen);
  // Only the bare name is returned; the full path is `browser.path`, a backslash and this name.
  EXPECT_EQ(chosen, "inner.bin");
  EXPECT_EQ(browser.path, start + "\\sub");
  // The patch editor stays where the user went.
  EXPECT_EQ(DosCwd(), start + "\\sub");
  EXPECT_EQ(screen.Beeps(), (std::vector<BeepRecord>{{1000, 50}, {1000, 50}}));
  EXPECT_EQ(screen.Cursor(), CursorLook::kNormal);
}

TEST_F(PatchDialogue, DotDotGoesUpAndThePathLineShowsTheParent) {
  dir_.Write("sub/inner.bin", "i");
  const std::string start = DosCwd();
  // Starts one level down, after `start` was read, so that ".." has to lead back to `start`. That
  // parent holds only "sub", hence the empty file list at the end.
  std::filesystem::current_path(dir_.path() + "/sub");
  // Tab to the directories (on ".."), Enter; the focus stays there; F12.
  MemoryScreen screen({kKeyTab, kKeyEnter, KeyF(12)});
  Browser browser(ScreenCopy::kPatchEditor);
  std::string chosen;
  EXPECT_EQ(BrowseDialogue(browser, 0, &chosen), BrowseEnd::kCancelled);
  EXPECT_EQ(DosCwd(), start);
  std::string path_line = " PATH > " + start.substr(0, 47);
  path_line.resize(56, ' ');
  EXPECT_EQ(Cells(screen, kTop + 12, 3, 56), path_line);
  EXPECT_EQ(Cells(screen, kTop + 1, kFileColumn, 27), "                   - /000  ");
}

// No file exists at the start either, so the focus begins in the directories and the script needs
// no Tab before Down. Zero keys left shows that Tab did not end the dialogue and F12 was still
// read.
TEST_F(PatchDialogue, EmptyFileListLeavesTheFocusInTheDirectories) {
  dir_.MakeDir("only");
  const std::string start = DosCwd();
  // Down from ".." to "only", Enter; Tab finds no files there and stays.
  MemoryScreen screen({kKeyDown, kKeyEnter, kKeyTab, KeyF(12)});
  Browser browser(ScreenCopy::kPatchEditor);
  std::string chosen;
  EXPECT_EQ(BrowseDialogue(browser, 0, &chosen), BrowseEnd::kCancelled);
  EXPECT_EQ(DosCwd(), start + "\\only");
  EXPECT_EQ(Cells(screen, kTop + 1, kFileColumn, 27), "                   - /000  ");
  EXPECT_EQ(screen.KeysLeft(), 0u);
}

TEST_F(PatchDialogue, EscDoesNothingAndF12Leaves) {
  dir_.Write("a.bin", "a");
  MemoryScreen screen({kKeyEsc, kKeyDown, KeyF(12), kKeyEnter});
  Browser browser(ScreenCopy::kPatchEditor);
  std::string chosen;
  EXPECT_EQ(BrowseDialogue(browser, 0, &chosen), BrowseEnd::kCancelled);
  // The one key left is the Enter after F12. Had Esc ended the dialogue, three would remain.
  EXPECT_EQ(screen.KeysLeft(), 1u);
  EXPECT_TRUE(chosen.empty());
}

// The panel shell's host operations, recorded.
struct Shadow {
  int column, row, width, height, type;
  // Needed by EXPECT_EQ to compare whole vectors of recorded calls, order included.
  bool operator==(const Shadow&) const = default;
};
// BrowseHost holds plain function pointers, which only lambdas without captures convert to, so the
// recordings have to live in globals.
std::vector<Shadow> g_shadows;
int g_waits = 0;
std::string g_row23_at_wait;
// Borrowed from the local screen in Browse and valid only during that call; it is set back to null
// before the screen goes away.
MemoryScreen* g_screen = nullptr;

const BrowseHost kHost = {
    [](int column, int row, int width, int height, int type) {
      g_shadows.push_back({column, row, width, height, type});
    },
    [] {
      ++g_waits;
      // Copied during the wait because the browser restores the screen before it returns. Row 23
      // is the second of the shell's two lines, where the message appears.
      if (g_screen != nullptr) g_row23_at_wait = g_screen->Row(23).substr(0, 56);
    },
};

class ShellBrowse : public ::testing::Test {
 protected:
  // Also called from inside a test to separate its cases. Without forgetting the location, a
  // successful choice would decide where the next case starts.
  void SetUp() override {
    BrowseForgetLocation();
    g_shadows.clear();
    g_waits = 0;
    g_row23_at_wait.clear();
  }
  void TearDown() override {
    BrowseForgetLocation();
    g_screen = nullptr;
  }
  // Runs BrowseForFile with `keys` into a field of `max` characters that
  // holds "old" before.
  std::string Browse(const std::vector<KeyInfo>& keys, int max) {
    MemoryScreen screen(keys);
    g_screen = &screen;
    const uint8_t attr = 0x2E;
    // Fills every row with known text and colour, so that anything the browser fails to put back
    // shows up in the comparisons below.
    for (int row = 0; row < 25; ++row) VioWrtCharStrAtt("behind the browser", 18, row, 0, &attr);
    const std::string before = screen.Text();
    std::vector<char> field(max + 1, '\0');
    std::snprintf(field.data(), field.size(), "old");
    EXPECT_EQ(BrowseForFile(field.data(), max, kHost), 0);
    EXPECT_EQ(screen.Text(), before);
    // Row 15 lies under the boxes and row 3 above them. Equal attributes show that the colours
    // came back as well as the text.
    EXPECT_EQ(screen.Attributes(15), screen.Attributes(3));
    g_screen = nullptr;
    return field.data();
  }
  TempDir dir_;
};

// The limit is the path plus 10. A backslash and 8 letters make 9 and pass silently; 9 letters
// reach the limit exactly and bring the message, though the text is complete; 10 letters bring it
// too and lose the last letter.
TEST_F(ShellBrowse, FieldTakesThePathWhenItFits) {
  const std::string path = DosCwd();
  const int max = static_cast<int>(path.size()) + 10;
  const struct {
    std::string name;
    std::string field;
    int waits;
  } kCases[] = {
      {"abcdefgh", path + "\\abcdefgh", 0},
      {"abcdefghi", path + "\\abcdefghi", 1},
      {"abcdefghij", path + "\\abcdefghi", 1},
  };
  for (const auto& c : kCases) {
    SetUp();
    const std::string file = dir_.Write(c.name, "x");
    EXPECT_EQ(Browse({kKeyEnter}, max), c.field);
    EXPECT_EQ(g_waits, c.waits);
    if (c.waits != 0) {
      EXPECT_EQ(g_row23_at_wait, " THIS PATH NAME IS TOO LONG. PUSH ENTER KEY >>>>>>>>>>  ");
    }
    // Leaves one file at a time in the directory, so that Enter picks the next case's file.
    std::filesystem::remove(file);
  }
}

TEST_F(ShellBrowse, FramesComeFromTheHost) {
  dir_.Write("f.txt", "f");
  Browse({KeyF(12)}, 200);
  // The order is part of the check: directory box, the two lines, then file box. The file box
  // starts at column 29 and ends at 55, level with the 56-cell lines.
  EXPECT_EQ(g_shadows,
            (std::vector<Shadow>{{0, 10, 27, 12, 1}, {0, 22, 56, 2, 1}, {29, 10, 27, 12, 1}}));
}

// A starting path exactly as long as the limit already counts as too long, so the field keeps its
// old text even though a file is there to choose.
TEST_F(ShellBrowse, PathAsLongAsTheFieldIsRefusedAtOnce) {
  dir_.Write("f.txt", "f");
  const int max = static_cast<int>(DosCwd().size());
  EXPECT_EQ(Browse({kKeyEnter}, max), "old");
  EXPECT_EQ(g_waits, 1);
  EXPECT_EQ(g_row23_at_wait, " THIS PATH NAME IS TOO LONG. PUSH ENTER KEY >>>>>>>>>>  ");
}

TEST_F(ShellBrowse, EnteringADirectoryWhosePathIsTooLongEndsTheDialogue) {
  dir_.Write("f.txt", "f");
  dir_.MakeDir("abcdef");
  const std::string start = DosCwd();
  // The backslash and "abcdef" add 7, so the entered path is exactly as long as the limit, while
  // the starting path is still short enough to open the dialogue.
  const int max = static_cast<int>(start.size()) + 7;
  // Tab to the directories, Down from ".." to abcdef, Enter.
  EXPECT_EQ(Browse({kKeyTab, kKeyDown, kKeyEnter, kKeyEnter}, max), "old");
  EXPECT_EQ(g_waits, 1);
  EXPECT_EQ(DosCwd(), start);
}

TEST_F(ShellBrowse, NextCallStartsWhereTheLastChoiceWasMade) {
  dir_.Write("top.txt", "t");
  dir_.Write("work/w.txt", "w");
  dir_.MakeDir("other");
  const std::string start = DosCwd();
  EXPECT_EQ(Browse({kKeyTab, kKeyDown, kKeyDown, kKeyEnter, kKeyTab, kKeyEnter}, 200),
            start + "\\work\\w.txt");
  EXPECT_EQ(DosCwd(), start);
  // Moves away from both the start and "work", so the next result can only come from the
  // remembered location. The call must still return to "other" afterwards.
  std::filesystem::current_path(dir_.path() + "/other");
  EXPECT_EQ(Browse({kKeyEnter}, 200), start + "\\work\\w.txt");
  EXPECT_EQ(DosCwd(), start + "\\other");
  // A cancelled dialogue leaves the remembered place as it was.
  EXPECT_EQ(Browse({kKeyEsc}, 200), "old");
  EXPECT_EQ(Browse({kKeyEnter}, 200), start + "\\work\\w.txt");
}

}  // namespace
