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
