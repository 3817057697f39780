/*
 * Checks the line counts at two levels. CountSteps is called directly on short texts, one for each
 * rule; the other tests run mode N and compare its output with tables built from the same column
 * formats. StepTreeTest writes one small tree and `Expected` gives its tables with or without the
 * subfolder, so several tests share that text. The last two tests start the built programs through
 * the shell and read their output from files; they are skipped when the program is absent.
 */
#include "cmp/step_count.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cmp/test_support.h"
#include "platform/modules.h"
#include "platform/paths.h"
#include "platform/test_support.h"

namespace zelcmp {
namespace {

using testing::RunCmp;
using testing::TempDir;

struct StepCase {
  const char* name;
  FileClass file_class;
  std::string text;
  uint32_t command, comment, blank;
};

TEST(StepCount, ClassifiesLinesByTheRulesOfEachClass) {
  // In the case with code after the closing delimiter, the COMMENT line is a command, " y" is a
  // comment, and " *z" closes the block but is a command because of z. The empty last record is
  // the blank, which gives 2, 1, 1.
  const StepCase kCases[] = {
      {"C statement with block comment", FileClass::kC, "int a; /* c */\n", 1, 0, 1},
      {"C block comment alone", FileClass::kC, "/* only */\n", 0, 1, 1},
      {"C comment over lines, blank inside, end alone", FileClass::kC, "/*\n  \t\n*/\n", 0, 2, 2},
      {"C comment ends and code follows", FileClass::kC, "/* a */ b;\n", 1, 0, 1},
      {"C line comment alone and after code", FileClass::kC, "  // x\na; // y\n", 1, 1, 1},
      {"C no final line end", FileClass::kC, "a;\n\n/* x */", 1, 1, 1},
      {"assembler semicolon comments", FileClass::kAssembler, "; c\n\tmov ax,1 ; c\n", 1, 1, 1},
      {"assembler COMMENT block", FileClass::kAssembler, "COMMENT *\n text\n * \nmov\n", 2, 2, 1},
      {"assembler closing delimiter with code after it", FileClass::kAssembler,
       "COMMENT * x\n y\n *z\n", 2, 1, 1},
      {"assembler COMMENT without delimiter runs to the end", FileClass::kAssembler,
       "COMMENT\nfoo\n\nbar\n", 1, 2, 2},
      {"assembler longer word, any case", FileClass::kAssembler, "comments *\nx\n*\nnop\n", 2, 2,
       1},
      {"assembler only the first word counts", FileClass::kAssembler, "db COMMENT *\nx\n", 2, 0, 1},
      {"text with final line end", FileClass::kText, "abc\n\n  \n", 1, 0, 3},
      {"text without final line end", FileClass::kText, "abc\n\n  ", 1, 0, 2},
  };
  TempDir dir;
  for (const auto& c : kCases) {
    CompareData data;
    // Range 0 takes the whole file; CountSteps reads only that range's list.
    data.ranges.newStart[0] = 1;
    data.ranges.newEnd[0] = kWholeFile;
    Io io;
    ASSERT_EQ(LoadFile(dir.Write("f", c.text).c_str(), 1, &data, io, StackLine::kQuiet), 0);
    StepCounts counts;
    // The stream can be null, as nothing is printed when the counts are asked for.
    CountSteps(data, c.file_class, &counts, Settings(), nullptr);
    EXPECT_EQ(counts.values[0], c.command) << c.name;
    EXPECT_EQ(counts.values[1], c.comment) << c.name;
    EXPECT_EQ(counts.values[2], c.blank) << c.name;
    EXPECT_EQ(counts.values[3], c.command + c.comment + c.blank) << c.name;
  }
}

// The step table's lines, built from their formats.
const std::string kCodeRule(54, '-');
// Has the code table's width only: an 18-column label and four cells of 9 make 54 dashes. The text
// table's 45 are written out in the test that needs them.
std::string Rule(char left, char right) { return std::string(1, left) + kCodeRule + right + "\n"; }
std::string Header() {
  return Rule('\xDA', '\xBF') + "| # |FILE NAME     |COMMAND |COMMENT |SPACE   |TOTAL   |\n" +
         Rule('\xC3', '\xB4');
}
std::string Values(const uint32_t v[4]) {
  char text[64];
  std::snprintf(text, sizeof text, "|%7u |%7u |%7u |%7u |\n", v[0], v[1], v[2], v[3]);
  return text;
}
// Names must have at most 12 characters: the resize would cut a longer one, whereas the program
// prints it whole.
std::string FileRow(int n, const std::string& name, const uint32_t v[4]) {
  char text[64];
  std::string padded = name;
  padded.resize(12, ' ');
  std::snprintf(text, sizeof text, "|%03d| %s ", n, padded.c_str());
  return text + Values(v);
}
// Brings its own rule above the row, as the program does; `label` must have 18 columns.
std::string Total(const std::string& label, const uint32_t v[4]) {
  return Rule('\xC3', '\xB4') + "|" + label + Values(v);
}
std::string Closing() { return Rule('\xC0', '\xD9'); }

// The full path as the scan gives it: "C:", separators as "\", upper case.
std::string ScanPath(const std::filesystem::path& path) {
  std::string text = "C:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

class StepTreeTest : public ::testing::Test {
 protected:
  // With -NC each file is counted as C whatever its extension, so notes.txt gives one command
  // line. The file in the subfolder is two line ends, which make three blank records.
  void SetUp() override {
    dir_.Write("a.c", "int a;\n/* c */\n");
    dir_.Write("b.c", "x;\n");
    dir_.Write("notes.txt", "text\n");
    dir_.Write("sub/c.c", "\n\n");
  }
  // The tables of -NC over the folder, with or without its subfolder.
  std::string Expected(bool with_sub) const {
    const uint32_t a[4] = {1, 1, 1, 3}, b[4] = {1, 0, 1, 2}, notes[4] = {1, 0, 1, 2};
    const uint32_t c[4] = {0, 0, 3, 3};
    std::string out = ScanPath(dir_.path()) + "\n" + Header() + FileRow(1, "a.c", a) +
                      FileRow(2, "b.c", b) + FileRow(3, "notes.txt", notes);
    if (!with_sub) {
      const uint32_t plain[4] = {3, 1, 3, 7};
      return out + Total("TOTAL OF FILES    ", plain) + Closing();
    }
    // The subfolder adds three blank lines to the grand total: blank 3 + 3 = 6 and total 7 + 3 =
    // 10. Its name keeps its lower case in the path line, unlike the folder given on the command
    // line.
    const uint32_t plain[4] = {3, 1, 3, 7}, grand[4] = {3, 1, 6, 10};
    return out + Total("TOTAL OF FILES    ", plain) + Closing() + ScanPath(dir_.path()) +
           "\\sub\n" + Header() + FileRow(1, "c.c", c) + Total("TOTAL OF FILES    ", c) +
           Closing() + "\n\n" + Rule('\xDA', '\xBF') +
           "| ---------------- |COMMAND |COMMENT |SPACE   |TOTAL   |\n" +
           Total("TOTAL OF ALL FILES", grand) + Closing();
  }
  TempDir dir_;
};

TEST_F(StepTreeTest, OneTablePerDirectoryAndAGrandTotal) {
  testing::RunResult run = RunCmp({"-NCS", dir_.path().string()});
  EXPECT_EQ(run.out, Expected(true));
  // The exact match also shows that loading the files writes no messages here.
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -NCS\nFILE NAME 1     -> " + dir_.path().string() + "\n");
  // Without S the subdirectory is not walked and there is no grand table.
  EXPECT_EQ(RunCmp({"-NC", dir_.path().string()}).out, Expected(false));
}

TEST_F(StepTreeTest, WildcardJapaneseAndNothingFound) {
  // The pattern finds notes.txt in spite of its capitals, and the row has the name as it was
  // written.
  testing::RunResult run = RunCmp({"-NJT", (dir_.path() / "*.TXT").string()});
  // "| # |  ファイル名  |" with the text columns "| 文字行 |　空行　|　合計　|"
  EXPECT_EQ(run.out,
            ScanPath(dir_.path()) + "\n\xA5" + std::string(45, '-') +
                "\xA5\n| # |  \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC  "
                "| \x95\xB6\x8E\x9A\x8D\x73 "
                "|\x81\x40\x8B\xF3\x8D\x73\x81\x40|\x81\x40\x8D\x87\x8C\x76\x81\x40|\n\xA5" +
                std::string(45, '-') +
                "\xA5\n|001| notes.txt    |      1 |      1 |      2 |\n\xA5" +
                std::string(45, '-') +
                "\xA5\n|     \x8D\x87    \x8C\x76     |      1 |      1 |      2 |\n\xA5" +
                std::string(45, '-') + "\xA5\n");
  // The scan itself reports the missing path (on the process's standard
  // error); the step count prints nothing.
  run = RunCmp({"-NC", (dir_.path() / "none").string()});
  EXPECT_EQ(run.out, "");
}

TEST_F(StepTreeTest, FolderThatCannotBeReadIsNamedByTheScan) {
  dir_.Write("noread/x.c", "int x;\n");
  // The child runs without rights, so the tree above the closed folder has to be open to it.
  OpenToEveryone(dir_.path().string());
  const std::string noread = (dir_.path() / "noread").string();
  chmod(noread.c_str(), 0);
  // Loaded before the rights go, so that the child need not reach the module.
  ModuleHandle module = nullptr;
  ASSERT_EQ(DosLoadModule("ZELDIR", &module), 0);
  const std::string top = dir_.path().string();
  RightlessRun child = RunWithoutRights([&] {
    // If the folder can still be read, the case cannot be tested; this word tells the parent to
    // skip it.
    if (access(noread.c_str(), R_OK) == 0) return std::string("rights");
    ::testing::internal::CaptureStderr();
    testing::RunResult run = RunCmp({"-NCS", top});
    // The scan writes to the process's own error stream, not to the one that RunCmp returns, so it
    // is captured apart. Byte 1 divides the two texts.
    return ::testing::internal::GetCapturedStderr() + "\x01" + run.out;
  });
  DosFreeModule(module);
  // Given back before the skips below, so that the temporary folder can be removed.
  chmod(noread.c_str(), 0755);
  if (!child.ran) GTEST_SKIP() << child.why;
  if (child.text == "rights") GTEST_SKIP() << "the user without rights still reads the folder";
  // The scan names the folder once; the tables of the rest are as before.
  EXPECT_EQ(child.text, "ZELDIRD01 : FILE NOT FOUND !!! rc=5\n path:" + ScanPath(dir_.path()) +
                            "\\noread\n\x01" + Expected(true));
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary, so that line ends and bytes above 0x7F are compared as written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The built programs: ZEL_BIN_DIR under CTest, else beside this test.
std::string BinDir() {
  const char* dir = std::getenv("ZEL_BIN_DIR");
  return dir != nullptr ? dir : ProgramFolder();
}

TEST_F(StepTreeTest, RealModeBuildLinksTheScan) {
  std::filesystem::path program = std::filesystem::path(BinDir()) / "ZELCMPR";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "no " << program;
  // The output files lie outside the scanned folder; inside it, the walk could count them too.
  TempDir outside;
  std::string command = program.string() + " -NCS " + dir_.path().string() + " > " +
                        (outside.path() / "out").string() + " 2> " +
                        (outside.path() / "err").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(outside.path() / "out"), Expected(true));
}

TEST(StepTreeFallback, WithoutTheLibraryCountsThePathAsOneFile) {
  std::filesystem::path program = std::filesystem::path(BinDir()) / "ZELCMP";
  if (!std::filesystem::exists(program)) GTEST_SKIP() << "no " << program;
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "alone");
  std::filesystem::path copy = dir.path() / "alone" / "ZELCMP";
  // The copy stands in a folder of its own with no library beside it, so binding the scan fails.
  std::filesystem::copy_file(program, copy);
  std::string source = dir.Write("src/main.c", "int main(void)\n{\n  return 0; /* done */\n}\n");
  std::string command = copy.string() + " -NC " + source + " > " + (dir.path() / "out").string() +
                        " 2> " + (dir.path() / "err").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Four command lines, as the comment on the return line follows code, and the empty last record.
  const uint32_t counts[4] = {4, 0, 1, 5};
  // One row numbered 0, without a path line above or a total below.
  EXPECT_EQ(ReadFile(dir.path() / "out"), Header() + FileRow(0, "main.c", counts) + Closing());
  EXPECT_EQ(ReadFile(dir.path() / "err"), "INPUT PARAMETER -> -NC\nFILE NAME 1     -> " + source +
                                              "\nZELCMP308 : ZELDIR.DLL LOAD ERROR\n");
}

}  // namespace
}  // namespace zelcmp
