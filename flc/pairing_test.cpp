/*
 * Checks how two paths become pairs of files and which report the pairs give. One test feeds
 * FlcChoosePairing a table of resolved paths; the others lay out small trees in a temporary
 * directory, run the comparison through RunFlc and check the text it puts out. The block helpers
 * build the expected report, joined in the order the walk must keep: first the names found in tree
 * 1, then those that tree 2 alone holds.
 */
#include "flc/pairing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>

#include "flc/test_run.h"
#include "platform/modules.h"

namespace {

const std::string kSame = " *** THESE ARE FILES OF THE SAME DATA.\n";
const std::string kNotFound = " *** FILE NOT FOUND!!\n";

// The block of a pair of which both files exist and are equal.
std::string SameBlock(const std::string& name1, const std::string& name2, long size) {
  return kSeparator + "\n" + "FILE NAME 1: " + name1 + "\n" + InfoLine(size) +
         "FILE NAME 2: " + name2 + "\n" + InfoLine(size) + kSame + "\n\n";
}
// The block of a pair whose second file is missing (pass 1).
std::string OnlyFirstBlock(const std::string& name1, const std::string& name2, long size) {
  return kSeparator + "\n" + "FILE NAME 1: " + name1 + "\n" + InfoLine(size) +
         "FILE NAME 2: " + name2 + "\n" + kNotFound + "\n\n";
}
// The block of a pair whose first file is missing.
std::string OnlySecondBlock(const std::string& name1, const std::string& name2, long size) {
  return kSeparator + "\n" + "FILE NAME 1: " + name1 + "\n" + kNotFound + "FILE NAME 2: " + name2 +
         "\n" + InfoLine(size) + "\n\n";
}

TEST(FlcChoosePairing, KindAndSharedName) {
  struct Case {
    ResolvedPath one;
    ResolvedPath two;
    bool subdirs;
    int kind;
    // Stays empty for two plain files, as the plan is returned before a name is chosen. With
    // option S the kind goes up by two: X.C against *.* turns from 2 into 4, and two patterns from
    // 3 into 5.
    const char* name;
  } cases[] = {
      {{"C:", "A.C", false}, {"C:", "B.C", false}, false, kPairFiles, ""},
      {{"C:", "A.C", false}, {"C:", "B.C", false}, true, kPairFiles, ""},
      {{"C:", "X.C", false}, {"D", "*.*", true}, false, kPairFileAndDirectory, "X.C"},
      {{"C:", "*.*", true}, {"D", "X.C", false}, false, kPairFileAndDirectory, "X.C"},
      {{"C:", "*.*", true}, {"D", "X.C", false}, true, kPairFileAndTree, "X.C"},
      {{"C:", "*.C", true}, {"D", "*.*", true}, false, kPairPatterns, "*.C"},
      {{"C:", "*.*", true}, {"D", "*.H", true}, false, kPairPatterns, "*.H"},
      {{"C:", "*.C", true}, {"D", "*.H", true}, true, kPairTrees, "*.C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.one.name + " " + c.two.name);
    PairPlan plan = FlcChoosePairing(c.one, c.two, c.subdirs);
    EXPECT_EQ(plan.kind, c.kind);
    EXPECT_EQ(plan.name, c.name);
  }
}

// Two trees: T1 holds a.c, b.h, only1.c and sub/s.c; T2 holds a.c, b.h,
// only2.c and sub/s.c, sub/new.c.
class FlcTrees : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tree : {"T1", "T2"}) {
      WriteStamped(dir_, std::string(tree) + "/a.c", "aaa");
      WriteStamped(dir_, std::string(tree) + "/b.h", "bb");
      WriteStamped(dir_, std::string(tree) + "/sub/s.c", "s");
    }
    WriteStamped(dir_, "T1/only1.c", "1");
    WriteStamped(dir_, "T2/only2.c", "22");
    WriteStamped(dir_, "T2/sub/new.c", "new");
  }
  // Typed directories are reported in capitals, while names found by the scan keep their case on
  // disk, hence T1 beside a.c.
  std::string One(const std::string& rest) { return dir_.DosPath() + "\\T1\\" + rest; }
  std::string Two(const std::string& rest) { return dir_.DosPath() + "\\T2\\" + rest; }

  TempDir dir_;
};

TEST_F(FlcTrees, DirectoriesPairByNameBothWays) {
  // Without -S the files in sub stay out of the report. Files held by both trees are reported in
  // the first pass and must not come again in the second.
  FlcResult r = RunFlc({"t1", "t2"});
  EXPECT_EQ(r.out, SameBlock(One("a.c"), Two("a.c"), 3) + SameBlock(One("b.h"), Two("b.h"), 2) +
                       OnlyFirstBlock(One("only1.c"), Two("only1.c"), 1) +
                       OnlySecondBlock(One("only2.c"), Two("only2.c"), 2));
  EXPECT_EQ(r.err, "");
}

TEST_F(FlcTrees, SubdirectoriesMirrorTheRelativePath) {
  // T2 counts as *.*, so path 1's *.c serves both sides and leaves out b.h. In both passes the
  // files of the top folder come before those of sub.
  FlcResult r = RunFlc({"-S", "T1\\*.c", "T2"});
  EXPECT_EQ(r.out, SameBlock(One("a.c"), Two("a.c"), 3) +
                       OnlyFirstBlock(One("only1.c"), Two("only1.c"), 1) +
                       SameBlock(One("sub\\s.c"), Two("sub\\s.c"), 1) +
                       OnlySecondBlock(One("only2.c"), Two("only2.c"), 2) +
                       OnlySecondBlock(One("sub\\new.c"), Two("sub\\new.c"), 3));
}

TEST_F(FlcTrees, PatternOfEitherSide) {
  // Path 1's pattern *.* gives way to path 2's.
  EXPECT_EQ(RunFlc({"T1", "T2/*.h"}).out, SameBlock(One("b.h"), Two("b.h"), 2));
  // Neither pattern is *.*, so path 1's *.h wins and path 2's *.c has no effect.
  EXPECT_EQ(RunFlc({"T1/*.h", "T2/*.c"}).out, SameBlock(One("b.h"), Two("b.h"), 2));
}

TEST_F(FlcTrees, DirectoryAgainstAFile) {
  WriteStamped(dir_, "a.c", "aaa");
  EXPECT_EQ(RunFlc({"T1", "a.c"}).out, SameBlock(One("a.c"), dir_.DosPath() + "\\a.c", 3));
  EXPECT_EQ(RunFlc({"a.c", "t2"}).out, SameBlock(dir_.DosPath() + "\\a.c", Two("a.c"), 3));
  // The directory lacks the file: pass 1 still names both.
  WriteStamped(dir_, "x.c", "x");
  FlcResult r = RunFlc({"T1", "x.c"});
  EXPECT_EQ(r.out, kSeparator + "\n" + "FILE NAME 1: " + One("x.c") + "\n" + kNotFound +
                       "FILE NAME 2: " + dir_.DosPath() + "\\x.c\n" + InfoLine(1) + "\n\n");
  // This pair skips the walk and is compared under pass 1, where a missing first file gives this
  // line besides the block.
  EXPECT_EQ(r.err, "ZELFLC033 : INTERNAL ERROR OF THIS PROGRAM !!\n");
}

TEST_F(FlcTrees, UnknownPathGivesTheUsageText) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"nothere", "T2"}, std::vector<std::string>{"T1", "T2\\no\\*.c"}}) {
    // One failing path is enough. A failure of path 1 ends the resolution before path 2 is
    // scanned, so the scan's own message comes once.
    FlcResult r = RunFlc(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "ZELDIRD01 : FILE NOT FOUND !!!\n"
              "ZELFLC001 : ZELFLC Ver2.0 PARAMETER ERROR !!\n"
              "ex) ZELFLC {-{J}{S}} [path name 1] [path name 2] {> output}\n"
              "+add)      {-O[file1 offset]} {-N[file2 offset]}\n"
              "ex) ZELFLC -E[G|Z|C] {-{J}{S}} {-T[4|8]} [path name 1] [path name 2] {> output}\n");
    EXPECT_EQ(r.status, 0);
  }
}

TEST_F(FlcTrees, PipesAreComparedAsEmptyWithoutWaiting) {
  for (const char* tree : {"T1", "T2"}) {
    std::string pipe = dir_.path() + "/" + tree + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    SetStamp(pipe);
  }
  // The pattern keeps a.c and the other files out, so the report holds the pipe alone. An open for
  // reading would block here for want of a writer.
  FlcResult r = RunFlc({"T1\\p*", "T2"});
  const std::string info =
      "             SIZE(        0),ATTRIBUTE(-s--),DATE/TIME(2021-03-04 05:06:08)\n";
  EXPECT_EQ(r.out, kSeparator + "\nFILE NAME 1: " + One("pipe") + "\n" + info +
                       "FILE NAME 2: " + Two("pipe") + "\n" + info + kSame + "\n\n");
}

TEST_F(FlcTrees, FoldersThatCannotBeReadAreNamedByTheScan) {
  dir_.MakeDir("noread1");
  dir_.MakeDir("noread2");
  OpenToEveryone(dir_.path());
  for (const char* folder : {"noread1", "noread2", "T2/sub"}) {
    chmod((dir_.path() + "/" + folder).c_str(), 0);
  }
  // Loaded before the rights go, so that the child need not reach the module.
  ModuleHandle module = nullptr;
  ASSERT_EQ(DosLoadModule("ZELDIR", &module), 0);
  RightlessRun child = RunWithoutRights([] {
    if (access("noread1", R_OK) == 0) return std::string("rights");
    FlcResult both = RunFlc({"noread1", "noread2"});
    // sub\s.c gets no block, as the search for its partner fails, and sub\new.c none either, as
    // the walk of tree 2 cannot list sub.
    FlcResult tree = RunFlc({"-S", "T1", "T2"});
    // The child hands back one string, so \x01 marks where one stream ends and the next begins.
    return both.err + both.out + "\x01" + tree.err + "\x01" + tree.out;
  });
  DosFreeModule(module);
  for (const char* folder : {"noread1", "noread2", "T2/sub"}) {
    chmod((dir_.path() + "/" + folder).c_str(), 0755);
  }
  if (!child.ran) GTEST_SKIP() << child.why;
  if (child.text == "rights") GTEST_SKIP() << "the user without rights still reads the folder";
  // The scan is given the paths in upper case.
  std::string upper = dir_.DosPath();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string failed = "ZELDIRD01 : FILE NOT FOUND !!! rc=5\n path:" + upper;
  // A pair whose second file lies in the folder that cannot be read is a
  // search error; the walk of tree 2 names the folder.
  EXPECT_EQ(child.text, failed + "\\NOREAD1\n" + failed + "\\NOREAD2\n\x01" +
                            "ZELFLC032 : FILE SEARCH ERROR !! rc=5\n" + failed + "\\T2\\sub\n\x01" +
                            SameBlock(One("a.c"), Two("a.c"), 3) +
                            SameBlock(One("b.h"), Two("b.h"), 2) +
                            OnlyFirstBlock(One("only1.c"), Two("only1.c"), 1) +
                            OnlySecondBlock(One("only2.c"), Two("only2.c"), 2));
}

TEST(FlcNames, NamesHoldingABackslashAreNotCompared) {
  // Read as paths, both names lead to s/secret: the same data, said wrongly.
  TempDir dir;
  dir.Write("s/secret", "SECRET");
  // On the host a backslash is an ordinary character, so this makes a file called ..\secret inside
  // t1. The two files differ, so a report of equal data would show that s/secret was read twice.
  dir.Write("s/t1/..\\secret", "in1");
  dir.Write("s/t2/..\\secret", "in2");
  FlcResult r = RunFlc({"s/t1", "s/t2"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(FlcLongNames, FullPathsBeyond143CharactersArePairedWhole) {
  TempDir dir;
  std::string deep;
  // Six levels of 33 characters and the file name of 24 make 222 characters below L1, whatever the
  // temporary directory is called.
  for (int i = 0; i < 6; ++i) deep += "/directory_level_" + std::to_string(i) + "_of_a_deep_tree";
  WriteStamped(dir, "L1" + deep + "/file_with_a_long_name.c", "long");
  WriteStamped(dir, "L2" + deep + "/file_with_a_long_name.c", "long");
  std::string rel = deep + "/file_with_a_long_name.c";
  for (char& c : rel) {
    if (c == '/') c = '\\';
  }
  std::string name1 = dir.DosPath() + "\\L1" + rel;
  std::string name2 = dir.DosPath() + "\\L2" + rel;
  ASSERT_GT(name1.size(), 200u);
  FlcResult r = RunFlc({"-S", "L1", "L2"});
  // A name is broken after 64 characters, and the rest is indented by 13 blanks, the width of
  // "FILE NAME 1: ". A name of 240 characters gives lines of 64, 64, 64 and 48.
  std::string lines1 = "FILE NAME 1: " + name1.substr(0, 64) + "\n";
  for (size_t at = 64; at < name1.size(); at += 64) {
    lines1 += "             " + name1.substr(at, 64) + "\n";
  }
  EXPECT_NE(r.out.find(lines1 + InfoLine(4)), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(kSame), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
