/*
 * Checks the command line parser against a table of argument lists, and the usage text against its
 * exact wording. One loop runs each row of the table through ParseFlcCommandLine with fresh
 * settings, compares the result, and for accepted lines compares the settings too.
 */
#include "flc/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// One table row. The defaults are the settings expected when no option is given, so a row names
// only what its options change.
struct ParseCase {
  std::vector<std::string> args;
  bool ok;
  // Expected settings of an accepted line.
  uint8_t language = kFlcEnglish;
  bool subdirs = false;
  uint16_t external = kFlcCompareBytes;
  char tab = '8';
  bool offsets = false;
  uint32_t offset1 = 0;
  uint32_t offset2 = 0;
  // Path name 1 has no field because it is "a" in every accepted row.
  const char* path2 = "b";
};

// Values are given by position, so a row must spell out the fields before the one it changes:
// "-Off" lists language to offsets only to reach offset1, 0xFF = 255.
const ParseCase kCases[] = {
    {{"a", "b"}, true},
    {{"-J", "a", "b"}, true, kFlcJapanese},
    {{"a", "-S", "b"}, true, kFlcEnglish, true},
    {{"-sj", "a", "b"}, true, kFlcJapanese, true},
    {{"-JS", "a", "b"}, true, kFlcJapanese, true},
    {{"-", "a", "b"}, true},
    {{"-Off", "a", "b"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', true, 255},
    {{"-OFF", "a", "b"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', true, 255},
    {{"-O12G", "a", "b"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', true, 0x12},
    {{"-O", "a", "b"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', true, 0},
    {{"-o123456789", "a", "b"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', true, 0x12345678},
    {{"-O100", "-n1A", "a", "b"},
     true,
     kFlcEnglish,
     false,
     kFlcCompareBytes,
     '8',
     true,
     0x100,
     0x1A},
    {{"-EG", "a", "b"}, true, kFlcEnglish, false, kFlcExternalList},
    {{"-ez", "a", "b"}, true, kFlcEnglish, false, kFlcExternalSideBySide},
    {{"-eCX", "-T4", "a", "b"}, true, kFlcEnglish, false, kFlcExternalView, '4'},
    {{"-t8", "a", "b"}, true},
    // Every later plain argument replaces path name 2.
    {{"a", "b", "c"}, true, kFlcEnglish, false, kFlcCompareBytes, '8', false, 0, 0, "c"},
    // Parameter errors.
    {{"-EX", "a", "b"}, false},
    {{"-E", "a", "b"}, false},
    {{"-T5", "a", "b"}, false},
    {{"-T", "a", "b"}, false},
    {{"-K", "a", "b"}, false},
    {{"-JO", "a", "b"}, false},
    {{"a"}, false},
    {{}, false},
    {{"-J", "a"}, false},
    {{"-J", "-S"}, false},
    {{"-J", "-S", "-O1", "a", "b", "c"}, false},
};

TEST(FlcCommandLine, ParsesOptionsAndPaths) {
  for (const ParseCase& c : kCases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    // Names the argument list in a failure message, as all rows share one test.
    SCOPED_TRACE(line);
    FlcSettings s;
    // A wrong result ends the whole test, as the settings would then mean nothing.
    ASSERT_EQ(ParseFlcCommandLine(c.args, &s), c.ok);
    // A rejected line may leave its settings half filled, so they are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(s.language, c.language);
    EXPECT_EQ(s.subdirs, c.subdirs);
    EXPECT_EQ(s.external_mode, c.external);
    EXPECT_EQ(s.tab_digit, c.tab);
    EXPECT_EQ(s.offsets_given, c.offsets);
    EXPECT_EQ(s.start_offset1, c.offset1);
    EXPECT_EQ(s.start_offset2, c.offset2);
    EXPECT_EQ(s.path1, "a");
    EXPECT_EQ(s.path2, c.path2);
  }
}

TEST(FlcCommandLine, UsageText) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  PrintFlcUsage(err);
  // Closing the stream brings text and size up to date; the buffer then belongs to the test, which
  // frees it.
  std::fclose(err);
  EXPECT_EQ(std::string(text, size),
            "ZELFLC001 : ZELFLC Ver2.0 PARAMETER ERROR !!\n"
            "ex) ZELFLC {-{J}{S}} [path name 1] [path name 2] {> output}\n"
            "+add)      {-O[file1 offset]} {-N[file2 offset]}\n"
            "ex) ZELFLC -E[G|Z|C] {-{J}{S}} {-T[4|8]} [path name 1] [path name 2] {> output}\n");
  std::free(text);
}

}  // namespace
