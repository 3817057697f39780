/*
 * Runs mode L through RunCmp on temporary files and compares its whole output with text put
 * together from the row helpers below. The pager tests queue their keys in a MemoryScreen, which
 * has to be alive while RunCmp runs. Because whole outputs are compared, a change to a row's
 * layout, the heading or the prompt must be made here too.
 */
#include "cmp/file_list.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace zelcmp {
namespace {

using testing::NumberLines;
using testing::RunCmp;
using testing::TempDir;

const std::string kRuler =
    "Line No.----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8"
    "----+----9----+---10----+---11----+---12\n";
const std::string kPrompt = "Press any key when ready ...\n";

// Same layout as a numbered row of ListPass: five digits, two spaces, the text.
std::string Row(int n, const std::string& text) {
  char number[16];
  std::snprintf(number, sizeof number, "%05d", n);
  return std::string(number) + "  " + text + "\n";
}
// Seven spaces stand in for the number and its gap, so folded text lines up.
std::string More(const std::string& text) { return "       " + text + "\n"; }
std::string Rows(int first, int last) {
  std::string rows;
  for (int n = first; n <= last; ++n) rows += Row(n, std::to_string(n));
  return rows;
}

TEST(FileList, NumbersEveryLineAndFoldsLongOnes) {
  TempDir dir;
  std::string path = dir.Write(
      "f", "short\n" + std::string(300, 'a') + "\n" + std::string(128, 'b') + "\n\tx\r\nlast");
  testing::RunResult run = RunCmp({"-L", path, "-T4"});
  // The 300 bytes fold into 128 + 128 + 44. A line of exactly 128 is cut at once, so its line feed
  // then finishes an empty continuation row.
  EXPECT_EQ(run.out, "FILE LIST - FILE NAME : " + path + "\n" + kRuler + Row(1, "short") +
                         Row(2, std::string(128, 'a')) + More(std::string(128, 'a')) +
                         More(std::string(44, 'a')) + Row(3, std::string(128, 'b')) + More("") +
                         Row(4, "    x") + Row(5, "last"));
  EXPECT_EQ(run.err,
            "INPUT PARAMETER -> -L\nFILE NAME 1     -> " + path + "\nENDED DATA LISTING\n");
}

TEST(FileList, EndOfFileMarkEndsTheListing) {
  TempDir dir;
  std::string path = dir.Write("f",
                               "1\n2\nab\x1A"
                               "cd\n4\n");
  EXPECT_EQ(RunCmp({"-L", path}).out,
            "FILE LIST - FILE NAME : " + path + "\n" + kRuler + Rows(1, 2) + Row(3, "ab"));
  std::string empty = dir.Write("e", "");
  // The heading comes with the first finished row, and an empty file finishes none.
  EXPECT_EQ(RunCmp({"-L", empty}).out, "");
}

TEST(FileList, PagerWaitsAfterEveryTwentyThreeRows) {
  TempDir dir;
  std::string path = dir.Write("f", NumberLines(30) + std::string(100, 'w') + "\n");
  MemoryScreen screen({kKeyEnter});
  testing::RunResult run = RunCmp({"-L", path, "/P"});
  // Paged rows are at most 72 columns and have no heading.
  EXPECT_EQ(run.out, "\n" + Rows(1, 23) + kPrompt + Rows(24, 30) + Row(31, std::string(72, 'w')) +
                         More(std::string(28, 'w')));
  EXPECT_EQ(screen.KeysLeft(), 0u);
}

TEST(FileList, BackspaceGoesBackFortySixLinesAndEscapeEnds) {
  TempDir dir;
  std::string path = dir.Write("f", NumberLines(100));
  {
    MemoryScreen screen({kKeyEnter, kKeyEnter, kKeyBackspace, kKeyEsc});
    testing::RunResult run = RunCmp({"-L", path, "/P"});
    // After 69 rows the next line is 70, and 70 - 46 = 24 starts the second pass, which counts its
    // rows from zero again.
    EXPECT_EQ(run.out, "\n" + Rows(1, 23) + kPrompt + Rows(24, 46) + kPrompt + Rows(47, 69) +
                           kPrompt + "\n" + Rows(24, 46) + kPrompt);
    // Each pass prints its own end message, also one left by Backspace.
    EXPECT_EQ(run.err, "INPUT PARAMETER -> -L\nFILE NAME 1     -> " + path +
                           "\nENDED DATA LISTING\nENDED DATA LISTING\n");
  }
  // Backspace near the start goes back to line 1.
  MemoryScreen again({kKeyBackspace, kKeyEsc});
  EXPECT_EQ(RunCmp({"-L", path, "/P"}).out,
            "\n" + Rows(1, 23) + kPrompt + "\n" + Rows(1, 23) + kPrompt);
}

TEST(FileList, StartLineAndTheEndOfTheKeys) {
  TempDir dir;
  std::string path = dir.Write("f", NumberLines(100));
  EXPECT_EQ(RunCmp({"-L", path, "/P250"}).out, "\n");
  {
    MemoryScreen screen({kKeyEsc});
    EXPECT_EQ(RunCmp({"-L", path, "/P90"}).out, "\n" + Rows(90, 100));
  }
  // No key to be had ends the listing as Escape does.
  MemoryScreen none;
  EXPECT_EQ(RunCmp({"-L", path, "/P"}).out, "\n" + Rows(1, 23) + kPrompt);
}

TEST(FileList, OpenErrorPrintsOnlyTheOpeningLine) {
  TempDir dir;
  std::string missing = (dir.path() / "missing").string();
  testing::RunResult run = RunCmp({"-L", missing, "/P"});
  // The blank line is printed before the file is opened.
  EXPECT_EQ(run.out, "\n");
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -L\nFILE NAME 1     -> " + missing +
                         "\nZELCMP201 : FILE 1 OPEN ERROR!!!\n");
}

}  // namespace
}  // namespace zelcmp
