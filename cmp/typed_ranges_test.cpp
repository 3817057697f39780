/*
 * Checks mode P from the typed text to the printed pages. Most cases run the whole program through
 * RunCmp and compare its report and prompts with text built here by Line. Where the range table
 * itself matters, ReadRanges is called directly on a CompareData, because the report shows only
 * the first pair.
 */
#include "cmp/typed_ranges.h"

#include <gtest/gtest.h>

#include "cmp/test_support.h"

namespace zelcmp {
namespace {

using testing::NumberLines;
using testing::RunCmp;
using testing::TempDir;

// The prompts go to the error stream, so they are looked for in `run.err` and do not mix with the
// report.
const std::string kOldPrompt = "RANGE OF OLD SRC & MODULE NAME -> ";
const std::string kNewPrompt = "RANGE OF NEW SRC               -> ";

std::string Line(int n, const char* prefix, const std::string& text) {
  char number[16];
  std::snprintf(number, sizeof number, "%05d", n);
  return std::string(number) + prefix + text + "\n";
}

TEST(TypedRanges, ComparesTheTypedRangesAsOneBlock) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(100));
  std::string b = dir.Write("b", NumberLines(100));
  testing::RunResult run = RunCmp({"-P", a, b}, "1:50 MAIN\n1:60\n");
  std::string old_half = "< BEFORE >         FILE NAME : a\nMODULE NAME : MAIN\n\n";
  for (int n = 1; n <= 50; ++n) old_half += Line(n, "   ", std::to_string(n));
  std::string new_half = "< AFTER  >         FILE NAME : b\nMODULE NAME : MAIN\n\n";
  for (int n = 1; n <= 50; ++n) new_half += Line(n, "   ", std::to_string(n));
  new_half += "      \xDA" + std::string(98, '-') + "\xBF(A)\n";
  for (int n = 51; n <= 60; ++n) {
    std::string text = std::to_string(n);
    text.resize(96, ' ');
    new_half += Line(n, " | ", text + " |");
  }
  new_half += "      \xC0" + std::string(98, '-') + "\xD9\n";
  EXPECT_EQ(run.out, old_half + "\n\n\n\f" + new_half + "\n\n\n");
  // After a complete pair the reader asks for another. Here the input has ended, so the second old
  // prompt is followed by just a newline.
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -P\nFILE NAME 1     -> " + a + "\nFILE NAME 2     -> " +
                         b + "\n" + kOldPrompt + kNewPrompt + "\n" + kOldPrompt +
                         "\nENDED DATA STACK 1\nENDED DATA STACK 2\nENDED DATA COMPARE\n"
                         "ENDED DATA LISTING\n");
}

TEST(TypedRanges, BlockIsNumberedFromTheTypedStart) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(30));
  std::string b =
      dir.Write("b", std::string("pad\n") + "pad\npad\npad\npad\npad\npad\npad\npad\npad\n" +
                         NumberLines(30));
  // Typed end first, the old range is turned round. Mode P takes page
  // lengths from 21 on.
  testing::RunResult run = RunCmp({"-PH21", a, b}, "12:10 F\n20:22");
  // 1 + 2 + 3 + 3 = 9 lines in the old half: 12 empty lines fill the page.
  EXPECT_EQ(run.out,
            "< BEFORE >         FILE NAME : a\nMODULE NAME : F\n\n" + Line(10, "   ", "10") +
                Line(11, "   ", "11") + Line(12, "   ", "12") + "\n\n\n" + std::string(12, '\n') +
                "< AFTER  >         FILE NAME : b\nMODULE NAME : F\n\n" + Line(20, "   ", "10") +
                Line(21, "   ", "11") + Line(22, "   ", "12") + "\n\n\n");
}

TEST(TypedRanges, NoUsableRangeEndsTheRun) {
  TempDir dir;
  std::string a = dir.Write("a", NumberLines(5));
  // Each input stops the first pair at another point: no input, no number, an old start of 0, no
  // new range, and a new start of -4. None is counted, so ReadRanges returns 0 and nothing is
  // compared.
  const char* kInputs[] = {"", "x", "0:3 M\n1:2\n", "1:3 M\n", "1:3 M\n-4:0\n"};
  for (const char* input : kInputs) {
    testing::RunResult run = RunCmp({"-P", a, a}, input);
    EXPECT_EQ(run.out, "") << input;
    EXPECT_NE(run.err.find("ZELCMP005 : LINE RANGE ERROR!!\n"), std::string::npos) << input;
    EXPECT_EQ(run.err.find("ENDED DATA STACK"), std::string::npos) << input;
  }
}

TEST(TypedRanges, LaterPairsAreReadAsTyped) {
  // A zero in a later pair does not end the reading: the third pair is still
  // asked for, and the first pair alone is compared.
  TempDir dir;
  std::string a = dir.Write("a", "a\nb\nc\nd\ne\nf\n");
  std::string b = dir.Write("b", "a\nb\nc\nd\ne\nf\n");
  testing::RunResult run = RunCmp({"-P", a, b}, "1:3 M\n1:4\n0:0 X\n0:0\n");
  EXPECT_EQ(run.err, "INPUT PARAMETER -> -P\nFILE NAME 1     -> " + a + "\nFILE NAME 2     -> " +
                         b + "\n" + kOldPrompt + kNewPrompt + "\n" + kOldPrompt + kNewPrompt +
                         "\n" + kOldPrompt +
                         "\nENDED DATA STACK 1\nENDED DATA STACK 2\nENDED DATA COMPARE\n"
                         "ENDED DATA LISTING\n");

  CompareData data;
  Io io;
  // The second pair keeps its zeros and its 5:2 order. The third has an old range but no new one,
  // so it is not counted and the result is 2.
  io.in = testing::StreamOf("1:3 M\n1:4\n0:0 X\n5:2\n7:9\n");
  io.err = std::tmpfile();
  EXPECT_EQ(ReadRanges(&data, io), 2);
  EXPECT_EQ(data.ModuleNames[1], "X");
  EXPECT_EQ(data.ranges.oldStart[1], 0u);
  EXPECT_EQ(data.ranges.newStart[1], 5u);
  EXPECT_EQ(data.ranges.newEnd[1], 2u);
  std::fclose(io.in);
  std::fclose(io.err);
}

TEST(TypedRanges, ReadsUpToTenPairsAndLongNamesWhole) {
  CompareData data;
  Io io;
  std::string input;
  // Twelve pairs are offered, two more than the limit, so the reading must stop by count and not
  // at the end of the input.
  for (int i = 1; i <= 12; ++i)
    input += std::to_string(i) + ":" + std::to_string(i + 1) + " N" + std::to_string(i) + "\n1:2\n";
  // Searching with the newline finds the first name and not N10, N11 or N12. Replacing two
  // characters leaves that newline in place to end the long name.
  input.replace(input.find("N1\n"), 2, std::string(40, 'L'));
  io.in = testing::StreamOf(input);
  io.err = std::tmpfile();
  EXPECT_EQ(ReadRanges(&data, io), 10);
  EXPECT_EQ(data.ModuleNames[0], std::string(40, 'L'));
  // Index 9 is the tenth pair, typed as 10:11 N10 and 1:2.
  EXPECT_EQ(data.ModuleNames[9], "N10");
  EXPECT_EQ(data.ranges.oldStart[9], 10u);
  EXPECT_EQ(data.ranges.oldEnd[9], 11u);
  EXPECT_EQ(data.ranges.newEnd[9], 2u);
  std::fclose(io.in);
  std::fclose(io.err);
}

}  // namespace
}  // namespace zelcmp
