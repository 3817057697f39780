/*
 * Checks the compare list from end to end: each test writes small files into a temporary
 * directory, runs the program through RunCmp and compares its output with text built by the
 * helpers below. The helpers mirror the print formats of the list, so a change of format has to be
 * made in both places. Most files hold lines whose text is their own number, which makes shifted
 * or missing lines visible. Many tests cut the output at the form feed and check only the old
 * file's half.
 */
#include "cmp/compare_list.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"

namespace zelcmp {
namespace {

using testing::NumberLines;
using testing::RunCmp;
using testing::TempDir;

// Equals kDiffTextColumns plus the two characters of " |"; if the column count changes, this
// length must follow.
const std::string kRule(98, '-');

// The lines of a compare list, built from their formats.
std::string Top(char marker, bool japanese = false) {
  return std::string("      ") + (japanese ? '\xA5' : '\xDA') + kRule +
         (japanese ? '\xA5' : '\xBF') + "(" + marker + ")\n";
}
std::string Bottom(bool japanese = false) {
  return std::string("      ") + (japanese ? '\xA5' : '\xC0') + kRule +
         (japanese ? '\xA5' : '\xD9') + "\n";
}
// A is expected in the old half, where the new file has extra lines, and D in the new half, where
// the old file had them.
std::string Gap(char marker) { return "      <" + kRule + "<(" + marker + ")\n"; }
std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", n);
  return text;
}
// The three blanks are the one behind the number and the two that stand where a differing line has
// its bar.
std::string Same(int n, const std::string& text) { return Number(n) + "   " + text + "\n"; }
// resize would also cut a text longer than 96 characters, so callers pass long lines in pieces.
std::string Padded(const std::string& text) {
  std::string padded = text;
  padded.resize(kDiffTextColumns, ' ');
  return padded + " |";
}
std::string Diff(int n, const std::string& text) { return Number(n) + " | " + Padded(text) + "\n"; }
// Six blanks replace the five digits and the blank behind them, so the bar stays in its column.
std::string Continued(const std::string& text) { return "      | " + Padded(text) + "\n"; }
// Unchanged lines first..last whose text is their number plus `offset`.
std::string SameRun(int first, int last, int offset = 0) {
  // With first 23, last 28 and offset -2, lines numbered 23 to 28 carry the texts 21 to 26, as
  // they do behind two added lines.
  std::string lines;
  for (int n = first; n <= last; ++n) lines += Same(n, std::to_string(n + offset));
  return lines;
}
const std::string kOldHeading = "< BEFORE >         FILE NAME : ";
const std::string kNewHeading = "< AFTER  >         FILE NAME : ";
// The module name of these files is a single blank, which is the second blank after the colon.
const std::string kModule = "MODULE NAME :  \n\n";
const std::string kBlockEnd = "\n\n\n";

std::string WithLine(int n, int line, const std::string& text) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += (i == line ? text : std::to_string(i)) + "\n";
  return out;
}

TEST(CompareList, OneChangedLineWithSixLinesOfContext) {
  TempDir dir;
  std::string a = dir.Write("a.txt", NumberLines(100));
  std::string b = dir.Write("b.txt", WithLine(100, 10, "ten"));
  testing::RunResult run = RunCmp({"-C", a, b});
  EXPECT_EQ(run.out, kOldHeading + "a.txt\n" + kModule + SameRun(4, 9) + Top('C') + Diff(10, "10") +
                         Bottom() + SameRun(11, 16) + kBlockEnd + "\f" + kNewHeading + "b.txt\n" +
                         kModule + SameRun(4, 9) + Top('C') + Diff(10, "ten") + Bottom() +
                         SameRun(11, 16) + kBlockEnd);
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -C\nFILE NAME 1     -> " + a + "\nFILE NAME 2     -> " +
                         b +
                         "\nENDED DATA STACK 1\nENDED DATA STACK 2\nENDED DATA COMPARE\n"
                         "ENDED DATA SELECTION\nENDED DATA LISTING\n");
}

TEST(CompareList, AddedLinesShowAGapInTheOldHalfAndABoxInTheNew) {
  TempDir dir;
  std::string old_text = NumberLines(40);
  std::string new_text = NumberLines(20) + "X\nY\n";
  for (int i = 21; i <= 40; ++i) new_text += std::to_string(i) + "\n";
  std::string a = dir.Write("a", old_text);
  std::string b = dir.Write("b", new_text);
  EXPECT_EQ(RunCmp({"-C", a, b}).out,
            kOldHeading + "a\n" + kModule + SameRun(15, 20) + Gap('A') + SameRun(21, 26) +
                kBlockEnd + "\f" + kNewHeading + "b\n" + kModule + SameRun(15, 20) + Top('A') +
                Diff(21, "X") + Diff(22, "Y") + Bottom() + SameRun(23, 28, -2) + kBlockEnd);
  // The other way round the lines were deleted.
  EXPECT_EQ(RunCmp({"-C", b, a}).out,
            kOldHeading + "b\n" + kModule + SameRun(15, 20) + Top('D') + Diff(21, "X") +
                Diff(22, "Y") + Bottom() + SameRun(23, 28, -2) + kBlockEnd + "\f" + kNewHeading +
                "a\n" + kModule + SameRun(15, 20) + Gap('D') + SameRun(21, 26) + kBlockEnd);
}

TEST(CompareList, ContextsOfElevenLinesMeetAndOfTwelveDoNot) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(60));
  // Changes at 10 and 22 (11 unchanged lines between): one block 4..28.
  std::string b =
      dir.Write("b", WithLine(60, 22, "x").replace(WithLine(60, 22, "x").find("10\n"), 3, "y\n"));
  std::string expected_old = kModule + SameRun(4, 9) + Top('C') + Diff(10, "10") + Bottom() +
                             SameRun(11, 21) + Top('C') + Diff(22, "22") + Bottom() +
                             SameRun(23, 28) + kBlockEnd;
  std::string out = RunCmp({"-C", a, b}).out;
  // The form feed separates the halves, so this compares the old file's half alone.
  EXPECT_EQ(out.substr(0, out.find('\f')), kOldHeading + "a\n" + expected_old);
  // Changes at 10 and 23 (12 between): the second block starts after the first.
  std::string c =
      dir.Write("c", WithLine(60, 23, "x").replace(WithLine(60, 23, "x").find("10\n"), 3, "y\n"));
  out = RunCmp({"-C", a, c}).out;
  EXPECT_EQ(out.substr(0, out.find('\f')),
            kOldHeading + "a\n" + kModule + SameRun(4, 9) + Top('C') + Diff(10, "10") + Bottom() +
                SameRun(11, 16) + kBlockEnd + kModule + SameRun(17, 22) + Top('C') +
                Diff(23, "23") + Bottom() + SameRun(24, 29) + kBlockEnd);
}

TEST(CompareList, ContextStopsAtTheFirstLine) {
  TempDir dir;
  std::string out =
      RunCmp({"-C", dir.Write("a", NumberLines(20)), dir.Write("b", WithLine(20, 3, "x"))}).out;
  EXPECT_EQ(out.substr(0, out.find('\f')), kOldHeading + "a\n" + kModule + SameRun(1, 2) +
                                               Top('C') + Diff(3, "3") + Bottom() + SameRun(4, 9) +
                                               kBlockEnd);
  // A single equal first line is a block of one, not kept: it is part of the
  // change.
  out = RunCmp({"-C", dir.Write("c", NumberLines(20)), dir.Write("d", WithLine(20, 2, "x"))}).out;
  EXPECT_EQ(out.substr(0, out.find('\f')), kOldHeading + "c\n" + kModule + Top('C') + Diff(1, "1") +
                                               Diff(2, "2") + Bottom() + SameRun(3, 8) + kBlockEnd);
}

TEST(CompareList, ShowsTheFirstFortyEightDifferencesOnly) {
  TempDir dir;
  std::string old_text, new_text;
  for (int i = 1; i <= 60 * 20; ++i) {
    old_text += std::to_string(i) + "\n";
    new_text += (i % 20 == 10 ? "changed" : std::to_string(i)) + "\n";
  }
  std::string out = RunCmp({"-C", dir.Write("a", old_text), dir.Write("b", new_text)}).out;
  size_t modules = 0;
  // Every block prints its module line once in each half, hence twice the number of blocks.
  for (size_t at = out.find("MODULE NAME"); at != std::string::npos;
       at = out.find("MODULE NAME", at + 1)) {
    ++modules;
  }
  EXPECT_EQ(modules, 2u * 48);
  EXPECT_NE(out.find(Diff(950, "changed")), std::string::npos);  // block 48
  EXPECT_EQ(out.find(Diff(970, "changed")), std::string::npos);  // block 49
}

// Without differences not even the headings appear. The listing message is the last thing
// PrintCompareList writes, so its absence shows that the list was not printed at all.
TEST(CompareList, IdenticalFilesPrintNothing) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(30));
  testing::RunResult run = RunCmp({"-G", a, a});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("ENDED DATA SELECTION\n"), std::string::npos);
  EXPECT_EQ(run.err.find("ENDED DATA LISTING"), std::string::npos);
}

// An empty file still counts as having one line, which is empty. It is boxed as changed in both
// halves although the two files are equal.
TEST(CompareList, EmptyFilesGiveOneChangedEmptyLine) {
  TempDir dir;
  std::string a = dir.Write("a", "");
  std::string b = dir.Write("b", "");
  EXPECT_EQ(RunCmp({"-C", a, b}).out, kOldHeading + "a\n" + kModule + Top('C') + Diff(1, "") +
                                          Bottom() + kBlockEnd + "\f" + kNewHeading + "b\n" +
                                          kModule + Top('C') + Diff(1, "") + Bottom() + kBlockEnd);
}

TEST(CompareList, LongDifferingLinesContinue) {
  TempDir dir;
  std::string a = dir.Write("a", "w\nx\n" + std::string(200, 'a') + "\n" + std::string(95, 'b') +
                                     "\n" + std::string(94, 'c') + "\nz\n");
  std::string b = dir.Write("b", "w\nx\nz\n");
  std::string out = RunCmp({"-C", a, b}).out;
  // 200 characters, the line feed and the NUL take 202 columns: 96 + 96 + 10.
  // 95 + 2 columns spill one NUL column; 94 + 2 fit.
  EXPECT_EQ(out.substr(0, out.find('\f')),
            kOldHeading + "a\n" + kModule + Same(1, "w") + Same(2, "x") + Top('D') +
                Diff(3, std::string(96, 'a')) + Continued(std::string(96, 'a')) +
                Continued(std::string(8, 'a')) + Diff(4, std::string(95, 'b')) + Continued("") +
                Diff(5, std::string(94, 'c')) + Bottom() + Same(6, "z") + Same(7, "") + kBlockEnd);
}

// With a width of 4 the first tab gives four blanks; x then ends at column 5, so the second tab
// gives three. In "new\tz" the tab starts at column 3 and gives one. A carriage return in a
// differing line becomes a blank, which merges with the padding.
TEST(CompareList, TabsExpandToTheTabWidthAndCarriageReturnsDrop) {
  TempDir dir;
  std::string a = dir.Write("a", "\tx\ty\r\nk\nold\r\ne\n");
  std::string b = dir.Write("b", "\tx\ty\r\nk\nnew\tz\r\ne\n");
  std::string out = RunCmp({"-C", "-T4", a, b}).out;
  EXPECT_EQ(out, kOldHeading + "a\n" + kModule + Same(1, "    x   y") + Same(2, "k") + Top('C') +
                     Diff(3, "old") + Bottom() + Same(4, "e") + Same(5, "") + kBlockEnd + "\f" +
                     kNewHeading + "b\n" + kModule + Same(1, "    x   y") + Same(2, "k") +
                     Top('C') + Diff(3, "new z") + Bottom() + Same(4, "e") + Same(5, "") +
                     kBlockEnd);
  // Line ends differ: CRLF against LF. Line 2 alone is equal, a block of one.
  std::string c = dir.Write("c", "\tx\ty\nk\nold\ne\n");
  // Without -T the width is 8, so x moves to column 8 and y to column 16.
  out = RunCmp({"-C", a, c}).out;
  EXPECT_EQ(out.substr(0, out.find('\f')),
            kOldHeading + "a\n" + kModule + Top('C') + Diff(1, "        x       y") + Diff(2, "k") +
                Diff(3, "old") + Bottom() + Same(4, "e") + Same(5, "") + kBlockEnd);
}

struct PageCase {
  std::string mode;
  std::string between;  // what stands between the halves
};

// The fill is the page length minus the remainder of 21 lines: 60 - 21 = 39, 10 - 1 = 9 and 127 -
// 21 = 106. At 21 and 7 the remainder is zero and a whole page of line feeds follows. The lengths
// 0, 128 and 200 give a form feed instead, so 127 is the longest one here that still fills with
// line feeds.
TEST(CompareList, PageLengthFillsTheFirstHalfsPage) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(100));
  std::string b = dir.Write("b", WithLine(100, 10, "ten"));
  // The old half is 21 lines: heading, module line and empty line, 15 block
  // lines, three empty lines.
  const PageCase kCases[] = {
      {"-CH60", std::string(39, '\n')},
      {"-CH10", std::string(9, '\n')},
      {"-CH21", std::string(21, '\n')},
      {"-CH127", std::string(106, '\n')},
      {"-CH128", "\f"},
      {"-CH200", "\f"},
      {"-CH0", "\f"},
      {"-GH7", std::string(7, '\n')},
  };
  for (const auto& c : kCases) {
    std::string out = RunCmp({c.mode, a, b}).out;
    // The same text also ends the new half, but find returns the first match, which is the end of
    // the old half.
    const std::string last = Same(16, "16") + kBlockEnd;
    size_t end_of_half = out.find(last) + last.size();
    EXPECT_EQ(out.substr(end_of_half, out.find(kNewHeading) - end_of_half), c.between) << c.mode;
  }
}

TEST(CompareList, JapaneseHeadingsAndCorners) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(3));
  std::string b = dir.Write("b", "1\n2\nx\n");
  // "＜変更前＞        ファイル名：", "＜変更後＞        ファイル名：", "モジュール名："
  const std::string old_heading =
      "\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84        "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46";
  const std::string new_heading =
      "\x81\x83\x95\xCF\x8D\x58\x8C\xE3\x81\x84        "
      "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46";
  const std::string module = "\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x81\x46 \n\n";
  EXPECT_EQ(RunCmp({"-cj", a, b}).out, old_heading + "a\n" + module + SameRun(1, 2) +
                                           Top('C', true) + Diff(3, "3") + Diff(4, "") +
                                           Bottom(true) + kBlockEnd + "\f" + new_heading + "b\n" +
                                           module + SameRun(1, 2) + Top('C', true) + Diff(3, "x") +
                                           Diff(4, "") + Bottom(true) + kBlockEnd);
}

// The first file is already read when the second fails to open, so its progress message comes
// before the error. In the second run a directory given as file 1 counts as an open error too.
TEST(CompareList, MissingFileGivesItsNumberAndNoReport) {
  TempDir dir;
  std::string a = dir.Write("a", "x\n");
  std::string missing = (dir.path() / "missing").string();
  testing::RunResult run = RunCmp({"-C", a, missing});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -C\nFILE NAME 1     -> " + a + "\nFILE NAME 2     -> " +
                         missing + "\nENDED DATA STACK 1\nZELCMP002 : FILE 2 OPEN ERROR!!!\n");
  run = RunCmp({"-G", dir.path().string(), a});
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("ZELCMP002 : FILE 1 OPEN ERROR!!!\n"), std::string::npos);
}

TEST(CompareList, RefinementSplitsARegionThatTheFirstPassGaveUp) {
  TempDir dir;
  // Old "p q" pairs first with the distant copy at the new file's end; that
  // block crosses the retained text and is given up. Matched again inside the
  // changed region, p q is kept there.
  std::string a = dir.Write("a", "k1\nk2\nk3\nx1\np\nq\nx2\nm1\nm2\nm3\n");
  std::string b = dir.Write("b", "p\nq\nz\nk1\nk2\nk3\ny1\np\nq\ny2\nm1\nm2\nm3\n");
  std::string c_list = RunCmp({"-C", a, b}).out;
  std::string g_list = RunCmp({"-G", a, b}).out;
  EXPECT_NE(c_list.find(Diff(5, "p")), std::string::npos);
  EXPECT_NE(g_list.find(Same(5, "p")), std::string::npos);
  EXPECT_NE(g_list.find(Diff(4, "x1")), std::string::npos);
}

}  // namespace
}  // namespace zelcmp
