// Attribute and date/time changes on temporary trees.
#include <gtest/gtest.h>
#include <pwd.h>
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
    // 0x22 is archive (0x20) and hidden (0x02). Without extended attributes these bits cannot be
    // kept, and a skip here leaves out the test body as well.
    if (!StoreBits(File("h.c"), "0x22")) GTEST_SKIP() << "no extended attributes here";
    chmod(File("ro.c").c_str(), 0444);
    // The directories are stamped after the files, since creating an entry updates its directory's
    // modification time.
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
  // 18 is the system's no-more-files code: a walk through a directory ends with it even when every
  // change succeeded. Runs that name a single file end with 0.
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.err, "");
  // The listing shows the values from before the change.
  EXPECT_NE(run.out.find("001 " + Field("|-a.c") + "         4 a--- "), std::string::npos);
  for (const char* name : {"a.c", "b.c", "ro.c"}) {
    // Read-only shows in the permission bits and the other attributes in the stored value: 0x20 |
    // 0x01 with 0x20 cleared is 0x01, which leaves 0x00 to store.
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
  // No digit 1 is given, yet h.c is found, because the option itself names the hidden bit.
  // Clearing 0x02 from 0x22 leaves 0x20.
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
  // An empty string means that no value was ever stored, so the file inside was not touched.
  EXPECT_EQ(StoredBits(File("sub/s.c")), "");

  // Mode A on the same path changes the files inside and not the directory. s.c has no stored
  // value and counts as archive, so 0x20 | 0x02 gives 0x22, while sub keeps the 0x02 of the first
  // run.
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
  // The root of the real file system must not have gained a stored value.
  EXPECT_EQ(StoredBits("/"), "");
}

TEST_F(DirChangeTree, DateAndTimeOfEveryFileInTheTree) {
  DirRunResult run = RunDir({"-D1991-04-01T09:30:01S", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("001 " + Field("|-a.c") + "         4 a--- 2021-03-04 05:06\n"),
            std::string::npos);
  // The time stamp counts in units of two seconds, so the given 09:30:01 is kept as 09:30:00.
  const time_t want = LocalTime(1991, 4, 1, 9, 30, 0);
  for (const char* name : {"a.c", "b.c", "ro.c", "sub/s.c"}) {
    EXPECT_EQ(ModificationTime(File(name)), want) << name;
  }
  // The odd second shows that h.c was never rewritten: a stamp that went through the two-second
  // units would end in 06.
  EXPECT_EQ(ModificationTime(File("h.c")), LocalTime(2021, 3, 4, 5, 6, 7));
  // Directories are never changed; attributes are put back.
  EXPECT_EQ(ModificationTime(File("sub")), LocalTime(2021, 3, 4, 5, 6, 7));
  // ChangeDateTime gives each file the plain archive attribute before it opens it, so ro.c is
  // writable for a moment and must come back as 0444.
  EXPECT_EQ(Permissions(File("ro.c")), 0444u);
  EXPECT_EQ(StoredBits(File("h.c")), "0x22");
}

TEST_F(DirChangeTree, TimeOnlyOnAReadOnlyFile) {
  // With no date given, the date comes from the entry found. The read-only attribute has to be
  // lifted first, or the open for writing would fail.
  DirRunResult run = RunDir({"-DT12:00:00", "t\\ro.c"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ModificationTime(File("ro.c")), LocalTime(2021, 3, 4, 12, 0, 0));
  EXPECT_EQ(Permissions(File("ro.c")), 0444u);
  EXPECT_NE(RunDir({"t\\ro.c"}).out.find(" a--r 2021-03-04 12:00\n"), std::string::npos);
}

TEST_F(DirChangeTree, DateOnlyKeepsTheTime) {
  // 1992 is a leap year, so 29 February must be accepted.
  DirRunResult run = RunDir({"-D1992-02-29", "t\\a.c"});
  EXPECT_EQ(run.status, 0);
  // The kept time has two-second units: 05:06:07 becomes 05:06:06.
  EXPECT_EQ(ModificationTime(File("a.c")), LocalTime(1992, 2, 29, 5, 6, 6));
}

TEST(DirChanges, AFailedChangeIsReportedAndTheWalkGoesOn) {
  // Run without rights, a file of another owner cannot be changed.
  TempDir dir;
  // The name sorts before a.c, so that the file that fails comes first and a.c shows whether the
  // walk went on.
  std::string theirs = dir.Write("t/0theirs.c", "x");
  std::string mine = dir.Write("t/a.c", "x");
  SetStamp(mine);
  OpenToEveryone(dir.path());
  const struct passwd* nobody = getpwnam("nobody");
  if (geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to give a.c to nobody";
  ASSERT_EQ(chown(mine.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  // Both results come back joined in one string. The second run meets a.c already made read-only
  // by the first, so it must also lift and restore that attribute.
  RightlessRun run = RunWithoutRights([] {
    DirRunResult attr = RunDir({"-A+R", "t"});
    DirRunResult date = RunDir({"-DT10:00:00", "t"});
    return std::to_string(attr.status) + "|" + attr.err + "|" + std::to_string(date.status) +
           "|" + date.err;
  });
  if (!run.ran) GTEST_SKIP() << run.why;
  // Each failure is reported for its file and the walk goes on with the
  // next; the failures leave the exit status as it is.
  EXPECT_EQ(run.text,
            "18|ZELDIR004 : FAILED IN CHANGING ATTRIBUTE !! rc=5\n"
            "|18|ZELDIR006 : FILE OPEN ERROR !! rc=5\n");
  // Code 5 is access denied. Mode A fails for the other owner's file when the attribute is set;
  // mode D gets past that step and fails at the open, hence the two message numbers.
  EXPECT_EQ(Permissions(mine), 0444u);
  EXPECT_EQ(ModificationTime(mine), LocalTime(2021, 3, 4, 10, 0, 0));
  EXPECT_NE(Permissions(theirs) & 0200, 0u);
}

TEST(DirChanges, ANameHoldingABackslashIsNeitherListedNorChanged) {
  // Read as a path, the name would lead to r/victim.c.
  TempDir dir;
  std::string victim = dir.Write("r/victim.c", "v");
  SetStamp(victim);
  // One file name with backslashes in it. Taken as a path from r/tree, it would enter x, climb two
  // levels to r and end at victim.c.
  dir.Write("r/tree/x\\..\\..\\victim.c", "a");
  // The mode a new file gets depends on the umask, so it is read here and not assumed.
  const mode_t made = Permissions(victim);
  for (const char* option : {"-A+R", "-D1991-04-01"}) {
    DirRunResult run = RunDir({option, "r/tree"});
    EXPECT_EQ(run.status, 18) << option;
    EXPECT_EQ(run.err, "") << option;
    EXPECT_NE(run.out.find("*** FILE COUNT    : 0\n"), std::string::npos) << run.out;
  }
  EXPECT_EQ(Permissions(victim), made);
  EXPECT_EQ(ModificationTime(victim), LocalTime(2021, 3, 4, 5, 6, 7));
}

// A tree with links that lead out of it: t/a.c, t/lf.c -> out/f.c,
// t/ld -> out/d (holding g.c); every entry stamped 2021-03-04 05:06:07.
class DirChangeLinks : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"out/f.c", "out/d/g.c", "t/a.c"}) SetStamp(dir_.Write(name, "data"));
    // A relative link target is resolved from the directory that holds the link, here t.
    ASSERT_EQ(symlink("../out/f.c", Path("t/lf.c").c_str()), 0);
    ASSERT_EQ(symlink("../out/d", Path("t/ld").c_str()), 0);
    if (!StoreBits(Path("t/a.c"), "0x20")) GTEST_SKIP() << "no extended attributes here";
    // Taken before any run; it serves for g.c as well, which was written in the same way.
    made_mode_ = Permissions(Path("out/f.c"));
  }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  // out/f.c and out/d/g.c as they were made.
  void ExpectOutsideUntouched() const {
    for (const char* name : {"out/f.c", "out/d/g.c"}) {
      EXPECT_EQ(Permissions(Path(name)), made_mode_) << name;
      EXPECT_EQ(StoredBits(Path(name)), "") << name;
      EXPECT_EQ(ModificationTime(Path(name)), LocalTime(2021, 3, 4, 5, 6, 7)) << name;
    }
  }

  TempDir dir_;
  mode_t made_mode_ = 0;
};

TEST_F(DirChangeLinks, NothingIsChangedThroughALinkMetDuringTheWalk) {
  // The runs share one tree, so their changes add up on t/a.c: read-only, then the date, then the
  // hidden bit. The date run therefore also has to get through a read-only file.
  for (const char* option : {"-A+RS", "-D1991-04-01S", "-A+HS"}) {
    SCOPED_TRACE(option);
    DirRunResult run = RunDir({option, "t"});
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(run.err, "");
    // What the links lead to is listed as a listing shows it.
    EXPECT_NE(run.out.find("002 " + Field("|-lf.c") + "         4 a--- " + kStampText),
              std::string::npos)
        << run.out;
    // g.c is 001 although lf.c is 002, because the numbering starts again in the subdirectory.
    EXPECT_NE(run.out.find("001 " + Field("| |-g.c") + "         4 a--- " + kStampText),
              std::string::npos)
        << run.out;
    ExpectOutsideUntouched();
  }
  // The file of the tree itself was changed each time.
  EXPECT_EQ(Permissions(Path("t/a.c")), 0444u);
  EXPECT_EQ(StoredBits(Path("t/a.c")), "0x22");
  // The kept time 05:06:07 drops to 05:06:06 in two-second units.
  EXPECT_EQ(ModificationTime(Path("t/a.c")), LocalTime(1991, 4, 1, 5, 6, 6));
}

TEST_F(DirChangeLinks, ALinkNamedOnTheCommandLineIsFollowed) {
  // The same link leaves out/f.c alone when a walk meets it; named as the argument, it passes the
  // change on to its target.
  EXPECT_EQ(RunDir({"-A+R", "t\\lf.c"}).status, 0);
  EXPECT_EQ(Permissions(Path("out/f.c")), 0444u);
  EXPECT_EQ(RunDir({"-DT10:00:00S", "t\\ld"}).status, 18);
  EXPECT_EQ(ModificationTime(Path("out/d/g.c")), LocalTime(2021, 3, 4, 10, 0, 0));
  // Mode O reaches the linked directory itself, so the hidden bit is stored on out/d.
  EXPECT_EQ(RunDir({"-O+H", "t\\ld"}).status, 0);
  EXPECT_EQ(StoredBits(Path("out/d")), "0x02");
}

}  // namespace
