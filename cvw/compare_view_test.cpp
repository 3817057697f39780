#include "cvw/compare_view.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cvw/test_support.h"

namespace cvw {
namespace {

namespace fs = std::filesystem;

std::string B(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string Strokes(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }
std::string Dashes(int n) { return std::string(static_cast<size_t>(n), '-'); }

// Lines of the compare list as the compare program prints them.
std::string Numbered(int n, const std::string& text) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  return std::string(number) + "   " + text + "\n";
}
std::string Differing(int n, std::string text) {
  char number[8];
  std::snprintf(number, sizeof number, "%05d", n);
  text.resize(96, ' ');
  return std::string(number) + " | " + text + " |\n";
}
std::string BoxTop(char marker) {
  return B(6) + "\xDA" + Dashes(98) + "\xBF(" + marker + ")\n";
}
std::string BoxBottom() { return B(6) + "\xC0" + Dashes(98) + "\xD9\n"; }

// The frame rule of one column, and a run of framed columns joined.
const std::string kRule = "\xFA" + Dashes(29) + "\xFA ";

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
    dir_ = test::TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
  }
  Settings MakeSettings(uint8_t flags = 1) {
    Settings s = test::MakeSettings('C', flags);
    s.file_name = "old.c";
    s.file_name2 = "new.c";
    s.has_file_name2 = true;
    return s;
  }
  ViewRun View(const std::string& old_text, const std::string& new_text, Settings s) {
    test::WriteFile("old.c", old_text);
    test::WriteFile("new.c", new_text);
    return Capture([&] { return CompareView(&s); });
  }
  ViewRun View(const std::string& old_text, const std::string& new_text, uint8_t flags = 1) {
    return View(old_text, new_text, MakeSettings(flags));
  }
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
  bool WorkFileLeft() const { return fs::exists(kCompareWorkFile); }

  std::string dir_;
  fs::path home_;
};

TEST(CompareCommand, ModeTabOptionAndProgram) {
  struct Case {
    uint8_t flags;
    uint16_t tab;
    uint8_t machine_mode;
    const char* program;
    const char* tail;
  };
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
  EXPECT_EQ(r.err.find("C SOURCE FILE NAME"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("** THE ZELCMP or ZELCMPR IS EXECUTED **\n"), std::string::npos);
  EXPECT_NE(r.err.find("** THE ZELCMP or ZELCMPR ENDED **\n"), std::string::npos);
  EXPECT_FALSE(WorkFileLeft());
}

// The whole report of a change inside an if body, worked out from the list
// format and the chart symbols: each half's list with the function named,
// then its chart with the if drawn around the framed, marked statement.
TEST_F(CompareViewRun, ChangeInsideAnIfBody) {
  const ViewRun r = View("void f(void)\n{\n\tif (a)\n\t\tx();\n}\n",
                     "void f(void)\n{\n\tif (a)\n\t\ty();\n}\n");
  EXPECT_EQ(r.result, 0);
  auto list = [](const char* heading, const char* name, const char* statement) {
    return std::string(heading) + "         FILE NAME : " + name + "\n" + "MODULE NAME : f \n" +
           "\n" + Numbered(1, "void f(void)") + Numbered(2, "{") + Numbered(3, B(8) + "if (a)") +
           BoxTop('C') + Differing(4, B(16) + statement + " ") + BoxBottom() + Numbered(5, "}") +
           Numbered(6, "") + "\n\n\n";
  };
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
           frame +
           B(6) + "\xC2\xC4\xC4\xC4\xC4\xC4" "0003" + Strokes(18) + "| " +
           "\xC2\xC4\xC4\xC4\xC4\xC4" "0004" + Strokes(17) + "\xBF| \n" +
           B(6) + "\xB3" + B(23) + "/   | " + "\xB3 " + statement + B(21) + "\xB3| \n" +
           B(6) + "\xB3 if(a)" + B(16) + "\xB3    | " + "\xC0\xC4\xC4\xC4" + Strokes(23) +
           "\xD9| \n" +
           B(6) + "\xB3" + B(23) + "\\   | " + B(28) + "| \n" +
           B(6) + "\xC0" + Strokes(25) + "  | " + B(28) + "| \n" +
           frame +
           // the end box
           B(7) + "\xC4\xC4\xC1\xC4\xC4\xC4\n" + B(6) + " / end \\ \n" + B(6) + " \\     / \n" +
           "\n\n" + "\n\n\n\n\n";
  };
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
  ASSERT_GE(r.err.size(), err_tail.size());
  EXPECT_EQ(r.err.substr(r.err.size() - err_tail.size()), err_tail) << r.err;
  EXPECT_FALSE(WorkFileLeft());
}

}  // namespace
}  // namespace cvw
