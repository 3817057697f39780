/*
 * Checks path preparation inside a temporary directory and the pattern split on plain strings. The
 * first test needs a known current directory, because relative rows are completed from it.
 */
#include "dir/work_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/test_support.h"

namespace {

TEST(DirWorkPath, PreparedFromTypedPaths) {
  TempDir dir;
  dir.MakeDir("sub");
  std::filesystem::current_path(dir.path() + "/sub");
  // The current directory keeps its real case; the typed part is upper case.
  const std::string here = dir.DosPath() + "\\sub";
  struct Row {
    const char* typed;
    std::string path;
  };
  // "\" stays "C:\" while "C:\A\.." folds to "C:"; at three and two characters, IsRoot takes both
  // as roots.
  const Row kRows[] = {
      {"", here},
      {"src", here + "\\SRC"},
      {"src/lib", here + "\\SRC\\LIB"},
      {".", here},
      {".\\a\\.\\b", here + "\\A\\B"},
      {"..\\other", dir.DosPath() + "\\OTHER"},
      {"c:src", here + "\\SRC"},
      {"C:", here},
      {"src\\", here + "\\SRC"},
      {"\\", "C:\\"},
      {"c:\\a\\..\\x", "C:\\X"},
      {"C:\\A\\..", "C:"},
      {"/usr/include/", "C:\\USR\\INCLUDE"},
      {"C:\\src\\*.c", "C:\\SRC\\*.C"},
  };
  for (const Row& row : kRows) {
    WorkPath work = DirPreparePath(row.typed);
    EXPECT_EQ(work.drive, 'C') << row.typed;
    EXPECT_EQ(work.path, row.path) << row.typed;
  }
}

TEST(DirWorkPath, SplitPattern) {
  struct Row {
    const char* path;
    const char* rest;
    const char* pattern;
    bool set;
  };
  // Only the text after the last backslash can become the pattern, so "C:\S*\X" is left whole. A
  // root's default "\*.*" leaves the flag false, which tells it apart from a typed wildcard.
  const Row kRows[] = {
      {"C:\\SRC\\*.C", "C:\\SRC", "\\*.C", true},
      {"C:\\SRC\\A?.H", "C:\\SRC", "\\A?.H", true},
      {"C:\\*.C", "C:", "\\*.C", true},
      {"C:\\", "C:", "\\*.*", false},
      {"C:", "C:", "\\*.*", false},
      {"C:\\SRC", "C:\\SRC", "", false},
      {"C:\\S*\\X", "C:\\S*\\X", "", false},
  };
  for (const Row& row : kRows) {
    WorkPath work;
    work.path = row.path;
    DirSplitPattern(&work);
    EXPECT_EQ(work.path, row.rest) << row.path;
    EXPECT_EQ(work.pattern, row.pattern) << row.path;
    EXPECT_EQ(work.pattern_set, row.set) << row.path;
  }
}

}  // namespace
