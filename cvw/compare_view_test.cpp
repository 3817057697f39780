/*
 * Checks the compare view from end to end: two small sources go in, and the tests look at the
 * report on standard output, the messages on standard error and the returned code. The fixture
 * makes a folder of its own the current directory for each test that uses it, because the sources
 * and the work file are named without a path. View writes the sources and runs CompareView under
 * Capture; other tests place a work file by hand for ShowCompareList or start the built programs
 * through the shell. Expected text is put together from small builders, whose byte widths must
 * agree with each other and with the view. ChartPart and Count narrow a check to one part of the
 * report.
 */
#include "cvw/compare_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cvw/test_support.h"

namespace cvw {
namespace {

namespace fs = std::filesystem;

// Widths are counted in bytes. Chart columns stand 30 bytes apart, so a frame rule begins after
// B(4) in column 0 and after B(34) in column 1.
std::string B(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string Strokes(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }
std::string Dashes(int n) { return std::string(static_cast<size_t>(n), '-'); }

// Lines of the compare list as the compare program prints them.
std::string Numbered(int n, const std::string& text) {
  // Room for the five padded digits and the terminator; snprintf would cut a number of more than
  // seven digits instead of overrunning.
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  return std::string(number) + "   " + text + "\n";
}
// The text comes by value because it is padded, or cut, to 96 bytes. The left bar stands at byte
// 6, after five digits and a blank, and the right bar at byte 105, after a blank, 96 bytes and a
// blank. Those are the same places as the corners in BoxTop and BoxBottom: 6 blanks, a corner, 98
// dashes, a corner.
std::string Differing(int n, std::string text) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  text.resize(96, ' ');
  return std::string(number) + " | " + text + " |\n";
}
// The marker follows the right corner in parentheses. The bottom line carries none, so a search
// for BoxTop counts each box once.
std::string BoxTop(char marker) { return B(6) + "\xDA" + Dashes(98) + "\xBF(" + marker + ")\n"; }
std::string BoxBottom() { return B(6) + "\xC0" + Dashes(98) + "\xD9\n"; }

// The frame rule of one column, and a run of framed columns joined.
const std::string kRule = "\xFA" + Dashes(29) + "\xFA ";

// The two streams are kept apart because the report goes to standard output and the progress and
// error messages go to standard error.
struct ViewRun {
  int result;
  std::string out;
  std::string err;
};

// Runs the compare view on two sources in a folder of their own, which is
// the current directory of the run.
class CompareViewRun : public testing::Test {
 protected:
  void SetUp() override {
    // Naming the folder after the running test keeps the old.c, new.c and work file of one test
    // away from those of another.
    dir_ = test::TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    // Must be read before the directory changes, or TearDown would have no way back.
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the folder before removing it, so that the process doesn't stay in a deleted current
    // directory when the next test starts.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  // Flags of 1 give the English, unpaged report. Tests add 0x80 for the Japanese texts and 0x30
  // for the paged form, so 0xB1 is both together.
  Settings MakeSettings(uint8_t flags = 1) {
    Settings s = test::MakeSettings('C', flags);
    s.file_name = "old.c";
    s.file_name2 = "new.c";
    s.has_file_name2 = true;
    return s;
  }
  // The settings are a copy, since CompareView takes a pointer to them that isn't const; the
  // caller's object stays as it was for another run.
  ViewRun View(const std::string& old_text, const std::string& new_text, Settings s) {
    test::WriteFile("old.c", old_text);
    test::WriteFile("new.c", new_text);
    return Capture([&] { return CompareView(&s); });
  }
  ViewRun View(const std::string& old_text, const std::string& new_text, uint8_t flags = 1) {
    return View(old_text, new_text, MakeSettings(flags));
  }
  // Runs `f` with both streams diverted. Each GetCaptured call ends its capture and restores the
  // stream, so both must be made before another capture starts; calls of Capture can't be nested.
  template <typename F>
  ViewRun Capture(F f) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ViewRun r;
    r.result = f();
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
  }
  // The name is relative, so the answer holds only while the test's folder is the current
  // directory.
  bool WorkFileLeft() const { return fs::exists(kCompareWorkFile); }

  std::string dir_;
  fs::path home_;
};

// Needs no fixture, because only strings are built and nothing is run.
TEST(CompareCommand, ModeTabOptionAndProgram) {
  struct Case {
    uint8_t flags;
    uint16_t tab;
    uint8_t machine_mode;
    const char* program;
    const char* tail;
  };
  // Flag 0x80 turns -G into -GJ, while the 0x30 in 0xB1 leaves the tail alone. A tab width of 8
  // adds no option, 4 gives -T04 with its leading zero, and machine mode 0 changes the program but
  // not the tail.
  const Case kCases[] = {
      {0x01, 8, 1, "ZELCMP.EXE", "-G OLD.C NEW.C"},
      {0x81, 8, 1, "ZELCMP.EXE", "-GJ OLD.C NEW.C"},
      {0x01, 4, 1, "ZELCMP.EXE", "-G -T04 OLD.C NEW.C"},
      {0xB1, 12, 1, "ZELCMP.EXE", "-GJ -T12 OLD.C NEW.C"},
      {0x01, 8, 0, "ZELCMPR.EXE", "-G OLD.C NEW.C"},
  };
  for (const Case& c : kCases) {
    Settings s = test::MakeSettings('C', c.flags);
    s.tab_width = c.tab;
    s.machine_mode = c.machine_mode;
    s.file_name = "OLD.C";
    s.file_name2 = "NEW.C";
    std::string program;
    std::string tail;
    BuildCompareCommand(s, &program, &tail);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(tail, c.tail);
  }
}

TEST_F(CompareViewRun, IdenticalFilesPrintNothingAndLoadNothing) {
  const std::string text = "void f(void)\n{\n\tx();\n}\n";
  const ViewRun r = View(text, text);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.out, "");
  // A source heading on standard error would mean that a file had been loaded for charting, which
  // a comparison without differences must not cause.
  EXPECT_EQ(r.err.find("C SOURCE FILE NAME"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("** THE ZELCMP or ZELCMPR IS EXECUTED **\n"), std::string::npos);
  EXPECT_NE(r.err.find("** THE ZELCMP or ZELCMPR ENDED **\n"), std::string::npos);
  EXPECT_FALSE(WorkFileLeft());
}

// The whole report of a change inside an if body, worked out from the list
// format and the chart symbols: each half's list with the function named,
// then its chart with the if drawn around the framed, marked statement.
TEST_F(CompareViewRun, ChangeInsideAnIfBody) {
  const ViewRun r =
      View("void f(void)\n{\n\tif (a)\n\t\tx();\n}\n", "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n");
  EXPECT_EQ(r.result, 0);
  auto list = [](const char* heading, const char* name, const char* statement) {
    return std::string(heading) + "         FILE NAME : " + name + "\n" + "MODULE NAME : f \n" +
           "\n" + Numbered(1, "void f(void)") + Numbered(2, "{") + Numbered(3, B(8) + "if (a)") +
           BoxTop('C') + Differing(4, B(16) + statement + " ") + BoxBottom() + Numbered(5, "}") +
           Numbered(6, "") + "\n\n\n";
  };
  // The if stands in column 0 unframed, so its strokes run on beside the frame in column 1. The
  // same rule stands above and below the five framed rows, with the marker after it each time.
  auto chart = [](const char* heading, const char* name, const char* statement) {
    const std::string frame = B(34) + kRule + "(C)\n";
    return std::string(heading) + "         FILE NAME : " + name + "\n" + "MODULE NAME : f\n" +
           "\n\n" +
           // the header box
           "   / f(void) \\ " + B(47) + "\n" + "   \\         / " + B(47) + "\n" + "  " +
           Strokes(4) + "\xC2\xC4" + Strokes(8) + "\n" +
           // the if (column 0) and the changed statement beside it (column
           // 1), framed; the frame's sides stand on the last two bytes of
           // each column
           frame + B(6) +
           "\xC2\xC4\xC4\xC4\xC4\xC4"
           "0003" +
           Strokes(18) + "| " +
           "\xC2\xC4\xC4\xC4\xC4\xC4"
           "0004" +
           Strokes(17) + "\xBF| \n" + B(6) + "\xB3" + B(23) + "/   | " + "\xB3 " + statement +
           B(21) + "\xB3| \n" + B(6) + "\xB3 if(a)" + B(16) + "\xB3    | " + "\xC0\xC4\xC4\xC4" +
           Strokes(23) + "\xD9| \n" + B(6) + "\xB3" + B(23) + "\\   | " + B(28) + "| \n" + B(6) +
           "\xC0" + Strokes(25) + "  | " + B(28) + "| \n" + frame +
           // the end box
           B(7) + "\xC4\xC4\xC1\xC4\xC4\xC4\n" + B(6) + " / end \\ \n" + B(6) + " \\     / \n" +
           "\n\n" + "\n\n\n\n\n";
  };
  // The form feed after the first list is part of the compare program's own list, at the break
  // between its halves; the second list has none, so the two joins differ.
  const std::string expected = list("< BEFORE >", "old.c", "x();") + "\f" + "\n\n\n\n\n" +
                               chart("< BEFORE >", "old.c", "x();") +
                               list("< AFTER  >", "new.c", "y();") + "\n\n\n\n\n" +
                               chart("< AFTER  >", "new.c", "y();");
  EXPECT_EQ(r.out, expected);
  const std::string err_tail =
      "** THE ZELCMP or ZELCMPR ENDED **\n"
      "C SOURCE FILE NAME : old.c\n"
      "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n"
      "COMPLETED THE ANALYZING BY C ROLE\n"
      "COMPLETED THE LISTING 1\n"
      "C SOURCE FILE NAME : new.c\n"
      "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n"
      "COMPLETED THE ANALYZING BY C ROLE\n"
      "COMPLETED THE LISTING 2\n";
  // Guards the subtraction below: with a shorter text the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(r.err.size(), err_tail.size());
  // Only the end of standard error is compared, which leaves open what came before the ended
  // message.
  EXPECT_EQ(r.err.substr(r.err.size() - err_tail.size()), err_tail) << r.err;
  EXPECT_FALSE(WorkFileLeft());
}

// The charts of a half: from their heading (in English the same as the
// list's, which comes first) up to the next list half or the end.
std::string ChartPart(const std::string& out, const std::string& heading) {
  // The last match is the chart heading, since the half's list carries the same text earlier. For
  // the old half, the text is then cut where the new half's list begins. For the new half, the
  // search from one byte further on finds nothing more, so the rest of the output is returned.
  const size_t at = out.rfind(heading + "         FILE NAME : ");
  if (at == std::string::npos) return "";
  const size_t next = out.find("< AFTER  >         FILE NAME : new.c\nMODULE", at + 1);
  return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one byte after a match, so overlapping matches count too: "aa" is found twice in
  // "aaa".
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string kDivider = Dashes(126) + "\n";

TEST_F(CompareViewRun, LinesAddedAndDeleted) {
  const std::string shorter = "void f(void)\n{\n\ta();\n\tb();\n}\n";
  const std::string longer = "void f(void)\n{\n\ta();\n\tn();\n\tb();\n}\n";
  struct Case {
    // References to the two strings above, which must outlive the table.
    const std::string& old_text;
    const std::string& new_text;
    char marker;
    const char* boxed;  // the half whose list boxes n() and whose chart frames it
    const char* gapped;
  };
  // The same pair of sources, swapped: going from shorter to longer is an addition with the box in
  // the new half, and the other way round a deletion with the box in the old half.
  const Case kCases[] = {{shorter, longer, 'A', "< AFTER  >", "< BEFORE >"},
                         {longer, shorter, 'D', "< BEFORE >", "< AFTER  >"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.marker);
    const ViewRun r = View(c.old_text, c.new_text);
    EXPECT_EQ(r.result, 0);
    // The gap names the function it lies in, as the box does.
    EXPECT_EQ(Count(r.out, "MODULE NAME : f \n\n"), 2u);
    EXPECT_NE(r.out.find(Numbered(3, B(8) + "a();") + B(6) + "<" + Dashes(98) + "<(" + c.marker +
                         ")\n" + Numbered(4, B(8) + "b();")),
              std::string::npos);
    EXPECT_NE(
        r.out.find(Numbered(3, B(8) + "a();") + BoxTop(c.marker) + Differing(4, B(8) + "n();")),
        std::string::npos);
    // Nothing of the function is changed on the gap's side: no chart.
    const std::string gapped = ChartPart(r.out, c.gapped);
    EXPECT_EQ(gapped.find("MODULE NAME"), std::string::npos) << gapped;
    // The boxed side frames the statement and marks it.
    const std::string boxed = ChartPart(r.out, c.boxed);
    const std::string frame = B(4) + kRule + "(" + c.marker + ")\n";
    // Two rules for one statement: one above it and one below.
    EXPECT_EQ(Count(boxed, frame), 2u) << boxed;
    EXPECT_NE(boxed.find("| \xB3 n();"), std::string::npos) << boxed;
    EXPECT_EQ(boxed.find("a();"), std::string::npos);
    EXPECT_EQ(boxed.find("b();"), std::string::npos);
    // The hidden statements lie before and after the framed one, not between two shown ones, so
    // nothing is divided.
    EXPECT_EQ(boxed.find(kDivider), std::string::npos);
  }
}

TEST_F(CompareViewRun, AChangeInTheDeclarationsBeforeTheFirstFunction) {
  const ViewRun r = View("int x = 1;\n\nvoid f(void)\n{\n\ta();\n}\n",
                         "int x = 2;\n\nvoid f(void)\n{\n\ta();\n}\n");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(Count(r.out, "MODULE NAME : - \n\n"), 2u);
  // The charts have their heading and nothing else.
  EXPECT_EQ(ChartPart(r.out, "< BEFORE >"), "< BEFORE >         FILE NAME : old.c\n\n\n\n\n\n");
  EXPECT_EQ(ChartPart(r.out, "< AFTER  >"), "< AFTER  >         FILE NAME : new.c\n\n\n\n\n\n");
}

TEST_F(CompareViewRun, AChangedLoopAndItsChangedFirstStatementShareOneFrame) {
  const ViewRun r = View("void f(void)\n{\n\twhile (a)\n\t\tx();\n\ty();\n}\n",
                         "void f(void)\n{\n\twhile (b)\n\t\tz();\n\ty();\n}\n");
  EXPECT_EQ(r.result, 0);
  // Columns 0 and 1 framed: the rules meet at byte 34, the range's mark
  // follows the joined rule, above (the loop begins it) and below (the
  // statement ends it).
  const std::string joined = B(4) + "\xFA" + Dashes(29) + "\xFA" + Dashes(29) + "\xFA (C)\n";
  for (const char* half : {"< BEFORE >", "< AFTER  >"}) {
    const std::string chart = ChartPart(r.out, half);
    EXPECT_EQ(Count(chart, joined), 2u) << chart;
    EXPECT_NE(chart.find("| \xC2\xC4\xC4\xC4\xC4\xC4"
                         "0003"),
              std::string::npos)
        << chart;
    EXPECT_EQ(chart.find("y();"), std::string::npos);
  }
  // The chart drops the blank before the parenthesis, so this text can't match the list's "while
  // (b)".
  EXPECT_NE(r.out.find("\xB3 while(b)"), std::string::npos);
}

TEST_F(CompareViewRun, AnIfWhoseElseIsHidden) {
  const ViewRun r = View("void f(void)\n{\n\tif (a)\n\t\tx();\n\telse\n\t\ty();\n}\n",
                         "void f(void)\n{\n\tif (a)\n\t\tw();\n\telse\n\t\ty();\n}\n");
  EXPECT_EQ(r.result, 0);
  const std::string chart = ChartPart(r.out, "< AFTER  >");
  // The selection's top, slope and condition beside the framed statement;
  // no lower slope, no bottom, no else, no divider before the end box.
  const std::string frame = B(34) + kRule + "(C)\n";
  // The frame closes after the three rows of the statement's box and the end box follows at once.
  // In the full chart of an if, two more rows stand before the closing rule.
  const std::string group = frame + B(6) +
                            "\xC2\xC4\xC4\xC4\xC4\xC4"
                            "0003" +
                            Strokes(18) + "| " +
                            "\xC2\xC4\xC4\xC4\xC4\xC4"
                            "0004" +
                            Strokes(17) + "\xBF| \n" + B(6) + "\xB3" + B(23) + "/   | " +
                            "\xB3 w();" + B(21) + "\xB3| \n" + B(6) + "\xB3 if(a)" + B(16) +
                            "\xB3    | " + "\xC0\xC4\xC4\xC4" + Strokes(23) + "\xD9| \n" + frame +
                            B(7) + "\xC4\xC4\xC1\xC4\xC4\xC4\n";
  EXPECT_NE(chart.find(group), std::string::npos) << chart;
  EXPECT_EQ(chart.find("else"), std::string::npos);
  EXPECT_EQ(chart.find("y();"), std::string::npos);
  EXPECT_EQ(chart.find(kDivider), std::string::npos);
}

TEST_F(CompareViewRun, HiddenRecordsDivideTheChart) {
  const ViewRun r = View("void f(void)\n{\n\ta = 1;\n\tb();\n\tc();\n\td();\n\te = 1;\n}\n",
                         "void f(void)\n{\n\ta = 2;\n\tb();\n\tc();\n\td();\n\te = 2;\n}\n");
  EXPECT_EQ(r.result, 0);
  const std::string chart = ChartPart(r.out, "< AFTER  >");
  // Two framed parts, one divider of two lines between them.
  EXPECT_EQ(Count(chart, kDivider), 2u) << chart;
  EXPECT_NE(chart.find(B(4) + kRule + "(C)\n" + kDivider + kDivider + B(4) + kRule + "(C)\n"),
            std::string::npos)
      << chart;
  EXPECT_EQ(chart.find("c();"), std::string::npos);
}

TEST_F(CompareViewRun, TabWidthGoesToTheCompareProgram) {
  Settings s = MakeSettings();
  s.tab_width = 4;
  const ViewRun r = View("void f(void)\n{\n\tif (a)\n\t\tx();\n}\n",
                         "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n", s);
  EXPECT_EQ(r.result, 0);
  // One tab before the if and two before the call become 4 and 8 blanks, where the default width
  // gives 8 and 16.
  EXPECT_NE(r.out.find(Numbered(3, B(4) + "if (a)")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Differing(4, B(8) + "y();")), std::string::npos);
}

TEST_F(CompareViewRun, JapaneseTexts) {
  const ViewRun r = View("void f(void)\n{\n\tif (a)\n\t\tx();\n}\n",
                         "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n", 0x81);
  EXPECT_EQ(r.result, 0);
  // モジュール名：f (the list's module line with the name put in)
  EXPECT_EQ(Count(r.out,
                  "\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x81\x46"
                  "f \n\n"),
            2u);
  // ＜変更後＞, nine blanks, ファイル名：new.c (the chart heading)
  EXPECT_NE(r.out.find("\x81\x83\x95\xCF\x8D\x58\x8C\xE3\x81\x84         "
                       "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46new.c\n"),
            std::string::npos);
  // ・‥…‥・ (C) above and below, ： beside the framed column
  std::string rule = "\x81\x45";
  for (int i = 0; i < 14; ++i) rule += "\x81\x64";
  rule += "\x81\x45";
  // Above and below the framed statement, in each of the two halves.
  EXPECT_EQ(Count(r.out, B(34) + rule + "(C)\n"), 4u);
  EXPECT_NE(r.out.find("\x81\x46\x84\xA0y();"), std::string::npos);  // ：│y();
}

TEST_F(CompareViewRun, PrinterAndPagedForms) {
  const std::string old_text = "void f(void)\n{\n\tif (a)\n\t\tx();\n}\n";
  const std::string new_text = "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n";
  // The length is given because the sequence holds zero bytes, at which a plain C string would
  // end: 4 + 4 + 3 = 11.
  const std::string list_setup("\x1C\x53\x00\x04\x1C\x54\x00\x03\x1B\x33\x1E", 11);
  const std::string chart_setup("\x1C\x53\x00\x00\x1C\x54\x00\x01\x1B\x33\x18", 11);
  {
    const ViewRun r = View(old_text, new_text, 0xB1);  // -CJP
    EXPECT_EQ(r.out.compare(0, 11, list_setup), 0);
    // The first half's list ends with the compare program's form feed: no
    // other is added; the charts end with one.
    EXPECT_EQ(Count(r.out, "\f" + chart_setup + "\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84"), 1u);
    // Each half switches to the chart setup after the form feed that ends its list. The list setup
    // follows a form feed only once, since the first one opens the output.
    EXPECT_EQ(Count(r.out, "\n\f" + chart_setup), 2u);
    EXPECT_EQ(Count(r.out, "\n\f" + list_setup), 1u);
    EXPECT_EQ(r.out.back(), '\f');
    // The unpaged report closes its charts with a run of blank lines; here the form feed ends the
    // page instead.
    EXPECT_EQ(r.out.find("\n\n\n\n\n\n"), std::string::npos);
  }
  {
    const ViewRun r = View(old_text, new_text, 0x31);  // -CP
    // Without the Japanese flag the output is paged but carries no setup sequences.
    EXPECT_EQ(r.out.find('\x1C'), std::string::npos);
    // One after each list and one after each half's charts, two halves in all.
    EXPECT_EQ(Count(r.out, "\f"), 4u);
    EXPECT_EQ(r.out.back(), '\f');
  }
}

// More changes than the old table's 127 entries: every one is listed,
// charted and framed, and with paging no chart page runs past its 50 lines.
TEST_F(CompareViewRun, ManyChangesAreAllShown) {
  std::string old_text = "void f(void)\n{\n";
  std::string new_text = old_text;
  // Every fourth statement changed: 150 boxes in one module block.
  for (int i = 0; i < 600; ++i) {
    old_text += "\tv" + std::to_string(i) + " = 1;\n";
    // The remainder 1 picks v1, v5 and so on up to v597, which makes 150 changes with three
    // unchanged statements between neighbours.
    new_text += "\tv" + std::to_string(i) + " = " + (i % 4 == 1 ? "2" : "1") + ";\n";
  }
  old_text += "}\n";
  new_text += "}\n";
  const ViewRun r = View(old_text, new_text, 0x31);
  EXPECT_EQ(r.result, 0);
  const std::string chart = ChartPart(r.out, "< AFTER  >");
  // 150 boxes in each of the two lists. The 300 in the chart check below are another sum: 150
  // frames of the new half, each with a rule above and below.
  EXPECT_EQ(Count(r.out, BoxTop('C')), 300u);
  EXPECT_EQ(Count(chart, B(4) + kRule + "(C)\n"), 300u);
  EXPECT_NE(chart.find("\xB3 v597=2;"), std::string::npos);
  // v598 and v599 come after the last change, so they stay hidden.
  EXPECT_EQ(chart.find("v598"), std::string::npos);
  size_t start = 0;
  // Each piece up to a form feed is a page. `start` moves past the feed, and the next search
  // begins there.
  for (size_t feed = chart.find('\f'); feed != std::string::npos; feed = chart.find('\f', start)) {
    EXPECT_LE(Count(chart.substr(start, feed - start), "\n"), 50u);
    start = feed + 1;
  }
  // Shows that at least one form feed was found; without it the loop would have checked no page
  // and still passed.
  EXPECT_GT(start, 0u);
}

TEST_F(CompareViewRun, AWorkFileLeftBeforeIsReplaced) {
  const std::string old_text = "void f(void)\n{\n\tif (a)\n\t\tx();\n}\n";
  const std::string new_text = "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n";
  const ViewRun clean = View(old_text, new_text);
  std::string junk;
  // 32 bytes a round make 64,000 in all, far more than the new list needs, so a file that was
  // overwritten but not cut short would show junk at its end.
  for (int i = 0; i < 2000; ++i) junk += "MODULE NAME : junk\n00001 | junk\n";
  test::WriteFile(kCompareWorkFile, junk);
  const ViewRun again = View(old_text, new_text);
  EXPECT_EQ(again.out, clean.out);
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(CompareViewRun, ANameThatWouldSplitIsNotHandedOn) {
  Settings s = MakeSettings();
  // The command tail separates the names by blanks, so this one would reach the compare program as
  // two names. The run ends with 123 and no report.
  s.file_name = "a b.c";
  const ViewRun r = View("x;\n", "y;\n", s);
  EXPECT_EQ(r.result, 123);
  EXPECT_NE(r.err.find("ZELCVW403 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=123\n"),
            std::string::npos);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(CompareViewRun, WhatIsShownAroundAChangedStatement) {
  struct Case {
    const char* name;
    std::string old_body;
    std::string new_body;
    // These begin with the box character beside the text, which pins them to the start of a row in
    // a chart box; the hidden texts are bare, so they may not turn up anywhere.
    std::vector<std::string> shown;  // as the rows begin with them
    std::vector<std::string> hidden;
  };
  const Case kCases[] = {
      {"the case label in a switch",
       "\tswitch (k) {\n\tcase 1:\n\t\tone();\n\t\tbreak;\n\tcase "
       "2:\n\t\ttwo();\n\t\tbreak;\n\t}\n",
       "\tswitch (k) {\n\tcase 1:\n\t\tone();\n\t\tbreak;\n\tcase "
       "2:\n\t\tdeux();\n\t\tbreak;\n\t}\n",
       {"\xB3 switch(k)", "\xBF case 2:", "\xB3 deux();"},
       {"case 1:", "one();", "break;"}},
      {"an else's if chain back to the if",
       "\tif (a)\n\t\tp();\n\telse if (b)\n\t\tq();\n\telse\n\t\tr();\n\ts();\n",
       "\tif (a)\n\t\tp();\n\telse if (b)\n\t\tq();\n\telse\n\t\trr();\n\ts();\n",
       {"\xB3 if(a)", "\xB3 else if(b)", "\xB3 rr();"},
       {"p();", "q();", "s();"}},
      {"the enclosing statements up to the header",
       "\tfor (;;) {\n\t\tu();\n\t\twhile (c) {\n\t\t\tif (d)\n\t\t\t\tv();\n\t\t}\n\t}\n",
       "\tfor (;;) {\n\t\tu();\n\t\twhile (c) {\n\t\t\tif (d)\n\t\t\t\tvv();\n\t\t}\n\t}\n",
       {"\xB3 for(;;)", "\xB3 while(c)", "\xB3 if(d)", "\xB3 vv();"},
       {"u();"}},
      {"a do with its closing while",
       "\tdo {\n\t\tg();\n\t} while (x < 1);\n",
       "\tdo {\n\t\tg();\n\t} while (x < 2);\n",
       {"\xB3 do", "\xB3 while(x<2)"},
       {"g();"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const ViewRun r =
        View("void f(void)\n{\n" + c.old_body + "}\n", "void f(void)\n{\n" + c.new_body + "}\n");
    EXPECT_EQ(r.result, 0);
    const std::string chart = ChartPart(r.out, "< AFTER  >");
    for (const std::string& text : c.shown) {
      EXPECT_NE(chart.find(text), std::string::npos) << text << "\n" << chart;
    }
    for (const std::string& text : c.hidden) {
      EXPECT_EQ(chart.find(text), std::string::npos) << text << "\n" << chart;
    }
    // One changed statement gives one frame, so two rules. The statements shown around it for
    // context are drawn without a frame.
    EXPECT_EQ(Count(chart, "(C)\n"), 2u) << chart;
  }
}

TEST_F(CompareViewRun, AChangedHeaderIsFramedAboveAndBelow) {
  const ViewRun r = View("void f(int a)\n{\n\tx();\n}\n", "void f(long a)\n{\n\tx();\n}\n");
  EXPECT_EQ(r.result, 0);
  // 62 bytes, the width of the header box's rule, which is wider than the 32 of a column's.
  const std::string rule = "\xFA" + Dashes(60) + "\xFA";
  const std::string chart = ChartPart(r.out, "< AFTER  >");
  EXPECT_NE(chart.find("MODULE NAME : f\n\n\n" + rule + "(C)\n   / f(long a) \\ "),
            std::string::npos)
      << chart;
  EXPECT_NE(chart.find(Strokes(4) + "\n" + rule + "(C)\n"), std::string::npos) << chart;
  EXPECT_EQ(chart.find("x();"), std::string::npos);
}

// The real-mode build starts the real-mode compare program: a folder that
// holds only the two of them runs; the other build finds no ZELCMP there.
TEST_F(CompareViewRun, TheRealModeBuildStartsZelcmpr) {
  const char* bin = std::getenv("ZEL_BIN_DIR");
  // Must stop the test here, because a path can't be built from a null pointer.
  ASSERT_NE(bin, nullptr);
  fs::create_directory("programs");
  fs::create_directory("nothing");
  // ZELCMP is left out on purpose: ZELCVW has to fail for want of it, though ZELCMPR lies in the
  // same folder.
  for (const char* program : {"ZELCVWR", "ZELCMPR", "ZELCVW"}) {
    fs::copy_file(fs::path(bin) / program, fs::path("programs") / program);
  }
  test::WriteFile("old.c", "void f(void)\n{\n\tx();\n}\n");
  test::WriteFile("new.c", "void f(void)\n{\n\ty();\n}\n");
  auto run = [&](const char* program) {
    // PATH leads to an empty folder for this command alone, so compare programs installed
    // elsewhere aren't picked up. The shell still finds the program to start, because a name with
    // a slash isn't looked up in PATH.
    const std::string cmd =
        std::string("PATH=") + dir_ + "/nothing programs/" + program + " -C old.c new.c >out 2>err";
    const int rc = std::system(cmd.c_str());
    // The exit status can be read only from a program that ended normally; one killed by a signal
    // gives -1, which matches neither expected code.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(run("ZELCVWR"), 0);
  // Read before the next run, which writes over both `out` and `err`. The name without a trailing
  // blank is the chart's module line, so the run got past the list.
  EXPECT_NE(test::ReadFile("out").find("MODULE NAME : f\n"), std::string::npos);
  EXPECT_EQ(run("ZELCVW"), 2);
  EXPECT_NE(test::ReadFile("err").find("ZELCVW403 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=2\n"),
            std::string::npos);
  EXPECT_EQ(test::ReadFile("out"), "");
  EXPECT_FALSE(WorkFileLeft());
}

TEST_F(CompareViewRun, AWorkFileThatCannotBeWritten) {
  test::WriteFile(kCompareWorkFile, "kept\n");
  // Replaces all the permission bits, which leaves the file readable but not writable for an
  // ordinary user; root would still be able to write to it.
  fs::permissions(kCompareWorkFile, fs::perms::owner_read | fs::perms::group_read);
  const ViewRun r = View("x;\n", "y;\n");
  EXPECT_EQ(r.result, 5);
  EXPECT_NE(r.err.find("ZELCVW401 : CANNOT CREATE A WORK FILE !! rc=5\n"), std::string::npos);
  // The work file is tried first, so the compare program isn't started when that fails.
  EXPECT_EQ(r.err.find("EXECUTED"), std::string::npos);
  EXPECT_EQ(r.out, "");
  fs::permissions(kCompareWorkFile, fs::perms::owner_all);
  // The earlier content is neither cut nor deleted when the run gives up.
  EXPECT_EQ(test::ReadFile(kCompareWorkFile), "kept\n");
}

// Standard output on a full device: each list half reports the failed
// copy once and the run goes on.
TEST_F(CompareViewRun, AFailedCopyOfTheListIsReported) {
  // Every write to this Linux device fails as if the disk were full; systems without it skip the
  // test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const char* bin = std::getenv("ZEL_BIN_DIR");
  ASSERT_NE(bin, nullptr);
  test::WriteFile("old.c", "void f(void)\n{\n\tx();\n}\n");
  test::WriteFile("new.c", "void f(void)\n{\n\ty();\n}\n");
  const std::string cmd = std::string(bin) + "/ZELCVW -C old.c new.c >/dev/full 2>err";
  // The exit status is not looked at. The test judges by standard error, which goes to a real file
  // and so still takes the messages.
  std::system(cmd.c_str());
  const std::string err = test::ReadFile("err");
  EXPECT_EQ(Count(err, "ZELCVW406 : stdout WRITE ERROR !!! rc=112\n"), 2u) << err;
  EXPECT_NE(err.find("COMPLETED THE LISTING 2\n"), std::string::npos) << err;
  EXPECT_FALSE(WorkFileLeft());
}

// Lists the compare program would not write: read back from a work file
// made by hand.
TEST_F(CompareViewRun, InvalidListsGiveZelcvw405) {
  test::WriteFile("old.c", "void f(void)\n{\n\tx();\n}\n");
  // A list as the compare program leaves it, with the module name still blank; the view puts f in
  // before the last blank, which gives "MODULE NAME : f ".
  const std::string half1 = "< BEFORE >         FILE NAME : old.c\nMODULE NAME :  \n\n" +
                            BoxTop('C') + Differing(3, B(8) + "x();") + BoxBottom() + "\n\n\n";
  struct Case {
    std::string list;
    bool first_half_printed;
  };
  // The first four fail at the opening heading: the wrong half, a doubled blank, a blank line or a
  // module line in its place. The last two have a good first half, then no second one or a heading
  // with one blank too few.
  const Case kCases[] = {
      {"< AFTER  >         FILE NAME : old.c\n", false},
      {"< BEFORE >         FILE  NAME : old.c\n", false},
      {"   \n" + half1, false},  // the heading is the list's first line
      {"MODULE NAME :  \n" + half1, false},
      {half1, true},  // no second half
      {half1 + "\f< AFTER >         FILE NAME : new.c\n", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.list);
    test::WriteFile(kCompareWorkFile, c.list);
    Settings s = MakeSettings();
    // Calls the second step directly, since CompareView would write over the list made here.
    const ViewRun r = Capture([&] { return ShowCompareList(&s); });
    EXPECT_EQ(r.result, -1);
    EXPECT_NE(r.err.find("ZELCVW405 : INVALID THE COMPARED LIST FILE !!\n"), std::string::npos);
    // The first half is printed before the second heading is read, so a list that proves invalid
    // late returns -1 with part of the report already out.
    EXPECT_EQ(r.out.find("MODULE NAME : f \n") != std::string::npos, c.first_half_printed) << r.out;
    EXPECT_FALSE(WorkFileLeft());
  }
  // A work file that cannot be opened is no list at all.
  Settings s = MakeSettings();
  // The loop's last run deleted the work file, so there is none to open. This gives the failing
  // call's code, 2, and not the -1 of an invalid list.
  const ViewRun r = Capture([&] { return ShowCompareList(&s); });
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(r.err, "ZELCVW404 : COMPARED LIST FILE OPEN ERROR !! rc=2\n");
}

}  // namespace
}  // namespace cvw
