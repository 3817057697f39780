/*
 * Saves field values into temporary panel files and compares the resulting bytes, then reads them
 * back through a fresh shell. The cases go through TestShell, which loads a file the way the shell
 * does, so each save starts from parsed fields and an open file. The last test makes the write
 * fail part way and checks that the old contents survive.
 */
#include "pnl/save_values.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "pnl/test_support.h"

namespace {

// Defines exactly two fields, SRC and DST, and stops before any "#END", so each case can append
// its own ending.
const char kControl[] = "0,0,20,1,0\n\n#\n\n\n\n\n#START\n#SRC #DST\n";

// Loads `text`, gives the fields the values, saves; the file afterwards.
std::string SaveWith(const std::string& text, const std::string& src, const std::string& dst,
                     uint16_t* result = nullptr) {
  TempDir dir;
  std::string path = dir.Write("p.pnl", text);
  TestShell t;
  EXPECT_EQ(t.Load(path), 0);
  EXPECT_EQ(t.shell.panel.fields.size(), 2u);
  t.shell.panel.fields[0].value = src;
  t.shell.panel.fields[1].value = dst;
  uint16_t code = SavePanelValues(t.shell);
  if (result != nullptr) *result = code;
  return ReadFileText(path);
}

}  // namespace

// An existing "#END" keeps its line ending, one without a line ending gets "\n", and an unfinished
// last line such as "last" is ended before "#END" is added. Old values between the marks vanish,
// even when longer than the new ones.
TEST(SaveValues, ValueSectionBytes) {
  const std::string head = kControl;
  struct Case {
    std::string before;
    std::string after;
  } cases[] = {
      {head + "#END\r\n\x1A", head + "#END\r\n\x1ASRC=A\nDST=B\n\x1A"},
      {head + "#END\r\n\x1AOLD=1\nSRC=LONGER\n\x1A", head + "#END\r\n\x1ASRC=A\nDST=B\n\x1A"},
      {head + "#END", head + "#END\n\x1ASRC=A\nDST=B\n\x1A"},
      {head + "#END\x1A", head + "#END\n\x1ASRC=A\nDST=B\n\x1A"},
      {head, head + "#END\n\x1ASRC=A\nDST=B\n\x1A"},
      {head + "last", head + "last\n#END\n\x1ASRC=A\nDST=B\n\x1A"},
      {head + "last\n\x1A", head + "last\n#END\n\x1ASRC=A\nDST=B\n\x1A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveWith(c.before, "A", "B"), c.after) << c.before;
  }
}

TEST(SaveValues, SavedValuesReadBackAndASecondSaveReplacesTheFirst) {
  TempDir dir;
  std::string path = dir.Write("p.pnl", std::string(kControl));
  TestShell t;
  ASSERT_EQ(t.Load(path), 0);
  t.shell.panel.fields[0].value = "LONGVALUE";
  t.shell.panel.fields[1].value = "X";
  ASSERT_EQ(SavePanelValues(t.shell), 0);
  t.shell.panel.fields[0].value = "S";
  ASSERT_EQ(SavePanelValues(t.shell), 0);
  EXPECT_EQ(ReadFileText(path), std::string(kControl) + "#END\n\x1ASRC=S\nDST=X\n\x1A");
  TestShell again;
  ASSERT_EQ(again.Load(path), 0);
  EXPECT_EQ(again.shell.panel.fields[0].value, "S");
  EXPECT_EQ(again.shell.panel.fields[1].value, "X");
}

TEST(SaveValues, AFailedWriteLeavesTheOldFileWhole) {
  TempDir dir;
  std::string old = std::string(kControl) + "#END\n\x1ASRC=OLD\nDST=OLD\n\x1A" + std::string(2000, '#');
  std::string path = dir.Write("p.pnl", old);
  chmod(path.c_str(), 0640);
  TestShell t;
  ASSERT_EQ(t.Load(path), 0);
  t.shell.panel.fields[0].value = std::string(4000, 'N');
  t.shell.panel.fields[0].length = 4000;
  // A file size limit stands in for a full disk.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // The old file has 2058 bytes and fits under this limit, while the new one needs over 4000 and
  // cannot. Lowering just the soft limit lets it be raised again below.
  small.rlim_cur = 3000;
  // By default SIGXFSZ ends the process; ignored, the oversized write returns an error instead.
  auto handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  uint16_t code = SavePanelValues(t.shell);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, handler);
  EXPECT_EQ(code, 112);
  EXPECT_EQ(t.Messages(), "ZELPNL305 : PANEL FILE UPDATE ERROR !! rc=112\n");
  EXPECT_EQ(ReadFileText(path), old);
  // After a good save the permission bits are those of the old file.
  t.shell.panel.fields[0].value = "N";
  ASSERT_EQ(SavePanelValues(t.shell), 0);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}
