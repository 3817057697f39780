/*
 * Runs small C sources through loading and chart analysis and compares the records with expected
 * values. Analyse does both steps and hands back the return code, the captured stderr and the
 * chart store from one run. Texts flattens a store to levels and texts, so a whole nesting shape
 * compares as one list, while flags and line numbers are checked on single records by index.
 */
#include "cvw/analysis.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"

namespace cvw {
namespace {

struct Built {
  int result;
  std::string err;
  ChartStore charts;
};

// The load takes the settings by pointer and runs first, so the analysis sees whatever the load
// has set in them. Capture starts after the load, which keeps err to the messages of the analysis.
Built Analyse(const std::string& source, uint8_t flags = 1) {
  Settings s = test::MakeSettings('P', flags);
  LineStore lines;
  LoadSourceText(source, &s, &lines);
  Built b;
  testing::internal::CaptureStderr();
  b.result = AnalyseByCRole(lines, s, &b.charts);
  b.err = testing::internal::GetCapturedStderr();
  return b;
}

// "level:text" of every record.
std::vector<std::string> Texts(const ChartStore& charts) {
  std::vector<std::string> out;
  // The level is a uint8_t; to_string promotes it to int, so 1 gives "1" and not a control
  // character.
  for (const ChartRecord& r : charts.records) out.push_back(std::to_string(r.level) + ":" + r.text);
  return out;
}

struct AnalysisCase {
  const char* body;  // statements of a function body
  std::vector<std::string> records;
};

TEST(Analysis, StatementsBecomeRecordsByCRole) {
  // An empty statement, an #ifdef line and a bare brace make no record, though the brace raises
  // the level. The braces of an initializer stay in the text of their statement.
  const AnalysisCase kCases[] = {
      {"if (a > 0) x = 1;\ny();", {"1:if(a>0)", "2:x=1;", "1:y();"}},
      {"while (x) { a(); b(); }\nc;", {"1:while(x)", "2:a();", "2:b();", "1:c;"}},
      {"if (x) a(); else if (y) b(); else c();",
       {"1:if(x)", "2:a();", "1:else if(y)", "2:b();", "1:else ", "2:c();"}},
      {"switch (c) { case 1: a = b ? c : d; break; default: ; }",
       {"1:switch(c)", "2:case 1:", "2:a=b?c:d;", "2:break;", "2:default:"}},
      {"s = \"a;{\"; t = ';';", {"1:s=\"a;{\";", "1:t=';';"}},
      // an escaped backslash does not escape the closing quote
      {"s = \"a\\\\\"; t();", {"1:s=\"a\\\\\";", "1:t();"}},
      {"char *p = &q;\nx = a * b;", {"1:char *p= &q;", "1:x=a*b;"}},
      {"do {\n a--;\n} while (a > 0);\nz();", {"1:do", "2:a--;", "1:while(a>0)", "1:z();"}},
      {"for (i = 0; i < n; i++)\n  total += i; /* sum */\nend:\n  return total;",
       {"1:for(i=0;i<n;i++)", "2:total+=i;", "1:end:", "1:return total;"}},
      {"int t[] = { 1, 2 };\n{ inner(); }", {"1:int t[]={1,2};", "2:inner();"}},
      {"#ifdef X\nif (a)\n#endif\n b();", {"1:if(a)", "2:b();"}},
  };
  for (const AnalysisCase& c : kCases) {
    const Built b = Analyse(std::string("int f(int a)\n{\n") + c.body + "\n}\n");
    std::vector<std::string> expected = {"0:f(int a)"};
    expected.insert(expected.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(Texts(b.charts), expected) << c.body;
    EXPECT_EQ(b.result, 0);
  }
}

TEST(Analysis, KindAndExpressionFlags) {
  const Built b = Analyse(
      "int f(void)\n{\n"
      "  while (x) a();\n"
      "  if (a) {} else if (y) b = 1;\n"
      "  switch (k) { case 1: n = p ? q : r; }\n"
      "  do x--; while (x);\n"
      "}\n");
  // The header and eleven statements; the empty {} adds none. ASSERT stops at a wrong count, since
  // the indexes below could run past the end.
  ASSERT_EQ(b.charts.records.size(), 12u);
  const auto& r = b.charts.records;
  EXPECT_EQ(r[0].kind, kKindCall);  // header
  EXPECT_EQ(r[1].kind, kLfLoop);
  EXPECT_EQ(r[2].kind, kKindCall);
  EXPECT_EQ(r[3].kind, kLfIf);
  EXPECT_EQ(r[4].text, "else if(y)");
  EXPECT_EQ(r[4].kind, kLfIf | kLfElse);
  // An "else if" is one record at the level of its if, so a chain does not drift deeper.
  EXPECT_EQ(r[4].level, 1);
  EXPECT_EQ(r[5].expr, kExprAssign);
  EXPECT_EQ(r[7].text, "case 1:");
  EXPECT_EQ(r[7].expr, kExprLabel);
  EXPECT_EQ(r[7].kind, kLfCase | kKindOperator);
  EXPECT_EQ(r[8].text, "n=p?q:r;");
  // The ":" pairs with the "?", so neither kExprQuestion nor kExprLabel is left.
  EXPECT_EQ(r[8].expr, kExprAssign);
  EXPECT_EQ(r[9].text, "do");
  EXPECT_EQ(r[9].expr, kExprDo);
  EXPECT_EQ(r[9].kind, kLfLoop | kKindOperator);
  EXPECT_EQ(r[11].text, "while(x)");
  EXPECT_EQ(r[11].level, 1);
}

TEST(Analysis, HeadersAndLines) {
  const Built b = Analyse(
      "int f(int);\n"  // a prototype: no chart
      "int g(a, b)\n"  // old-style parameters are not kept
      "int a; char *b;\n"
      "{\n"
      "  x(a,\n"
      "    b);\n"
      "}\n"
      "void h(void) {\n"  // the brace on the header line
      "}\n"
      "void k(void)\n{\n  y();\n}\n");
  EXPECT_EQ(Texts(b.charts), (std::vector<std::string>{"0:g(a,b)", "1:x(a,b);", "0:h(void)",
                                                       "0:k(void)", "1:y();"}));
  EXPECT_EQ(b.charts.records[0].first_line, 2u);
  EXPECT_EQ(b.charts.records[0].last_line, 4u);
  EXPECT_EQ(b.charts.records[1].first_line, 5u);
  EXPECT_EQ(b.charts.records[1].last_line, 6u);
  EXPECT_EQ(b.err, "COMPLETED THE ANALYZING BY C ROLE\n");
}

TEST(Analysis, RecordsHoldTheLinesOfTheirText) {
  // A record's lines are those of the first and last bytes of its text: a
  // keyword alone on its line keeps that line, and a file that ends inside
  // a statement keeps its last line.
  struct LinesCase {
    const char* source;
    size_t record;
    uint32_t first, last;
  };
  const LinesCase kCases[] = {
      {"int f(void)\n{\n    while (a) {\n        do\n", 2, 4, 4},
      {"int f(void)\n{\n    while (a) {\n        do", 2, 4, 4},
      {"int f(void)\n{\n    x(a,\n  b);\n    y(a,\n  b", 2, 5, 6},
      {"int f(void)\n{\n    do\n        x();\n    while (c);\n}\n", 1, 3, 3},
      {"int f(void)\n{\n    if (a)\n      y();\n    else\n    {\n      z();\n    }\n}\n", 3, 5, 5},
      {"int f(void)\n{\n    a\n      = b;\n}\n", 1, 3, 4},
  };
  for (const LinesCase& c : kCases) {
    const Built b = Analyse(c.source);
    ASSERT_GT(b.charts.records.size(), c.record) << c.source;
    const ChartRecord& r = b.charts.records[c.record];
    EXPECT_EQ(r.first_line, c.first) << c.source << r.text;
    EXPECT_EQ(r.last_line, c.last) << c.source << r.text;
  }
}

TEST(Analysis, TooLargeARecordEndsTheAnalysis) {
  std::string expression = "x = 0";
  while (expression.size() < 10000) expression += " + 1";
  // The loop stops at 10001 bytes, after 2499 additions. Without blanks the statement still has
  // 5002 bytes, above kChartRecordMax.
  const Built b = Analyse("int f(void)\n{\n  a();\n  " + expression + ";\n  b();\n}\n");
  EXPECT_EQ(b.result, -1);
  EXPECT_EQ(b.err, "ZELCVW301 : SYNTAX ERROR - TOO LARGE RECORD!!");
  EXPECT_EQ(Texts(b.charts), (std::vector<std::string>{"0:f(void)", "1:a();"}));
}

TEST(Analysis, DeepNestingIsBounded) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "if (a) ";
  body += "x();";
  const Built b = Analyse("int f(void)\n{\n" + body + "\n}\n");
  EXPECT_EQ(b.result, 0);
  EXPECT_EQ(b.charts.records.size(), 302u);
  // The call sits 301 levels deep, which would wrap to 45 in a uint8_t; the cap holds it at 250
  // and no record is lost.
  EXPECT_EQ(b.charts.records.back().level, kChartLevelMax);
}

}  // namespace
}  // namespace cvw
