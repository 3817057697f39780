// Attribute and date/time changes on temporary trees.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dir/test_run.h"
#include "platform/test_support.h"

namespace {

// t: a.c, b.c, h.c (hidden by its stored bits), ro.c (read-only),
// sub/s.c; every entry stamped 2021-03-04 05:06:07.
class DirChangeTree : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.c", "b.c", "h.c", "ro.c", "sub/s.c"}) {
      SetStamp(dir_.Write(std::string("t/") + name, "data"));
    }
    if (!StoreBits(File("h.c"), "0x22")) GTEST_SKIP() << "no extended attributes here";
    chmod(File("ro.c").c_str(), 0444);
    SetStamp(File("sub"));
    SetStamp(File(""));
    top_ = dir_.DosPath() + "\\T";
  }
  std::string File(const std::string& name) const { return dir_.path() + "/t/" + name; }

  TempDir dir_;
  std::string top_;
};

TEST_F(DirChangeTree, SetReadOnlyClearArchive) {
  DirRunResult run = RunDir({"-A+R-A", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.err, "");
  // The listing shows the values from before the change.
  EXPECT_NE(run.out.find("001 " + Field("|-a.c") + "         4 a--- "), std::string::npos);
  for (const char* name : {"a.c", "b.c", "ro.c"}) {
    EXPECT_EQ(Permissions(File(name)) & 0222, 0u) << name;
    EXPECT_EQ(StoredBits(File(name)), "0x00") << name;
  }
  // Not listed without the digit 1, so not changed; nor is the subdirectory.
  EXPECT_EQ(StoredBits(File("h.c")), "0x22");
  EXPECT_NE(Permissions(File("sub/s.c")) & 0200, 0u);
  EXPECT_NE(RunDir({"t"}).out.find("001 " + Field("|-a.c") + "         4 ---r "),
            std::string::npos);
}

TEST_F(DirChangeTree, ClearingHiddenFindsHiddenFiles) {
  DirRunResult run = RunDir({"-A-H", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_NE(run.out.find(Field("|-h.c") + "         4 a-h- "), std::string::npos) << run.out;
  EXPECT_EQ(StoredBits(File("h.c")), "0x20");
  EXPECT_NE(RunDir({"t"}).out.find(Field("|-h.c") + "         4 a--- "), std::string::npos);
}

TEST_F(DirChangeTree, ObjectModeChangesTheDirectoryItself) {
  DirRunResult object = RunDir({"-O+H", "t\\sub"});
  EXPECT_EQ(object.status, 0);
  EXPECT_EQ(WithoutFreeArea(object.out), std::string(kDriveLines) + "    <DIR> " + top_ + " \n" +
                                             "    " + Field("|-sub") + "   <DIR>   ---- " +
                                             kStampText + "\n" +
                                             "\n*** FILE COUNT    : 1\n*** SUB-DIR COUNT : 1\n");
  EXPECT_EQ(StoredBits(File("sub")), "0x02");
  EXPECT_EQ(StoredBits(File("sub/s.c")), "");

  DirRunResult files = RunDir({"-A+H1", "t\\sub"});
  EXPECT_EQ(files.status, 18);
  EXPECT_EQ(StoredBits(File("sub/s.c")), "0x22");
  EXPECT_EQ(StoredBits(File("sub")), "0x02");
}

TEST_F(DirChangeTree, ObjectModeOnARootChangesNothing) {
  DirRunResult run = RunDir({"-O+H", "C:\\"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.err, "ZELDIR003 : FILE NOT FOUND !!\n");
  EXPECT_EQ(run.out, kDriveLines);
  EXPECT_EQ(StoredBits("/"), "");
}

TEST_F(DirChangeTree, DateAndTimeOfEveryFileInTheTree) {
  DirRunResult run = RunDir({"-D1991-04-01T09:30:01S", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("001 " + Field("|-a.c") + "         4 a--- 2021-03-04 05:06\n"),
            std::string::npos);
  const time_t want = LocalTime(1991, 4, 1, 9, 30, 0);
  for (const char* name : {"a.c", "b.c", "ro.c", "sub/s.c"}) {
    EXPECT_EQ(ModificationTime(File(name)), want) << name;
  }
  EXPECT_EQ(ModificationTime(File("h.c")), LocalTime(2021, 3, 4, 5, 6, 7));
  // Directories are never changed; attributes are put back.
  EXPECT_EQ(ModificationTime(File("sub")), LocalTime(2021, 3, 4, 5, 6, 7));
  EXPECT_EQ(Permissions(File("ro.c")), 0444u);
  EXPECT_EQ(StoredBits(File("h.c")), "0x22");
}

TEST_F(DirChangeTree, TimeOnlyOnAReadOnlyFile) {
  DirRunResult run = RunDir({"-DT12:00:00", "t\\ro.c"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ModificationTime(File("ro.c")), LocalTime(2021, 3, 4, 12, 0, 0));
  EXPECT_EQ(Permissions(File("ro.c")), 0444u);
  EXPECT_NE(RunDir({"t\\ro.c"}).out.find(" a--r 2021-03-04 12:00\n"), std::string::npos);
}

TEST_F(DirChangeTree, DateOnlyKeepsTheTime) {
  DirRunResult run = RunDir({"-D1992-02-29", "t\\a.c"});
  EXPECT_EQ(run.status, 0);
  // The kept time has two-second units: 05:06:07 becomes 05:06:06.
  EXPECT_EQ(ModificationTime(File("a.c")), LocalTime(1992, 2, 29, 5, 6, 6));
}

TEST_F(DirChangeTree, AFailedChangeIsReportedAndTheWalkGoesOn) {
  // A dangling link lists as a file of size 0 that cannot be changed.
  ASSERT_EQ(symlink("missing-target", File("0bad").c_str()), 0);
  DirRunResult attr = RunDir({"-A+R", "t"});
  EXPECT_EQ(attr.status, 18);
  EXPECT_EQ(attr.err, "ZELDIR004 : FAILED IN CHANGING ATTRIBUTE !! rc=2\n");
  EXPECT_EQ(Permissions(File("a.c")) & 0222, 0u);

  // After a failed first attribute change nothing else is tried.
  DirRunResult date = RunDir({"-DT10:00:00", "t"});
  EXPECT_EQ(date.status, 18);
  EXPECT_EQ(date.err, "ZELDIR004 : FAILED IN CHANGING ATTRIBUTE !! rc=2\n");
  EXPECT_EQ(ModificationTime(File("a.c")), LocalTime(2021, 3, 4, 10, 0, 0));
}

}  // namespace
