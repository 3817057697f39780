/*
 * Checks the parser through whole command lines, then the usage text, the echo and the base name.
 * Most tests split a line into words, parse it into fresh Settings and look at both the result and
 * the fields left behind. Failing lines are checked in the same way, which pins down how far the
 * parser gets before it gives up.
 */
#include "cvw/options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace cvw {
namespace {

// Splits at white space, so an empty argument cannot be made here. The program name is not part of
// the line.
std::vector<std::string> Split(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

struct ParseCase {
  const char* line;
  int result;
  char mode;
  uint8_t flags;
};

TEST(Options, CommandLinesAreCheckedAsDescribed) {
  // In the flags J is 0x80, a -D 0x40, P 0x30 and B 0x10, and the digit stands in the lowest bits,
  // starting at 1. So -PJP1 gives 0x80 + 0x30 + 1 = 0xB1, and -LJ0 leaves only 0x80.
  const ParseCase kCases[] = {
      {"-L", -1, ' ', 0},   // mode without a file
      {"A.C", -1, ' ', 0},  // file without a mode
      {"A.C B.C", -1, ' ', 0},
      {"-LJ0 A.C", 0, 'L', 0x80},
      {"-l a.c", 0, 'L', 1},
      {"-LP A.C", -1, 'L', 0x31},
      {"-LB A.C", -1, 'L', 0x11},
      {"-M2 A.C", -1, 'M', 2},
      {"-MJ A.C", 0, 'M', 0x81},
      {"-S3 -P A.C", -1, 'S', 3},  // a second mode option
      {"-SJP3 A.C", 0, 'S', 0xB3},
      {"-SB0 A.C", 0, 'S', 0x10},
      {"-PJP1 A.C", 0, 'P', 0xB1},
      {"-P2 A.C", 0, 'P', 2},
      {"-C A.C", -1, 'C', 1},  // compare needs two files
      {"-CJ A.C B.C", 0, 'C', 0x81},
      {"-CP A.C B.C", 0, 'C', 0x31},
      {"-C2 A.C B.C", -1, 'C', 2},
      {"-L A.C B.C", -1, 'L', 1},
      {"-C A.C B.C C.C", -1, 'C', 1},  // a third file
      {"-J A.C", -1, ' ', 0},          // J alone is no option
      {"-L -J A.C", -1, 'L', 1},
      {"-DX -L A.C", 0, 'L', 1},  // the mode option resets the switch
      {"-L -DX A.C", 0, 'L', 0x41},
      {"-DAB -TH A.C", 0, ' ', 0x40},  // no mode: nothing runs
      {"-H -L A.C", 0, 'L', 1},
      {"-LQQQQQJ A.C", 0, 'L', 1},  // modifiers beyond the fifth are not read
      {"-LXJ A.C", 0, 'L', 0x81},
      {"- A.C", -1, ' ', 0},
  };
  for (const ParseCase& c : kCases) {
    // Fresh for each case: the parser takes a mode option only while run_mode is still blank, and
    // it adds to the names and flags already there.
    Settings s;
    EXPECT_EQ(ParseCommandLine(Split(c.line), &s), c.result) << c.line;
    EXPECT_EQ(s.run_mode, c.mode) << c.line;
    EXPECT_EQ(s.option_flags, c.flags) << c.line;
  }
}

TEST(Options, DefineNamesAreCutAndShortOnesNotKept) {
  Settings s;
  ASSERT_EQ(ParseCommandLine(Split("-L -DA -DABCDEFGHIJKLMNO -DDEBUG A.C"), &s), 0);
  // A is too short to keep, and the long name is cut to 11 characters. In -DDEBUG only the first D
  // is the option.
  EXPECT_EQ(s.defines, (std::vector<std::string>{"ABCDEFGHIJK", "DEBUG"}));
  EXPECT_TRUE(s.Defines());
}

TEST(Options, DefinesBeyondTheSixtyFourthAreIgnored) {
  std::vector<std::string> args = {"-L"};
  for (int i = 0; i < 70; ++i) args.push_back("-DN" + std::to_string(i));
  args.push_back("A.C");
  Settings s;
  // The six names past the limit are dropped without an error.
  ASSERT_EQ(ParseCommandLine(args, &s), 0);
  ASSERT_EQ(s.defines.size(), 64u);
  EXPECT_EQ(s.defines.back(), "N63");
}

TEST(Options, TabWidthReadsAtMostTwoDigits) {
  // Reading stops at the first character that is no digit, so -T4X gives 4 and -TX4 falls back to
  // 8. The third digit of -T123 is ignored, not refused.
  const std::pair<const char*, int> kCases[] = {
      {"-T", 8}, {"-T0", 8}, {"-T00", 8}, {"-T123", 12}, {"-T4X", 4}, {"-t3", 3}, {"-TX4", 8},
  };
  for (const auto& [option, width] : kCases) {
    Settings s;
    ASSERT_EQ(ParseCommandLine({"-L", option, "A.C"}, &s), 0) << option;
    EXPECT_EQ(s.tab_width, width) << option;
  }
}

TEST(Options, HighDensityAndFileNames) {
  Settings s;
  // Options may stand between the two file names; the first plain word is still the first file.
  ASSERT_EQ(ParseCommandLine(Split("-C A.C -H B.C"), &s), 0);
  EXPECT_TRUE(s.high_density);
  EXPECT_EQ(s.file_name, "A.C");
  EXPECT_EQ(s.file_name2, "B.C");
  EXPECT_EQ(s.mode_argument, "-C");
}

TEST(Options, UsageAndEchoGoToStandardError) {
  testing::internal::CaptureStderr();
  WriteUsage();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ZELCVW001 : ZELCVW Ver3.1 PARAMETER ERROR !!!\n"
            "ex1) ZELCVW -[L|M]{J} {-D{name} ...} [file name] {> output}\n"
            "ex2) ZELCVW -S{J}{P|B}{0|1|2|3} {-D{name} ...} [file name] {> output}\n"
            "ex3) ZELCVW -P{J}{P|B}{0|2} {-D{name} ...} [file name] {> output}\n"
            "ex4) ZELCVW -C{P|B} {-D{name} ...} [file name] {> output}\n");

  Settings s;
  // The echo has a fixed order, with the files before the names, although the names come first on
  // this line.
  ASSERT_EQ(ParseCommandLine(Split("-CJ -DONE -DTWO OLD.C NEW.C"), &s), 0);
  testing::internal::CaptureStderr();
  EchoParameters(s);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "INPUT PARAMETER -> -CJ\n"
            "FILE NAME       -> OLD.C\n"
            "FILE NAME 2     -> NEW.C\n"
            "OPTIONS         -> -DONE\n"
            "OPTIONS         -> -DTWO\n");
}

TEST(Options, BaseNameIsTheLastComponentCutToTwelve) {
  // The cut is made after the directory is taken off, so a long directory costs the name nothing,
  // while a long name can lose its extension.
  const std::pair<const char*, const char*> kCases[] = {
      {"A:\\SRC\\MAIN.C", "MAIN.C"},
      {"src/main.c", "main.c"},
      {"C:MAIN.C", "MAIN.C"},
      {"A_VERY_LONG_DIRECTORY_NAME\\X.C", "X.C"},
      {"ABCDEFGHIJKLMNOP.C", "ABCDEFGHIJKL"},
      {"MAIN.C", "MAIN.C"},
  };
  for (const auto& [path, base] : kCases) EXPECT_EQ(BaseNameOf(path), base) << path;
}

}  // namespace
}  // namespace cvw
