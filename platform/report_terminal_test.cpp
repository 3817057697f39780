#include "platform/report_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  int code_page;
  std::string bytes;
  std::string utf8;
};

TEST(ReportToUtf8, ShowsEachByteAsItsCharacter) {
  const Case kCases[] = {
      // Box pieces of code page 437, layout controls kept.
      {437, "\xDA\xC4\xBF\n\xB3 \xB3\r\n\xC0\xC4\xD9\f", "┌─┐\n│ │\r\n└─┘\f"},
      {437, "a\tb\b", "a\tb\b"},
      // Other controls show as glyphs, never reach the terminal raw.
      {437, "\x1B[2J\x07\x7F", "←[2J•⌂"},
      {437, "\x81\x82", "üé"},
      // Code page 932: pairs, half-width katakana, ASCII, controls.
      {932, "\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84", "＜変更前＞"},
      {932, "\xB1\xB2 ab\n", "ｱｲ ab\n"},
      {932, "\x84\x9F\x84\xA3", "─┘"},
      {932, "\x1B", "←"},
      // No character: "?" and the next byte is read afresh.
      {932, "\x80\xA0\xFF", "???"},
      {932, "\x81\x0A", "?\n"},
      {932, "\xEF\x40x", "?@x"},
  };
  for (const Case& c : kCases) {
    ReportToUtf8 converter(c.code_page);
    std::string shown = converter.Feed(c.bytes);
    shown += converter.Finish();
    EXPECT_EQ(shown, c.utf8) << c.bytes;
  }
}

TEST(ReportToUtf8, PairSplitBetweenPiecesIsKeptWhole) {
  ReportToUtf8 converter(932);
  EXPECT_EQ(converter.Feed("a\x95"), "a");
  EXPECT_EQ(converter.Feed("\xCF"), "変");
  EXPECT_EQ(converter.Feed("\x95"), "");
  EXPECT_EQ(converter.Finish(), "?");
  EXPECT_EQ(converter.Finish(), "");
}

}  // namespace
