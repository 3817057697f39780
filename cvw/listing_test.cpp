/*
 * Checks what ListSource prints, byte for byte, and the digit counting of LineNumberText. The
 * listing tests hand a small source to List, which loads it into a LineStore, captures both output
 * streams around ListSource and returns the stdout part. They compare the whole result or a line
 * that LineOf picks out by its number. In the expected lines the source text begins at byte 28, so
 * the strokes and blanks after the number are sized to fill up to there.
 */
#include "cvw/listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "cvw/scanner.h"
#include "cvw/test_support.h"

namespace cvw {
namespace {

const std::string kRuler =
    "no.  0-1-2-3-4-5-6-7-8-9-+  ----+----1----+----2----+----3----+----4----+----5"
    "----+----6----+----7----+----8\n";
const std::string kHeading = "FILE LIST(VIEW) -  SOURCE FILE NAME : T.C\n";
// " ソース ファイル名："
const std::string kHeadingJ =
    "FILE LIST(VIEW) -  \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46"
    "T.C\n";

// The default flags give the single-byte marks, 0x81 the double-byte ones with the Japanese
// heading. The completion line on stderr is checked here, so each test that lists a source covers
// it too.
std::string List(const std::string& source, uint8_t flags = 1, uint16_t tab = 8) {
  Settings s = test::MakeSettings('L', flags);
  s.tab_width = tab;
  s.mark_calls = false;  // as the run of mode L scans
  LineStore store;
  LoadSourceText(source, &s, &store);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ListSource(store, s);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "COMPLETED THE LISTING\n");
  return testing::internal::GetCapturedStdout();
}

// The output line of source line `number`.
std::string LineOf(const std::string& listing, const std::string& number) {
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    // The blank after the number keeps "1000" from matching the line of 10000.
    if (line.compare(0, number.size(), number) == 0 && line.size() > number.size() &&
        line[number.size()] == ' ')
      return line;
  }
  // No expected line reads like this, so an absent line shows up as a mismatch.
  return "<missing>";
}

std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Four line ends give five records: the empty one after the last line end is listed as 0005. The
// tab becomes eight blanks after the 28 bytes of number and marks.
TEST(Listing, BracketsArrowsAndTheEmptyLastRecord) {
  const std::string h = "\xC4";  // horizontal
  std::string expected = kHeading + kRuler + "0001" + Blanks(24) + "int f()\n" + "0002 \xDA" +
                         std::string(19, '\xC4') + "   {\n" + "0003 <\xC4" + Blanks(21) +
                         "        return 0;\n" + "0004 \xC0" + std::string(19, '\xC4') + "   }\n" +
                         "0005" + Blanks(24) + "\n";
  EXPECT_EQ(List("int f()\n{\n\treturn 0;\n}\n"), expected);
}

// Strokes are counted in bytes: a two-byte corner, nine two-byte strokes and three blanks make 23,
// as do 1 + 19 + 3 in the single-byte set.
TEST(Listing, BranchAndBreakMarksInBothSets) {
  const char* source = "switch (a) {\ncase 1:\nbreak;\n}\n#define A 1\nreturn 0;";
  std::string single = kHeading + kRuler + "0001 \xDA" + std::string(19, '\xC4') +
                       "   switch (a) {\n" + "0002 \xC3" + std::string(19, '\xC4') +
                       "   case 1:\n" + "0003 <\xC4" + Blanks(21) + "break;\n" + "0004 \xC0" +
                       std::string(19, '\xC4') + "   }\n" + "0005 * " + Blanks(21) +
                       "#define A 1\n" + "0006 <\xC4" + Blanks(21) + "return 0;\n";
  EXPECT_EQ(List(source), single);

  auto repeat = [](const char* cell, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += cell;
    return s;
  };
  const char* kH = "\x84\x9F";  // ─
  std::string japanese = kHeadingJ + kRuler + "0001 \x84\xA1" + repeat(kH, 9) +
                         "   switch (a) {\n" +                               // ┌
                         "0002 \x84\xA5" + repeat(kH, 9) + "   case 1:\n" +  // ├
                         "0003 \x81\xA9" + Blanks(21) + "break;\n" +         // ←
                         "0004 \x84\xA4" + repeat(kH, 9) + "   }\n" +        // └
                         "0005 \x81\x7E" + Blanks(21) + "#define A 1\n" +    // ×
                         "0006 \x81\xA9" + Blanks(21) + "return 0;\n";
  EXPECT_EQ(List(source, 0x81), japanese);
}

TEST(Listing, ElseDrawsAsABranchOfItsIf) {
  const char* source = "if (a)\n    x;\nelse\n    y;";
  std::string out = List(source);
  EXPECT_EQ(LineOf(out, "0001"), "0001 \xDA" + std::string(19, '\xC4') + "   if (a)");
  EXPECT_EQ(LineOf(out, "0002"), "0002 \xB3 " + Blanks(21) + "    x;");
  EXPECT_EQ(LineOf(out, "0003"), "0003 \xC3" + std::string(19, '\xC4') + "   else");
  // The stroke stops three blanks before the text. With y indented by four it is 23 long instead
  // of 19.
  EXPECT_EQ(LineOf(out, "0004"), "0004 \xC0" + std::string(23, '\xC4') + "   y;");
}

TEST(Listing, BreakArrowStandsOnTheHorizontalStroke) {
  // Three loops close on one line; the loop stack gives up one level per
  // line, so at the case line its top is still the middle loop (level 2):
  // the arrow falls on cell 1, right of the case branch, inside the stroke
  // that runs on to the text.
  const char* source =
      "switch (s) {\ncase 1:\nwhile (a) {\nwhile (b) {\nwhile (c) {\nx;\n}}}\n"
      "case 2: y; break;\n}\n";
  EXPECT_EQ(LineOf(List(source), "0008"),
            "0008 \xC3\xC4<\xC4" + std::string(16, '\xC4') + "   case 2: y; break;");
}

// A tab runs to the next multiple of the width: at width 4, "a" is followed by three blanks, while
// "abcd" already ends on a stop and gets four.
TEST(Listing, TabsExpandToTheTabWidth) {
  std::string out = List("a\tb\nabcd\tc\n\td", 1, 4);
  EXPECT_EQ(LineOf(out, "0001"), "0001" + Blanks(24) + "a   b");
  EXPECT_EQ(LineOf(out, "0002"), "0002" + Blanks(24) + "abcd    c");
  EXPECT_EQ(LineOf(out, "0003"), "0003" + Blanks(24) + "    d");
}

// The source line is one character longer than kListTextColumns. A carriage return is dropped
// inside a line as well as before its end.
TEST(Listing, LongLinesAreCutAndLineEndsHidden) {
  std::string out = List(std::string(230, 'x') + "\r\n" + "a\rb\n");
  EXPECT_EQ(LineOf(out, "0001"), "0001" + Blanks(24) + std::string(229, 'x'));
  EXPECT_EQ(LineOf(out, "0002"), "0002" + Blanks(24) + "ab");
}

TEST(Listing, MarksGrowPastTheEndOfEmptyLines) {
  // Twelve levels open, then an empty line: the marks reach cell 11, past
  // the text column.
  std::string source;
  // Twelve cells of two bytes after the five of the number make 29 bytes, one more than the 28
  // ahead of the text.
  for (int i = 0; i < 12; ++i) source += "{\n";
  source += "\n";
  std::string expected = "0013 ";
  for (int i = 0; i < 12; ++i) expected += "\xB3 ";
  EXPECT_EQ(LineOf(List(source), "0013"), expected);

  // Levels beyond the table: no more than 39 cells are drawn.
  source.clear();
  for (int i = 0; i < 45; ++i) source += "{\n";
  source += "\n";
  expected = "0046 ";
  for (int i = 0; i < kMaxBlockLevel; ++i) expected += "\xB3 ";
  EXPECT_EQ(LineOf(List(source), "0046"), expected);
}

TEST(Listing, HeadingsEveryHundredAndRulersEveryTwentyFive) {
  std::string source;
  for (int i = 0; i < 10000; ++i) source += "x;\n";
  std::string out = List(source);
  size_t headings = 0;
  size_t rulers = 0;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line + "\n" == kHeading) ++headings;
    if (line + "\n" == kRuler) ++rulers;
  }
  EXPECT_EQ(headings, 101u);  // lines 1, 101, ..., 10001
  EXPECT_EQ(rulers, 401u);
  EXPECT_EQ(LineOf(out, "10000"), "10000" + Blanks(23) + "x;");
  EXPECT_EQ(out.find(kHeading + kRuler + "0001"), 0u);
  EXPECT_NE(out.find("0100" + Blanks(24) + "x;\n" + kHeading + kRuler + "0101"), std::string::npos);
}

TEST(Listing, LineNumbersAreThoseOfTheFormatAtEveryWidth) {
  // Counted on from 0 and from just below every change of width, up to the
  // largest number.
  std::vector<uint32_t> starts = {0, 123456789, 4294967200u};
  // Starts three short of each power of ten, so the carry comes at the third step: 9997, 9998,
  // 9999, 10000.
  for (uint64_t power = 10; power <= 1000000000; power *= 10) {
    starts.push_back(static_cast<uint32_t>(power - 3));
  }
  for (const uint32_t start : starts) {
    LineNumberText text(start);
    const uint32_t steps = start == 0 ? 20000 : 95;
    // The unsigned difference also ends the loop at the top of the range: from 4294967200, step 95
    // checks 4294967295, then n wraps to 0 and the difference is 96.
    for (uint32_t n = start; n - start <= steps; ++n, text.Next()) {
      char expected[16];
      const int width = std::snprintf(expected, sizeof expected, "%04u", n);
      ASSERT_EQ(text.size(), width) << n;
      ASSERT_EQ(std::string(text.data(), static_cast<size_t>(width)), expected) << n;
      // Blanks after the digits.
      ASSERT_EQ(std::string(text.data() + width, LineNumberText::kRoom - width),
                std::string(LineNumberText::kRoom - width, ' '))
          << n;
    }
  }
}

// Not even a heading is printed, though List still expects the completion line.
TEST(Listing, EmptyFileGivesAnEmptyListing) { EXPECT_EQ(List(""), ""); }

}  // namespace
}  // namespace cvw
