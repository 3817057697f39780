/*
 * Runs mode S on small files and compares what it prints with text put together from the listing's
 * formats. Layout builds the rows for one half width, Statistics and TextSteps build the two
 * tables that end a listing, and a test joins these pieces in the order they must appear. The last
 * two tests use no files: they call FormatHalf on byte strings, where the text's position carries
 * over from one call to the next.
 */
#include "cmp/side_by_side.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"

namespace zelcmp {
namespace {

using testing::RunCmp;
using testing::TempDir;

// Pieces of a listing of the given half width, built from the formats.
struct Layout {
  // Columns of one half. The labels take 10 of them, so a separator half has 70 dashes after the
  // label at width 80 and 38 at width 48.
  int width = 80;
  std::string Half(const std::string& label) const { return label + std::string(width - 10, '-'); }
  std::string Separator(const std::string& left, const std::string& right,
                        const std::string& tail = "\n") const {
    return Half(left) + "   " + Half(right) + tail;
  }
  std::string Plain(const std::string& tail = "\n") const {
    return Separator("----------", "----------", tail);
  }
  // `left` must be at most `width` bytes, as the resize would cut a longer one. Rows with nothing
  // on the right are not padded and so do not use this.
  std::string Pair(const std::string& left, const std::string& right) const {
    std::string padded = left;
    padded.resize(static_cast<size_t>(width), ' ');
    return padded + "   " + right + "\n";
  }
  // The old name is cut or padded to width - 17 columns, 63 at width 80, while the new name is
  // printed whole. The heading therefore changes with the width.
  std::string Heading(const std::string& name1, const std::string& name2) const {
    std::string fitted = name1.substr(0, static_cast<size_t>(width - 17));
    fitted.resize(static_cast<size_t>(width - 17), ' ');
    return "\n" + std::string(width - 10, ' ') + "SOURCE  COMPARE  LIST \n(OLD FILE)      " +
           fitted + "   (NEW FILE)      " + name2 + "\n";
  }
};

std::string Fitted14(const std::string& name) {
  std::string fitted = name.substr(0, 14);
  fitted.resize(14, ' ');
  return fitted;
}

// `changed_new` comes before `changed_old`, the reverse of the totals. The number in brackets is
// new minus old: 1 new line for 3 old ones shows -2.
std::string Statistics(const std::string& name0, int total_old, const std::string& name1,
                       int total_new, int changed_new, int changed_old, int added, int deleted) {
  char row[256];
  std::snprintf(row, sizeof row, "|%s|%9d ||%s|%9d ||%7d(%5d)|%7d |%7d |\n",
                Fitted14(name0).c_str(), total_old, Fitted14(name1).c_str(), total_new, changed_new,
                changed_new - changed_old, added, deleted);
  return std::string("|OLD FILE NAME |TOTAL STEP||NEW FILE NAME |TOTAL STEP||") +
         "CHANGED(OLD+-)| ADDED  |DELETED |\n" + row;
}

// Counts of the new file taken as text. A file that ends in a line end has one more, empty record,
// so ten lines give 10 and 1, total 11.
std::string TextSteps(int text, int blank) {
  char row[128];
  std::snprintf(row, sizeof row, "|%7d |%7d |%7d |\n", text, blank, text + blank);
  return std::string("\n|NORMAL  |SPACE   |TOTAL   |\n") + row;
}

TEST(SideBySide, IdenticalFilesShowTheCountAndTheLastTwoLines) {
  TempDir dir;
  std::string a = dir.Write("a.txt", testing::NumberLines(10));
  std::string b = dir.Write("b.txt", testing::NumberLines(10));
  Layout l;
  testing::RunResult run = RunCmp({"-S", a, b});
  // 11 records (the final empty one included), less the two printed.
  EXPECT_EQ(run.out, l.Heading(a, b) + l.Plain() + "9 SAME LINES\n10\n\n" + l.Plain("\n\n\n") +
                         Statistics("a.txt", 11, "b.txt", 11, 0, 0, 0, 0) + TextSteps(10, 1));
  EXPECT_NE(run.err.find("ENDED DATA COMPARE\nENDED DATA LISTING\n"), std::string::npos);
}

TEST(SideBySide, ChangedAddedAndDeletedStretches) {
  TempDir dir;
  Layout l;
  std::string a = dir.Write("a", "s1\ns2\nX\nt1\n");
  std::string b = dir.Write("b", "s1\ns2\nY\nt1\n");
  // Runs of two unchanged lines print both, without a count line.
  EXPECT_EQ(RunCmp({"-S", a, b}).out,
            l.Heading(a, b) + l.Plain() + "s1\ns2\n" + l.Separator("(CHANGED)-", "(CHANGED)-") +
                l.Pair("X", "Y") + l.Plain() + "t1\n\n" + l.Plain("\n\n\n") +
                Statistics("a", 5, "b", 5, 1, 1, 0, 0) + TextSteps(4, 1));
  // Here the last run has three records, r, s and the empty one, so it is shortened to a count of
  // 1 and the last two.
  std::string c = dir.Write("c", "p\nq\nN1\nN2\nr\ns\n");
  std::string d = dir.Write("d", "p\nq\nr\ns\n");
  EXPECT_EQ(RunCmp({"-S", d, c}).out,
            l.Heading(d, c) + l.Plain() + "p\nq\n" + l.Separator("----------", "(ADDED)---") +
                l.Pair("", "N1") + l.Pair("", "N2") + l.Plain() + "1 SAME LINES\ns\n\n" +
                l.Plain("\n\n\n") + Statistics("d", 5, "c", 7, 0, 0, 2, 0) + TextSteps(6, 1));
  // Swapping the files turns added lines into deleted ones. The step counts now come from the
  // shorter file, as it is the new one.
  EXPECT_EQ(RunCmp({"-S", c, d}).out, l.Heading(c, d) + l.Plain() + "p\nq\n" +
                                          l.Separator("(DELETED)-", "----------") + "N1\nN2\n" +
                                          l.Plain() + "1 SAME LINES\ns\n\n" + l.Plain("\n\n\n") +
                                          Statistics("c", 7, "d", 5, 0, 0, 0, 2) + TextSteps(4, 1));
}

TEST(SideBySide, ChangedRegionsOfUnequalLengthAndFewerNewLines) {
  TempDir dir;
  Layout l;
  // Three old lines against one new: X1 stands beside Y1, then X2 and X3 follow alone. The
  // statistics get 1 changed new line and 1 - 3 = -2.
  std::string a = dir.Write("a", "k1\nk2\nX1\nX2\nX3\nk3\nk4\n");
  std::string b = dir.Write("b", "k1\nk2\nY1\nk3\nk4\n");
  EXPECT_EQ(RunCmp({"-S", a, b}).out,
            l.Heading(a, b) + l.Plain() + "k1\nk2\n" + l.Separator("(CHANGED)-", "(CHANGED)-") +
                l.Pair("X1", "Y1") + "X2\nX3\n" + l.Plain() + "1 SAME LINES\nk4\n\n" +
                l.Plain("\n\n\n") + Statistics("a", 8, "b", 6, 1, 3, 0, 0) + TextSteps(5, 1));
}

TEST(SideBySide, LongLinesWrapAndDoubleByteCharactersStayWhole) {
  TempDir dir;
  Layout l;
  // Each long line is 80 + 20 bytes. In the first pair the right side runs out, so the last 20
  // bytes stand alone; in the second the left side runs out and is filled with spaces. The next
  // pair starts only when both lines are used up.
  std::string long_a(100, 'a');
  std::string long_b(100, 'b');
  std::string a = dir.Write("a", "k\nm\n" + long_a + "\nx\nz\nw\n");
  std::string b = dir.Write("b", "k\nm\ny\n" + long_b + "\nz\nw\n");
  EXPECT_EQ(RunCmp({"-S", a, b}).out,
            l.Heading(a, b) + l.Plain() + "k\nm\n" + l.Separator("(CHANGED)-", "(CHANGED)-") +
                l.Pair(long_a.substr(0, 80), "y") + long_a.substr(80) + "\n" +
                l.Pair("x", long_b.substr(0, 80)) + l.Pair("", long_b.substr(80)) + l.Plain() +
                "1 SAME LINES\nw\n\n" + l.Plain("\n\n\n") + Statistics("a", 7, "b", 7, 2, 2, 0, 0) +
                TextSteps(6, 1));
  // A line of exactly 80 columns reaches past the row with its line end.
  std::string full(80, 'f');
  // "あ" (0x82 0xA0) would straddle column 80: it moves to the next row.
  std::string wide = std::string(79, 'j') + "\x82\xA0";
  std::string c = dir.Write("c", "k\nm\n" + full + "\n" + wide + "\nz\nw\n");
  std::string d = dir.Write("d", "k\nm\nq\nz\nw\n");
  EXPECT_EQ(RunCmp({"-S", c, d}).out,
            l.Heading(c, d) + l.Plain() + "k\nm\n" + l.Separator("(CHANGED)-", "(CHANGED)-") +
                l.Pair(full, "q") + "\n" + std::string(79, 'j') + " \n\x82\xA0\n" + l.Plain() +
                "1 SAME LINES\nw\n\n" + l.Plain("\n\n\n") + Statistics("c", 7, "d", 6, 1, 2, 0, 0) +
                TextSteps(5, 1));
}

TEST(SideBySide, WidthOptionAndStepTableByExtension) {
  TempDir dir;
  std::string long_name(40, 'n');
  std::string a = dir.Write(long_name + ".C", "int a;\n/* c */\n");
  std::string b = dir.Write("B.H", "int a;\n/* c */\n");
  Layout l;
  l.width = 48;
  // Option value 100 gives halves of 48 columns. Both extensions mean C source, so the step table
  // has the comment column: one command, one comment and the empty last record.
  testing::RunResult run = RunCmp({"-SW100", a, b});
  EXPECT_EQ(run.out,
            l.Heading(a, b) + l.Plain() + "1 SAME LINES\n/* c */\n\n" + l.Plain("\n\n\n") +
                Statistics(long_name + ".C", 3, "B.H", 3, 0, 0, 0, 0) +
                "\n|COMMAND |COMMENT |SPACE   |TOTAL   |\n|      1 |      1 |      1 |      3 |\n");
  // Out of bounds: the width stays 80.
  l.width = 80;
  // Comparing the heading is enough: at another width the old name would be fitted to a different
  // length.
  EXPECT_EQ(RunCmp({"-SW42", a, b}).out.substr(0, l.Heading(a, b).size()), l.Heading(a, b));
  EXPECT_EQ(RunCmp({"-SW164", a, b}).out.substr(0, l.Heading(a, b).size()), l.Heading(a, b));
  // Classes that differ give the text table.
  std::string t = dir.Write("B.TXT", "int a;\n/* c */\n");
  EXPECT_NE(RunCmp({"-S", a, t}).out.find(TextSteps(2, 1)), std::string::npos);
}

TEST(SideBySide, JapaneseLabels) {
  TempDir dir;
  std::string a = dir.Write("a", "1\n2\nx\n");
  std::string b = dir.Write("b", "1\n2\ny\n");
  std::string out = RunCmp({"-SJ", a, b}).out;
  // "ソース コンペア リスト", "（旧ファイル）　", "（変更）--"
  EXPECT_NE(
      out.find(
          std::string(70, ' ') +
          "\x83\x5C\x81\x5B\x83\x58 \x83\x52\x83\x93\x83\x79\x83\x41 \x83\x8A\x83\x58\x83\x67\n"
          "\x81\x69\x8B\x8C\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x6A\x81\x40"),
      std::string::npos);
  // The Japanese label is 8 bytes and two dashes, again 10 columns, so 70 more dashes still fill
  // the half.
  EXPECT_NE(out.find("\x81\x69\x95\xCF\x8D\x58\x81\x6A--" + std::string(70, '-') + "   "),
            std::string::npos);
  // "| 文字行 |　空行　|　合計　|"
  EXPECT_NE(out.find("| \x95\xB6\x8E\x9A\x8D\x73 |\x81\x40\x8B\xF3\x8D\x73\x81\x40|"),
            std::string::npos);
}

TEST(SideBySide, FormatHalfKeepsPairsAndPads) {
  Settings settings;
  // The first call passes its own width of 5 and does not use this limit: at 6 columns the pair
  // would have fitted.
  settings.SideWidth = 6;
  const std::string text = "ab\t\x81\x40z";
  HalfText half{reinterpret_cast<const unsigned char*>(text.data()),
                static_cast<uint32_t>(text.size()), 0};
  std::string piece;
  settings.TabWidth = 4;
  EXPECT_TRUE(FormatHalf(&half, &piece, 5, settings));  // "ab  " then the pair would straddle
  EXPECT_EQ(piece, "ab   ");
  // Goes on where the first call stopped, at the pair; with width 0 nothing is padded.
  EXPECT_FALSE(FormatHalf(&half, &piece, 0, settings));
  EXPECT_EQ(piece, "\x81\x40z");
}

// A lead-range byte before the line end (a single byte of another code page,
// or a broken pair) is copied alone: the line end is still passed over and
// never lands inside the row.
TEST(SideBySide, FormatHalfLeadByteBeforeLineEndStandsAlone) {
  struct Case {
    std::string text;
    int width;
    std::string piece;
  };
  // In the last case the lead byte takes one column, the tab fills up to column 8 and x follows as
  // the ninth.
  const Case kCases[] = {
      {"ab\x81\n", 0, "ab\x81"},
      {"ab\x81\r\n", 6, "ab\x81   "},
      {"\xE0\x1A", 4, "\xE0   "},
      {"\x82\tx\n", 0, "\x82       x"},
  };
  for (const Case& c : kCases) {
    Settings settings;
    settings.SideWidth = 20;
    HalfText half{reinterpret_cast<const unsigned char*>(c.text.data()),
                  static_cast<uint32_t>(c.text.size()), 0};
    std::string piece;
    // False from the first call shows that the line end or 0x1A was used up with this row, so no
    // empty row follows.
    EXPECT_FALSE(FormatHalf(&half, &piece, c.width, settings)) << c.piece;
    EXPECT_EQ(piece, c.piece);
  }
}

}  // namespace
}  // namespace zelcmp
