/*
 * Checks argument parsing at two levels. Error cases run the whole program through RunCmp and
 * compare the complete error stream, so the order of echo lines and usage text is covered too.
 * Accepted cases call ParseArguments directly and compare the fields of a fresh Settings record.
 * Both are tables, so a new case is one more row.
 */
#include "cmp/command_line.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"

namespace zelcmp {
namespace {

using testing::RunCmp;

// Stands at the end of the expected error text in the table below, because the echo lines are
// printed first.
const std::string kUsage =
    "ZELCMP001 : ZELCMP Ver3.2 PARAMETER ERROR !!\n"
    "ex1) ZELCMP -L [file name1] {/Pn|> output}\n"
    "ex2) ZELCMP -[C|G|P]{J}{Hn} [file name1] [file name2] {> output}\n"
    "ex3) ZELCMP -[S|Z]{J}{Wn} [file name1] [file name2] {> output}\n"
    "ex4) ZELCMP -N{J}{A|C|T}{S} [path name] {> output}\n";

struct ErrorCase {
  std::vector<std::string> args;
  std::string err;
};

// A parameter error leaves the standard output empty and still ends with exit code 0. Rows with
// fewer than two arguments expect the usage text alone, as parsing returns before the echo lines.
TEST(CommandLine, ParameterErrorsEchoWhatWasUnderstoodThenTheUsage) {
  const ErrorCase kCases[] = {
      {{"-C", "a.c"}, "INPUT PARAMETER -> -C\nFILE NAME 1     -> a.c\n" + kUsage},
      {{"-L", "a.c", "b.c"},
       "INPUT PARAMETER -> -L\nFILE NAME 1     -> a.c\nFILE NAME 2     -> b.c\n" + kUsage},
      {{"-X", "a.c", "b.c"}, kUsage},
      {{"-L"}, kUsage},
      {{"a.c"}, kUsage},
      {{}, kUsage},
      {{"-N", "/P", "x"}, "INPUT PARAMETER -> -N\nFILE NAME 1     -> x\n" + kUsage},
      {{"-CX", "a", "b"},
       "INPUT PARAMETER -> -CX\nFILE NAME 1     -> a\nFILE NAME 2     -> b\n" + kUsage},
      // A second mode argument stops the parsing: the files are never read.
      {{"-C", "-G", "a", "b"}, "INPUT PARAMETER -> -C\n" + kUsage},
      {{"-C", "a", "b", "c"},
       "INPUT PARAMETER -> -C\nFILE NAME 1     -> a\nFILE NAME 2     -> b\n" + kUsage},
      {{"-S", "a"}, "INPUT PARAMETER -> -S\nFILE NAME 1     -> a\n" + kUsage},
      {{"-N", "a", "b"},
       "INPUT PARAMETER -> -N\nFILE NAME 1     -> a\nFILE NAME 2     -> b\n" + kUsage},
      {{"a", "b"}, "FILE NAME 1     -> a\nFILE NAME 2     -> b\n" + kUsage},
      {{"-", "a", "b"}, kUsage},
      // Three digits are read; the fourth folds to P, no option letter.
      {{"-SW1000", "a", "b"},
       "INPUT PARAMETER -> -SW1000\nFILE NAME 1     -> a\nFILE NAME 2     -> b\n" + kUsage},
  };
  for (const auto& c : kCases) {
    testing::RunResult run = RunCmp(c.args);
    EXPECT_EQ(run.err, c.err) << ::testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.code, 0);
  }
}

// The argument has more than a pager number behind its slash, so it is taken as a name. The open
// error proves that parsing accepted it and the program went on to the file.
TEST(CommandLine, SlashArgumentIsAFileNameUnlessItIsThePagerOption) {
  testing::RunResult run = RunCmp({"-L", "/no/such/zelcmp/file"});
  EXPECT_EQ(run.err,
            "INPUT PARAMETER -> -L\nFILE NAME 1     -> /no/such/zelcmp/file\n"
            "ZELCMP201 : FILE 1 OPEN ERROR!!!\n");
  EXPECT_EQ(run.code, 0);
}

// Expected values after parsing; a blank letter, a zero number or a tab width of 8 means the
// default was left in place.
struct SettingsCase {
  std::vector<std::string> args;
  char mode;
  char style;
  char japanese;
  char param;
  uint16_t value;
  uint16_t tab;
  uint32_t start;
  char subdir;
};

TEST(CommandLine, FoldsLettersAndReadsTheirNumbers) {
  const SettingsCase kCases[] = {
      {{"-cj", "a", "b"}, 'C', ' ', 'J', ' ', 0, 8, 0, ' '},
      {{"-T4", "-S", "a", "b"}, 'S', ' ', ' ', ' ', 0, 4, 0, ' '},
      {{"-S", "-T", "a", "b"}, 'S', ' ', ' ', ' ', 0, 8, 0, ' '},
      {{"-S", "-T0", "a", "b"}, 'S', ' ', ' ', ' ', 0, 8, 0, ' '},
      {{"-S", "-t123", "a", "b"}, 'S', ' ', ' ', ' ', 0, 12, 0, ' '},
      {{"-CH200", "a", "b"}, 'C', ' ', ' ', 'H', 200, 8, 0, ' '},
      {{"-SJW100", "a", "b"}, 'S', ' ', 'J', 'W', 100, 8, 0, ' '},
      {{"-L", "a", "/P"}, 'L', 'p', ' ', ' ', 0, 8, 0, ' '},
      {{"-L", "a", "/p250"}, 'L', 'p', ' ', ' ', 0, 8, 250, ' '},
      {{"/P7", "-L", "a"}, 'L', 'p', ' ', ' ', 0, 8, 7, ' '},
      {{"-NCS", "x"}, 'N', ' ', ' ', 'C', 0, 8, 0, 'S'},
      // "4" folds to T, "*" to J, "3" to S.
      {{"-n4*3", "x"}, 'N', ' ', 'J', 'T', 0, 8, 0, 'S'},
      {{"-NAT", "x"}, 'N', ' ', ' ', 'T', 0, 8, 0, ' '},
  };
  for (const auto& c : kCases) {
    // Parsing starts at index 1, so a program name must fill index 0. The other pointers borrow
    // from the strings in the table, which outlive the call.
    std::vector<const char*> argv = {"ZELCMP"};
    for (const auto& arg : c.args) argv.push_back(arg.c_str());
    Settings s;
    Io io;
    // Takes the echo lines, which are not checked here, away from the test's own output.
    io.err = std::tmpfile();
    EXPECT_EQ(ParseArguments(static_cast<int>(argv.size()), argv.data(), &s, io), ParseResult::kOk)
        << ::testing::PrintToString(c.args);
    std::fclose(io.err);
    EXPECT_EQ(s.CmpMode, c.mode);
    EXPECT_EQ(s.OutputStyle, c.style);
    EXPECT_EQ(s.JapaneseLetter, c.japanese);
    EXPECT_EQ(s.ParamLetter, c.param);
    EXPECT_EQ(s.ParamValue, c.value);
    EXPECT_EQ(s.TabWidth, c.tab);
    EXPECT_EQ(s.StartLine, c.start);
    EXPECT_EQ(s.SubdirLetter, c.subdir);
  }
}

// Covers each of the three separators and a name that has none; in the first row both ":" and "\"
// reset the name.
TEST(CommandLine, BaseNameIsTheLastComponent) {
  EXPECT_EQ(SetBaseName("C:\\SRC\\MAIN.C"), "MAIN.C");
  EXPECT_EQ(SetBaseName("src/lib/util.c"), "util.c");
  EXPECT_EQ(SetBaseName("A:B.C"), "B.C");
  EXPECT_EQ(SetBaseName("plain.c"), "plain.c");
}

}  // namespace
}  // namespace zelcmp
