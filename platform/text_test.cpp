/*
 * Checks the text helpers with fixed inputs, chosen mostly at the edges of a rule: the ends of the
 * lead byte ranges, attribute bits without a letter, and dots that must or must not fold. The
 * tests can run in any order.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(Text, FoldOptionLetter) {
  EXPECT_EQ(FoldOptionLetter('l'), 'L');
  EXPECT_EQ(FoldOptionLetter('L'), 'L');
  EXPECT_EQ(FoldOptionLetter('4'), 'T');
  EXPECT_EQ(FoldOptionLetter('3'), 'S');
  // 0x2A keeps 0x0A of its low five bits; with 0x40 set that is 0x4A, 'J'.
  EXPECT_EQ(FoldOptionLetter('*'), 'J');
}

TEST(Text, SjisLeadBytes) {
  EXPECT_FALSE(IsSjisLead(0x80));
  EXPECT_TRUE(IsSjisLeadWide(0x80));
  EXPECT_TRUE(IsSjisLead(0x81));
  EXPECT_TRUE(IsSjisLead(0x9F));
  EXPECT_FALSE(IsSjisLead(0xA0));
  EXPECT_FALSE(IsSjisLead(0xA5));
  EXPECT_FALSE(IsSjisLead(0xDF));
  EXPECT_TRUE(IsSjisLead(0xE0));
  EXPECT_TRUE(IsSjisLead(0xFC));
}

TEST(Text, AttrTextOrderIsArchiveSystemHiddenReadOnly) {
  char text[5];
  AttrText(0x00, text);
  EXPECT_STREQ(text, "----");
  AttrText(0x21, text);
  EXPECT_STREQ(text, "a--r");
  AttrText(0x27, text);
  EXPECT_STREQ(text, "ashr");
  // Bit 0x10 has no letter and must leave no trace; only 0x02 shows.
  AttrText(0x12, text);
  EXPECT_STREQ(text, "--h-");
}

TEST(Text, FatDateTimeText) {
  char text[20];
  // 2024-02-29 13:07:58
  uint16_t date = static_cast<uint16_t>(((2024 - 1980) << 9) | (2 << 5) | 29);
  uint16_t time = static_cast<uint16_t>((13 << 11) | (7 << 5) | 29);
  FatDateTimeText(date, time, Seconds::kShow, text);
  EXPECT_STREQ(text, "2024-02-29 13:07:58");
  // The same stamp again without seconds: the cached long text must not be returned.
  FatDateTimeText(date, time, Seconds::kHide, text);
  EXPECT_STREQ(text, "2024-02-29 13:07");
}

TEST(Text, FoldDotComponents) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\A\\..\\X", "C:\\X"},
      {"C:\\A\\..", "C:"},
      {"C:\\SRC\\LIB\\..\\X\\*.H", "C:\\SRC\\X\\*.H"},
      {"C:\\SRC\\.\\LIB", "C:\\SRC\\LIB"},
      {"C:\\SRC\\.", "C:\\SRC"},
      {"C:\\A\\B\\..\\..\\C", "C:\\C"},
      {"C:\\..\\X", "C:\\X"},
      {"C:\\SRC\\.git\\X", "C:\\SRC\\.git\\X"},
      {"C:\\SRC\\..X", "C:\\SRC\\..X"},
      {"C:", "C:"},
      {"C:\\", "C:\\"},
  };
  // The double step folds from the left: C:\A\B\..\..\C becomes C:\A\..\C, then C:\C.
  for (const Case& c : cases) {
    std::string path = c.in;
    FoldDotComponents(&path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(Text, UpperCaseAsciiLeavesOtherBytes) {
  // Bytes 0x82 and 0xA0 lie outside a-z and must pass unchanged.
  std::string text = "abc\x82\xa0xyz-1";
  UpperCaseAscii(&text);
  EXPECT_EQ(text, "ABC\x82\xa0XYZ-1");
}
