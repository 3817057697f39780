/*
 * Feeds tables of option texts and argument lists to the two parsers and compares the resulting
 * DirOptions field by field. Accepted and refused forms stand in separate tables, so a change to
 * the grammar usually means a change to a row here. The last test holds the usage text to the
 * exact byte.
 */
#include "dir/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dir/date_time.h"

namespace {

// FAT forms written out field by field.
constexpr uint16_t Date(int year, int month, int day) {
  // Years since 1980 start at bit 9, the month at bit 5 and the day at bit 0: 1992-02-29 is 0x1800
  // | 0x40 | 0x1D = 0x185D.
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t Time(int hour, int minute, int second) {
  // Seconds are stored halved to fit five bits, so 23:59:58 ends in 29 and the whole is 0xBF7D.
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

struct GoodOption {
  const char* text;
  char mode;
  bool subdirs;
  uint16_t search_attr;
  uint16_t attr_set;
  // A mask of the bits left alone: 0xFFFF clears nothing, and "-A" after the mode letter takes out
  // 0x20, leaving 0xFFDF.
  uint16_t attr_keep;
  uint8_t given;
  uint16_t date;
  uint16_t time;
};

// When digits repeat, the last one wins: "-L21" goes to 0x27 and then to 0x23. In "-A-Y1" the
// digit gives 0x23, but the cleared Y adds 0x27 at the end.
const GoodOption kGoodOptions[] = {
    {"-", 'L', false, 0x21, 0, 0xFFFF, 0, 0, 0},
    {"-S", 'L', true, 0x21, 0, 0xFFFF, 0, 0, 0},
    {"-LS1", 'L', true, 0x23, 0, 0xFFFF, 0, 0, 0},
    {"-F2", 'F', false, 0x27, 0, 0xFFFF, 0, 0, 0},
    {"-L21", 'L', false, 0x23, 0, 0xFFFF, 0, 0, 0},
    {"-A+R-A", 'A', false, 0x21, 0x01, 0xFFDF, 0, 0, 0},
    {"-A+RHYA", 'A', false, 0x21, 0x27, 0xFFFF, 0, 0, 0},
    {"-A-H", 'A', false, 0x23, 0, 0xFFFD, 0, 0, 0},
    {"-A-Y", 'A', false, 0x27, 0, 0xFFFB, 0, 0, 0},
    // A digit after a cleared H or Y keeps the bits that find those files.
    {"-A-Y1", 'A', false, 0x27, 0, 0xFFFB, 0, 0, 0},
    {"-A+RS1", 'A', true, 0x23, 0x01, 0xFFFF, 0, 0, 0},
    {"-A+R2S", 'A', true, 0x27, 0x01, 0xFFFF, 0, 0, 0},
    {"-A", 'A', false, 0x21, 0, 0xFFFF, 0, 0, 0},
    {"-O+H", 'O', false, 0x21, 0x02, 0xFFFF, 0, 0, 0},
    {"-D1992-02-29", 'D', false, 0x21, 0, 0xFFFF, 1, Date(1992, 2, 29), 0},
    {"-DT09:30:01", 'D', false, 0x21, 0, 0xFFFF, 2, 0, Time(9, 30, 0)},
    {"-D1991-04-01T09:30:00S", 'D', true, 0x21, 0, 0xFFFF, 3, Date(1991, 4, 1), Time(9, 30, 0)},
    {"-DT23:59:59S1", 'D', true, 0x23, 0, 0xFFFF, 2, 0, Time(23, 59, 58)},
    {"-D1980-01-01", 'D', false, 0x21, 0, 0xFFFF, 1, 0x21, 0},
    {"-D2107-12-31", 'D', false, 0x21, 0, 0xFFFF, 1, Date(2107, 12, 31), 0},
    // Leap years are the years divisible by 4.
    {"-D2100-02-29", 'D', false, 0x21, 0, 0xFFFF, 1, Date(2100, 2, 29), 0},
};

TEST(DirOptions, AcceptedForms) {
  for (const GoodOption& row : kGoodOptions) {
    // The parser adds to what it is given, so a shared object would carry the 0xFFDF of "-A+R-A"
    // into the "-A+RHYA" row.
    DirOptions options;
    ASSERT_TRUE(ParseOptionArgument(row.text, &options)) << row.text;
    EXPECT_EQ(options.mode, row.mode) << row.text;
    EXPECT_EQ(options.subdirs, row.subdirs) << row.text;
    EXPECT_EQ(options.search_attr, row.search_attr) << row.text;
    EXPECT_EQ(options.attr_set, row.attr_set) << row.text;
    EXPECT_EQ(options.attr_keep, row.attr_keep) << row.text;
    EXPECT_EQ(options.date_time_given, row.given) << row.text;
    if (row.given & kDateGiven) {
      EXPECT_EQ(options.new_date, row.date) << row.text;
    }
    if (row.given & kTimeGiven) {
      EXPECT_EQ(options.new_time, row.time) << row.text;
    }
  }
}

// Position matters in several rows: in "-A+SH" the S ends the letter list, leaving H as an unknown
// option character, and in "-SL" the mode letter comes too late to be read as one. "-D2108-01-01"
// needs year offset 128, one more than seven bits hold.
TEST(DirOptions, ParameterErrors) {
  const char* kBad[] = {
      "-X",           "-L+A",         "-A+Q",         "-F-H",         "-A+SH",
      "-LT",          "-SL",          "-D",           "-DS",          "-D1991-02-29",
      "-D1979-12-31", "-D91-04-01",   "-D1992/02/29", "-D1992-13-01", "-D1992-00-10",
      "-D1992-04-31", "-D1992-04-00", "-D1992-4-01",  "-D2108-01-01", "-DT24:00:00",
      "-DT12:60:00",  "-DT12:00:60",  "-DT12:00",     "-DT1:00:00",   "-D1992-02-29T",
      "-DT12.00.00",  "-L1992-01-01", "-O-Q",
  };
  for (const char* text : kBad) {
    DirOptions options;
    EXPECT_FALSE(ParseOptionArgument(text, &options)) << text;
  }
}

// Integer division makes 58 and 59 both 29, which is why the "-DT09:30:01" row expects second 0.
TEST(DirOptions, EveryOddSecondRoundsDown) {
  uint16_t even = 0, odd = 0;
  ASSERT_TRUE(ParseDirTime("00:00:58", &even));
  ASSERT_TRUE(ParseDirTime("00:00:59", &odd));
  EXPECT_EQ(even, 29);
  EXPECT_EQ(odd, 29);
}

TEST(DirCommandLine, PathAndOptionArgument) {
  struct Row {
    std::vector<std::string> args;
    char mode;
    bool subdirs;
    std::string path;
  };
  // Only the option argument is put in upper case; the path stays as typed, so "a\b" is expected
  // back in lower case.
  const Row kRows[] = {
      {{}, 'L', false, ""},
      {{"src"}, 'L', false, "src"},
      // A path first: whatever follows is ignored.
      {{"src", "-FS"}, 'L', false, "src"},
      {{"-ls"}, 'L', true, ""},
      {{"-fs", "a\\b", "extra"}, 'F', true, "a\\b"},
      {{"-d1991-04-01t09:30:00"}, 'D', false, ""},
  };
  for (const Row& row : kRows) {
    DirOptions options;
    ASSERT_TRUE(ParseCommandLine(row.args, &options)) << testing::PrintToString(row.args);
    EXPECT_EQ(options.mode, row.mode);
    EXPECT_EQ(options.subdirs, row.subdirs);
    EXPECT_EQ(options.path, row.path);
  }
  // "-l+a" fails because signs belong to modes A and O alone; parsing stops before the path is
  // taken.
  DirOptions options;
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string>{"-l+a", "src"}, &options));
}

TEST(DirCommandLine, UsageText) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  PrintUsage(err);
  // open_memstream makes the text and size valid only on a flush or close, so the close comes
  // before the comparison. The buffer then belongs to the caller, who frees it.
  std::fclose(err);
  EXPECT_EQ(std::string(text, size),
            "ZELDIR001 : ZELDIR Ver2.1 PARAMETER ERROR !!!\n"
            "ex1) ZELDIR -{L|F}{S}{1|2} {path name}\n"
            "ex2) ZELDIR -A[+[A|R|H|Y]|-[A|R|H|Y]]{S}{1|2} {path name}\n"
            "ex3) ZELDIR -D[yyyy-mm-dd|Thh:mm:ss]{S}{1|2} {path name}\n");
  std::free(text);
}

}  // namespace
