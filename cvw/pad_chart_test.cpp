#include "cvw/pad_chart.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"

namespace cvw {
namespace {

std::string Chart(const std::string& source, uint8_t flags = 1, bool high_density = false) {
  Settings s = test::MakeSettings('P', flags);
  s.high_density = high_density;
  LineStore lines;
  LoadSourceText(source, &s, &lines);
  ChartStore charts;
  testing::internal::CaptureStderr();
  AnalyseByCRole(lines, s, &charts);
  lines.Release();
  testing::internal::CaptureStdout();
  PrintPadCharts(&charts, s);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "COMPLETED THE ANALYZING BY C ROLE\nCOMPLETED THE LISTING\n");
  return out;
}

std::string Strokes(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }
std::string B(int n) { return std::string(static_cast<size_t>(n), ' '); }

TEST(PadChart, PlainStatementsInTheSingleByteSet) {
  const std::string out = Chart("void f(void)\n{\n\ta = 1;\n\tb;\n}\n");
  const std::string expected =
      "PAD -  SOURCE FILE NAME : T.C\n"
      "\n"
      // the hexagon with the function's name and parameters, every row 62
      // characters wide
      "   / f(void) \\ " +
      B(47) + "\n" + "   \\         / " + B(47) + "\n" + "  " + Strokes(4) + "\xC2\xC4" +
      Strokes(8) + "\n" +
      // a=1; a statement box hanging from the header line
      B(6) + "\xC2\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xBF  \n" + B(6) + "\xB3 a=1;" +
      B(21) + "\xB3  \n" + B(6) + "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xD9  \n" +
      // b; a free-standing box, the last of the body
      B(6) + "\xB3 \xDA\xC4" + Strokes(18) + Strokes(5) + "\xBF  \n" + B(6) + "\xB3 \xB3 b;" +
      B(21) + "\xB3  \n" + B(6) + "\xC0\xC4\xC0\xC4" + Strokes(18) + Strokes(5) + "\xD9  \n" +
      // the end box
      B(7) + "\xC4\xC4\xC1\xC4\xC4\xC4\n" + B(6) + " / end \\ \n" + B(6) + " \\     / \n" + "\n\n";
  EXPECT_EQ(out, expected);
}

TEST(PadChart, HeaderRowsAreSixtyTwoCharactersWide) {
  // A header longer than 52 characters wraps; the box is 52 wide, each row
  // two blanks, the box and two blanks. The middle row has the straight
  // sides, the last the lower slopes.
  const std::string out = Chart(
      "void f(int alpha, int beta, int gamma, int delta, int epsilon, int zeta, int eta,"
      " int theta, int iota, int kappa, int lambda, int mu, int nu, int xi)\n{\n\tx();\n}\n");
  auto pad = [](std::string text) {
    text.resize(52, ' ');
    return text;
  };
  const std::string rows =
      "  " + std::string(" / ") + pad("f(int alpha,int beta,int gamma,int delta,int epsilon") +
      " \\   \n" + "  \xB3  " + pad(",int zeta,int eta,int theta,int iota,int kappa,int ") +
      "  \xB3  \n" + "   \\ " + pad("lambda,int mu,int nu,int xi)") + " /   \n" + "  " +
      Strokes(4) + "\xC2\xC4" + Strokes(52) + "\n";
  EXPECT_NE(out.find("\n\n" + rows), std::string::npos) << out;
}

TEST(PadChart, SelectionWithTwoBranches) {
  const std::string out = Chart("void f(void)\n{\n\tif (a) x(); else y();\n}\n");
  // if: top, upper slope, condition; else: lower slope, bottom.
  EXPECT_NE(out.find(B(6) + "\xC2\xC4\xC4\xC4" + Strokes(18) + Strokes(8) + "\xC2\xC4"),
            std::string::npos);
  EXPECT_NE(out.find(B(6) + "\xB3   " + B(18) + "  /     \xB3 x();"), std::string::npos);
  EXPECT_NE(out.find(B(6) + "\xB3 if(a)" + B(16) + "\xB3" + B(6) + "\xC0\xC4"), std::string::npos);
  EXPECT_NE(out.find(B(6) + "\xB3   " + B(18) + "  \\     \xC2\xC4"), std::string::npos);
  // The last branch closes the symbol: bottom corner on the left, and the
  // notch's end since a body hangs from it.
  EXPECT_NE(out.find(B(6) + "\xC0\xC4\xC4\xC4" + Strokes(18) + Strokes(8) + "\xB3 y();"),
            std::string::npos);
}

TEST(PadChart, ABodyDeeperThanTheNextColumnStartsBesideItsStatement) {
  // The bare block puts the while's if two columns to its right; the if
  // starts on the while's first row, not beside init().
  const std::string out = Chart(
      "void f(void)\n{\n    init(n == state);\n    while (idx) {\n        {\n"
      "            if (count) {\n                x();\n            }\n        }\n    }\n}\n",
      0x02);
  const std::string group =
      // init(), alone in its rows
      B(6) + "\xC2\xC4\xC4\xC4" + Strokes(2) + "0003" + Strokes(12) + Strokes(5) + "\xBF  " +
      B(90) + "\n" + B(6) + "\xB3 init(n==state);" + B(10) + "\xB3  " + B(90) + "\n" + B(6) +
      "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xD9  " + B(90) + "\n" +
      // the while, the if two columns on, x() beside the if
      B(6) + "\xC3\xC4\xC4\xC4" + Strokes(2) + "0004" + Strokes(12) +
      "\xC4\xC2\xC4\xC2\xC4\xC4\xC4\xC4" + B(30) + "\xC3\xC4\xC4\xC4" + Strokes(2) + "0006" +
      Strokes(12) + Strokes(8) + "\xC2\xC4\xC4\xC4" + Strokes(2) + "0007" + Strokes(12) +
      Strokes(5) + "\xBF  \n" + B(6) + "\xB3 while(idx)" + B(10) + " \xB3 \xB3    " + B(30) +
      "\xB3   " + B(18) + "  /     " + "\xB3 x();" + B(21) + "\xB3  \n" + B(6) +
      "\xC0\xC4\xC4\xC4" + Strokes(18) + "\xC4\xC1\xC4\xD9    " + B(30) + "\xB3 if(count)" + B(11) +
      " \xB3      " + "\xC0\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xD9  \n" + B(66) +
      "\xB3   " + B(18) + "  \\     " + B(30) + "\n" + B(66) + "\xC0\xC4\xC4\xC4" + Strokes(18) +
      Strokes(4) + B(4) + B(30) + "\n" +
      // the end box follows
      B(7) + "\xC4\xC4\xC1\xC4";
  EXPECT_NE(out.find("\n" + group), std::string::npos) << out;
}

TEST(PadChart, TheLastCaseBranchClosesTheColumnOnlyWhenTheSwitchIsLast) {
  // After the switch comes z(): the branch of the last case is not last, so
  // its bottom keeps the tee and the column's stroke runs on beside y().
  const std::string out = Chart(
      "void f(void)\n{\n\tswitch (a) {\n\tcase 1:\n\t\tx();\n\t\tbreak;\n\tcase 2:\n"
      "\t\ty();\n\t}\n\tz();\n}\n");
  const std::string branch_bottom = B(6) + "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(8) +
                                    "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xBF  \n";
  const std::string beside_y = B(6) + "\xB3" + B(29) + "\xB3 y();" + B(21) + "\xB3  \n";
  EXPECT_NE(out.find(branch_bottom + beside_y), std::string::npos) << out;
  // Without z() the same branch is last and closes the column.
  const std::string alone =
      Chart("void f(void)\n{\n\tswitch (a) {\n\tcase 1:\n\t\tx();\n\tcase 2:\n\t\ty();\n\t}\n}\n");
  EXPECT_NE(alone.find(B(6) + "\xC0\xC4\xC4\xC4" + Strokes(18) + Strokes(8) + "\xC3\xC4"),
            std::string::npos)
      << alone;
  EXPECT_NE(alone.find(B(36) + "\xB3 y();"), std::string::npos) << alone;
}

TEST(PadChart, JumpsLabelsAndTheRowLimit) {
  std::string args;
  for (int i = 0; i < 40; ++i) args += "argument_" + std::to_string(i) + ", ";
  const std::string out = Chart("void f(void)\n{\n\twhile (a) {\n\t\tif (b) goto out;\n\t\tx = g(" +
                                args + "z);\n\t}\nout:\n\treturn;\n}\n");
  // goto ends its column: the bottom of its box turns the corner although
  // the record is not the last of its level.
  const size_t goto_row = out.find("\xB3 goto out;" + B(16) + "\xB3  \n");
  ASSERT_NE(goto_row, std::string::npos);
  const size_t next_row = out.find('\n', goto_row) + 1;
  EXPECT_EQ(out.compare(out.find('\n', next_row) - 30, 30,
                        "\xC0\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xD9  "),
            0);
  // A label is a vertical stroke and its text; return closes the chart.
  EXPECT_NE(out.find("\n" + B(6) + "\xB3 out:" + B(24) + "\n"), std::string::npos);
  EXPECT_NE(out.find(B(6) + "\xB3 return;"), std::string::npos);
  // The long statement is cut so that its box ends before the 20th row of
  // its row group (the group starts with the if beside the while).
  const size_t group = out.find("while(a)") - 60;
  size_t rows = 0;
  for (size_t at = out.find("argument_", group); at != std::string::npos;
       at = out.find("argument_", out.find('\n', at))) {
    ++rows;
  }
  EXPECT_LT(rows, 20u);
  EXPECT_EQ(out.find("argument_39"), std::string::npos);
}

TEST(PadChart, ADoBoxKeepsItsBarsBesideItsClosingWhile) {
  // do and while(c) are the loop box's text rows (piece 13, whose right
  // piece carries the bars); t() hangs beside the do.
  const std::string source = "void f(void)\n{\n    do {\n        t();\n    } while (c);\n}\n";
  const std::string single =
      B(6) + "\xC2\xC4\xC4\xC4" + Strokes(18) + "\xC4\xC2\xC4\xC2\xC4\xC4\xC4\xC4" +
      "\xC2\xC4\xC4\xC4" + Strokes(18) + Strokes(5) + "\xBF  \n" +
      // do
      B(6) + "\xB3 do" + B(18) + " \xB3 \xB3    " + "\xB3 t();" + B(21) + "\xB3  \n" +
      // while(c), and the bottom of t()
      B(6) + "\xB3 while(c)" + B(12) + " \xB3 \xB3    " + "\xC0\xC4\xC4\xC4" + Strokes(18) +
      Strokes(5) + "\xD9  \n" +
      // the bottom of the loop box
      B(6) + "\xC0\xC4\xC4\xC4" + Strokes(18) + "\xC4\xC1\xC4\xD9    " + B(30) + "\n";
  EXPECT_NE(Chart(source).find(single), std::string::npos) << Chart(source);
  const std::string h = "\x84\x9F";  // ─
  const std::string v = "\x84\xA0";  // │
  std::string h9;
  for (int n = 0; n < 9; ++n) h9 += h;
  const std::string dbl =
      B(6) + "\x84\xA6" + h + h9 + "\x84\xA6\x84\xA6" + h + h + "\x84\xA6" + h + h9 + h + h +
      "\x84\xA2  \n" +
      // do
      B(6) + v + "do" + B(18) + v + v + B(4) + v + "t();" + B(16) + B(4) + v + "  \n" +
      // while(c), and the bottom of t()
      B(6) + v + "while(c)" + B(12) + v + v + B(4) + "\x84\xA4" + h + h9 + h + h + "\x84\xA3  \n" +
      // the bottom of the loop box
      B(6) + "\x84\xA4" + h + h9 + "\x84\xA8\x84\xA3    " + B(30) + "\n";
  EXPECT_NE(Chart(source, 0x81).find(dbl), std::string::npos) << Chart(source, 0x81);
}

TEST(PadChart, LineNumbersWithDigitTwo) {
  const std::string out = Chart("void f(void)\n{\n\tx(a,\n\t  b,\n\t  c);\n\ty();\n}\n", 0x02);
  EXPECT_NE(out.find("\xC2\xC4\xC4\xC4\xC4\xC4"
                     "0003--0005" +
                     Strokes(8)),
            std::string::npos);
  EXPECT_NE(out.find("\xC3\xC4\xC4\xC4\xC4\xC4"
                     "0006" +
                     Strokes(14)),
            std::string::npos);
  EXPECT_EQ(Chart("void f(void)\n{\n\ty();\n}\n").find("0003"), std::string::npos);
}

TEST(PadChart, LineNumbersAtTheEndOfAFile) {
  // The do stands on line 4, the file's last; it has no body, so its top
  // ends in the corner.
  const std::string out = Chart("int f(void)\n{\n    while (a) {\n        do\n", 0x02);
  const std::string top = B(6) + "\xC2\xC4\xC4\xC4" + Strokes(2) + "0003" + Strokes(12) +
                          "\xC4\xC2\xC4\xC2\xC4\xC4\xC4\xC4" + "\xC2\xC4\xC4\xC4" + Strokes(2) +
                          "0004" + Strokes(12) + "\xC4\xC2\xC4\xBF    \n";
  EXPECT_NE(out.find(top), std::string::npos) << out;
  // A statement that runs on to the file's last line shows both lines.
  const std::string last = Chart("int f(void)\n{\n    y(a,\n  b", 0x02);
  EXPECT_NE(last.find(B(6) + "\xC2\xC4\xC4\xC4" + Strokes(2) + "0003--0004" + Strokes(6) +
                      Strokes(5) + "\xBF  \n"),
            std::string::npos)
      << last;
}

TEST(PadChart, DeepLoopsContinueBehindAConnector) {
  const std::string out = Chart(
      "void f(void)\n{\n while (a)\n  while (b)\n   while (c)\n    while (d)\n     x();\n}\n");
  // The body of the loop in the third column moves to a chart of its own,
  // after the end box, starting with the same connector.
  const size_t first = out.find(" / 001 \\");
  ASSERT_NE(first, std::string::npos);
  const size_t end_box = out.find(" / end \\", first);
  ASSERT_NE(end_box, std::string::npos);
  const size_t second = out.find(" / 001 \\", end_box);
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(out.find("while(d)", second), std::string::npos);
  EXPECT_EQ(out.find("while(d)"), out.find("while(d)", second));
  EXPECT_EQ(out.find("PAD - "), out.rfind("PAD - "));  // one heading
}

TEST(PadChart, EveryCutBodyIsOneChartBehindANumberedConnector) {
  // Bare blocks can put a cut body's first record deeper than the rest of
  // it, or records past the last column with no control statement to cut:
  // each cut body is still one chart, behind a connector numbered from 1,
  // drawn after the end box.
  struct DeepCase {
    const char* source;
    const char* deferred;  // a statement of the last cut body
    int charts;            // deferred charts
  };
  const DeepCase kCases[] = {
      // an unfinished file: the cut switch's body starts inside a block
      {"func1(a, b)\n{\n    switch (j) {\n        if (Flag) {\n            switch (i) {\n"
       "                        }\n                    switch (idx) {\n                {\n"
       "                        y;\n                }\n            case K1:",
       "case K1:", 1},
      {"void f(void)\n{\n    while (a) {\n        {{{{ x(); }}}}\n    }\n    z();\n}\n", "x();", 1},
      {"void f(void)\n{\n    {{{{{ x(); }}}}}\n    z();\n}\n", "x();", 1},
      // the first record of a cut body is itself past the last column: it
      // moves on behind connector 002
      {"void f(void)\n{\n while (a)\n  while (b)\n   while (c) {\n    {{{{{ x(); }}}}}\n    y();\n"
       "   }\n z();\n}\n",
       "x();", 2},
  };
  for (const DeepCase& c : kCases) {
    const std::string out = Chart(c.source);
    EXPECT_EQ(out.find(" / 000 \\ "), std::string::npos) << out;
    const size_t end_box = out.find(" / end \\ ");
    ASSERT_NE(end_box, std::string::npos) << out;
    EXPECT_LT(out.find(" / 001 \\ "), end_box) << out;
    size_t head = end_box;
    for (int n = 1; n <= c.charts; ++n) {
      const std::string box = " / 00" + std::to_string(n) + " \\ ";
      head = out.find("\n\n\n" + B(8) + box, head);
      ASSERT_NE(head, std::string::npos) << box << out;
      head += 3;
    }
    ASSERT_NE(out.find(c.deferred, head), std::string::npos) << out;
    EXPECT_EQ(out.find(c.deferred), out.find(c.deferred, head)) << out;
    EXPECT_EQ(out.find("\n\n\n", head), out.size() - 3) << out;  // no further chart
  }
  // The first: y; below the box, one column in; the case in column 0.
  const std::string out = Chart(kCases[0].source);
  const std::string deferred = B(8) + " / 001 \\ " + B(19) + B(30) + "\n" + B(8) + " \\     / " +
                               B(19) + B(30) + "\n" + B(36) + "\xC2\xC4\xDA\xC4" + Strokes(18) +
                               Strokes(5) + "\xBF  \n" + B(36) + "\xB3 \xB3 y;" + B(21) +
                               "\xB3  \n" + B(36) + "\xC0\xC4\xC0\xC4" + Strokes(18) + Strokes(5) +
                               "\xD9  \n" + B(6) + "\xB3 case K1:" + B(20) + "\n\n\n";
  ASSERT_GE(out.size(), deferred.size());
  EXPECT_EQ(out.substr(out.size() - deferred.size()), deferred);
}

TEST(PadChart, ADeepSwitchDefersItsCasesWithSubNumbers) {
  const std::string out = Chart(
      "void f(void)\n{\n while (a)\n  while (b) {\n   {\n    switch (c) {\n"
      "    case 1: x(); break;\n    case 2: y(); break;\n    default: z();\n    }\n   }\n  }\n}\n");
  // The switch keeps one empty branch per case, each behind connector 001
  // with the case's sub-number; the cases follow after the end box, each
  // after the first behind the same connector box.
  const size_t end_box = out.find(" / end \\");
  ASSERT_NE(end_box, std::string::npos);
  for (const char* sub : {" \\ -01 / ", " \\ -02 / "}) {
    const size_t before = out.find(sub);
    ASSERT_LT(before, end_box) << sub;
    EXPECT_NE(out.find(sub, end_box), std::string::npos) << sub;
  }
  EXPECT_GT(out.find("case 2:"), end_box);
}

TEST(PadChart, TheFirstCaseOfADeferredSwitchHasNoBoxOfItsOwn) {
  // The switch in the third column is cut; its body begins with an if, so
  // default: is its first case and follows the chart's box without one.
  const std::string out = Chart(
      "void f(void)\n{\n    while (a) {\n        while (b) {\n            switch (c) {\n"
      "                if (d) x();\n            default:\n                y();\n            }\n"
      "        }\n    }\n}\n");
  const std::string deferred =
      B(6) + B(2) + " / 001 \\ " + B(19) + B(30) + "\n" + B(6) + B(2) + " \\     / " + B(19) +
      B(30) + "\n" +
      // if(d), with x() beside it
      B(6) + "\xC2\xC4\xC4\xC4" + Strokes(18) + Strokes(8) + "\xC2\xC4\xC4\xC4" + Strokes(18) +
      Strokes(5) + "\xBF  \n" + B(6) + "\xB3   " + B(18) + "  /     " + "\xB3 x();" + B(21) +
      "\xB3  \n" + B(6) + "\xB3 if(d)" + B(15) + " \xB3      " + "\xC0\xC4\xC4\xC4" + Strokes(18) +
      Strokes(5) + "\xD9  \n" + B(6) + "\xB3   " + B(18) + "  \\     " + B(30) + "\n" + B(6) +
      "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(4) + B(4) + B(30) + "\n" +
      // default: and y()
      B(6) + "\xB3 default:" + B(20) + "\n" + B(6) + "\xC3\xC4\xC4\xC4" + Strokes(18) + Strokes(5) +
      "\xBF  \n" + B(6) + "\xB3 y();" + B(21) + "\xB3  \n" + B(6) + "\xC0\xC4\xC4\xC4" +
      Strokes(18) + Strokes(5) + "\xD9  \n" + "\n\n";
  const size_t end_box = out.find(" \\     / \n");
  ASSERT_NE(end_box, std::string::npos) << out;
  EXPECT_EQ(out.substr(end_box + 10), "\n\n" + deferred);
}

TEST(PadChart, ABodyCutInTheLastColumnKeepsItsConnector) {
  // A bare block puts the if in the last column (the fourth of the
  // single-byte set, the fifth of the double-byte one); its connector box
  // stands in the next column in both sets, and the cut body follows behind
  // the same box.
  struct CutCase {
    uint8_t flags;
    int loops;  // while loops around the block
    int box_column;
    std::string stroke, hex1, hex3, hex4, hex6;
  };
  const CutCase kCases[] = {
      {0x01, 2, 4, "\xC4\xC4", " / ", " \\ ", " \\ ", " / "},
      {0x81, 3, 5, "\x84\x9F", " \x81\x5E", " \x81\x5F", "\x81\x5F ", "\x81\x5E "},
  };
  for (const CutCase& c : kCases) {
    std::string source = "void f(void)\n{\n";
    for (int n = 0; n < c.loops; ++n) source += "while (a) {\n";
    source += "y();\n{\nif (d) {\nx();\n}\n}\n";
    for (int n = 0; n < c.loops; ++n) source += "}\n";
    source += "}\n";
    const std::string out = Chart(source, c.flags);
    const std::string top = c.stroke + c.hex1 + "001" + c.hex4 + B(19);
    const std::string bottom = B(2) + c.hex3 + "   " + c.hex6 + B(19);
    ASSERT_EQ(top.size(), 30u);
    const size_t row = out.find(top + "\n");
    ASSERT_NE(row, std::string::npos) << out;
    const size_t line = out.rfind('\n', row) + 1;
    EXPECT_EQ(row - line, static_cast<size_t>(6 + 30 * c.box_column));
    const size_t next = row + 31;
    EXPECT_EQ(out.substr(next + 6 + 30 * c.box_column, 31), bottom + "\n") << out;
    // The deferred chart: the box in column 0, x() below it.
    const size_t end_box = out.find(c.hex3 + "   " + c.hex6 + "\n");
    ASSERT_NE(end_box, std::string::npos);
    EXPECT_NE(out.find("\n\n\n" + B(8) + c.hex1 + "001" + c.hex4 + B(19) + "\n" + B(8) + c.hex3 +
                           "   " + c.hex6 + B(19) + "\n",
                       end_box),
              std::string::npos)
        << out;
    EXPECT_GT(out.find("x();"), end_box);
  }
}

// Collects what the compare view's frames need: each row and the records
// drawn in it.
class RecordingSink : public PadRowSink {
 public:
  void RowGroup(char (*rows)[kPadRowBytes + 1], int count, const int (*row_records)[kPadSlots],
                int columns) override {
    for (int r = 0; r < count; ++r) {
      lines.emplace_back(rows[r]);
      records.emplace_back(row_records[r], row_records[r] + columns);
    }
  }
  std::vector<std::string> lines;
  std::vector<std::vector<int>> records;
};

TEST(PadChart, ARowSinkLearnsWhichRecordEachRowDraws) {
  Settings s = test::MakeSettings('P');
  LineStore lines;
  LoadSourceText("void f(void)\n{\n\tif (a)\n\t\tx();\n\ty();\n}\n", &s, &lines);
  ChartStore charts;
  testing::internal::CaptureStderr();
  AnalyseByCRole(lines, s, &charts);
  RecordingSink sink;
  testing::internal::CaptureStdout();
  PrintPadCharts(&charts, s, &sink);
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // Records: 0 header, 1 if(a), 2 x();, 3 y();
  ASSERT_EQ(sink.lines.size(), 8u);  // the if's 5 rows beside x(), then y()
  EXPECT_EQ(sink.records[0], (std::vector<int>{1, 2}));
  EXPECT_NE(sink.lines[1].find("x();"), std::string::npos);
  EXPECT_EQ(sink.records[4], (std::vector<int>{1, -1}));
  EXPECT_EQ(sink.records[5][0], 3);
}

TEST(PadChart, HiddenRecordsDivideTheChartButNotAfterTheHeader) {
  Settings s = test::MakeSettings('P');
  LineStore lines;
  LoadSourceText("void f(void)\n{\n\ta();\n\tb();\n\tc();\n\td();\n}\n", &s, &lines);
  ChartStore charts;
  testing::internal::CaptureStderr();
  AnalyseByCRole(lines, s, &charts);
  // Records: 0 header, 1 a(); 2 b(); 3 c(); 4 d(); a() and c() hidden.
  ASSERT_EQ(charts.records.size(), 5u);
  for (int hidden : {1, 3}) charts.records[hidden].marks = kMarkDrawn | kMarkHidden;
  testing::internal::CaptureStdout();
  DrawPadCharts(&charts, s);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "COMPLETED THE ANALYZING BY C ROLE\n");
  const std::string divider = std::string(126, '-') + "\n";
  const size_t b = out.find("b();");
  const size_t d = out.find("d();");
  ASSERT_NE(b, std::string::npos);
  ASSERT_NE(d, std::string::npos);
  EXPECT_EQ(out.find(divider), out.rfind(divider, d) - divider.size());  // two lines, once
  EXPECT_GT(out.find(divider), b);
  EXPECT_EQ(out.find("a();"), std::string::npos);
  EXPECT_EQ(out.find("c();"), std::string::npos);
}

TEST(PadChart, PagedChartsStartOnANewPage) {
  const std::string source = "void f(void)\n{\n\ta();\n}\nvoid g(void)\n{\n\tb();\n}\n";
  const std::string out = Chart(source, 0x31);
  // Each page holds 50 lines; the second function begins after a form feed.
  const size_t feed = out.find('\f');
  ASSERT_NE(feed, std::string::npos);
  EXPECT_EQ(out.compare(feed + 1, 6, "PAD - "), 0);
  EXPECT_EQ(Chart(source, 0x01).find('\f'), std::string::npos);
}

TEST(PadChart, DoubleByteSetAndPrinterSetUp) {
  const std::string out = Chart("void f(void)\n{\n\ta();\n}\n", 0x91);
  EXPECT_EQ(out.compare(0, 11, std::string("\x1C\x53\x00\x00\x1C\x54\x00\x01\x1B\x33\x18", 11)), 0);
  EXPECT_NE(out.find("PAD -  \x83\x5C\x81\x5B\x83\x58 "), std::string::npos);
  EXPECT_NE(out.find("   \x81\x5E"
                     "f(void)\x81\x5F " +
                     B(47) + "\n"),
            std::string::npos);                                                // ／ ... ＼
  EXPECT_NE(out.find("\x84\xA6\x84\x9F\x84\x9F\x84\x9F"), std::string::npos);  // ┬───
}

}  // namespace
}  // namespace cvw
