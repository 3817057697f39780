// Listings of temporary trees: entry lines, tree marks, headers and totals.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dir/test_run.h"
#include "platform/test_support.h"

namespace {

// Nothing is put between the pieces, so each has to bring its own newline; one piece may hold
// several lines, as a Summary does.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The newlines are dropped and empty lines inside the text are kept as empty strings. A newline at
// the very end gives no extra empty line, and a last line without one is still returned.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// "    " + name field + "   <DIR>   ---- " + stamp: a directory without
// stored bits.
std::string DirLine(const std::string& field) {
  // The four leading spaces stand where a file line has its three-digit number and a space, and
  // the 11 characters around <DIR> are as wide as the size column with its two spaces, so both
  // kinds of line align. The directory must have been given the fixed stamp, or the text will not
  // match.
  return "    " + Field(field) + "   <DIR>   ---- " + kStampText + "\n";
}

// A file line: number, name field, size in 9 columns, attribute text, stamp.
std::string FileLine(const char* number, const std::string& field, const char* size9,
                     const char* attr) {
  // The size is not padded here: the caller passes it already 9 characters wide, as the listing's
  // %9ld prints it, for example eight spaces and "3".
  return std::string(number) + " " + Field(field) + " " + size9 + " " + attr + " " + kStampText +
         "\n";
}

// The text starts with the empty line that sets the totals off from the listing. The sub-directory
// line exists only for a count other than 0, so Summary(2, 0) ends after the file count.
std::string Summary(int files, int subdirs) {
  std::string text = "\n*** FILE COUNT    : " + std::to_string(files) + "\n";
  if (subdirs != 0) text += "*** SUB-DIR COUNT : " + std::to_string(subdirs) + "\n";
  return text;
}

// One tree is listed with three sets of options. The folder "sub" is neither listed nor counted in
// any of them, because without S the search does not ask for directories; that is why it needs no
// stamp.
TEST(DirListing, HiddenAndSystemFilesComeWithTheDigits) {
  TempDir dir;
  SetStamp(dir.Write("a.c", "abc"));
  SetStamp(dir.Write(".hid", "x"));
  const std::string sys = dir.Write("sys.bin", "zz");
  SetStamp(sys);
  const std::string ro = dir.Write("ro.txt", "four");
  SetStamp(ro);
  chmod(ro.c_str(), 0444);
  dir.MakeDir("sub");
  // 0x24 is the archive bit 0x20 plus the system bit 0x04, shown as "as--" in the last row.
  // Without extended attributes the file would count as an ordinary one and change the expected
  // lists, so the test is skipped.
  if (!StoreBits(sys, "0x24")) GTEST_SKIP() << "no extended attributes here";

  const std::string header = "    <DIR> " + dir.DosPath() + " \n";
  // Options of one run and the pieces expected after the drive lines. No digit gives 2 files, 1
  // adds the hidden one, 2 adds the hidden and the system one; the numbers shift because they
  // count listed files only.
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> lines;
  };
  const Row kRows[] = {
      {{},
       {header, FileLine("001", "|-a.c", "        3", "a---"),
        FileLine("002", "|-ro.txt", "        4", "a--r"), Summary(2, 0)}},
      {{"-L1"},
       {header, FileLine("001", "|-.hid", "        1", "a-h-"),
        FileLine("002", "|-a.c", "        3", "a---"),
        FileLine("003", "|-ro.txt", "        4", "a--r"), Summary(3, 0)}},
      {{"-2"},
       {header, FileLine("001", "|-.hid", "        1", "a-h-"),
        FileLine("002", "|-a.c", "        3", "a---"),
        FileLine("003", "|-ro.txt", "        4", "a--r"),
        FileLine("004", "|-sys.bin", "        2", "as--"), Summary(4, 0)}},
  };
  for (const Row& row : kRows) {
    DirRunResult run = RunDir(row.args);
    // 18 is the code for no more files: the directory was read to its end, which is how a listing
    // that went well finishes.
    EXPECT_EQ(run.status, 18) << testing::PrintToString(row.args);
    EXPECT_EQ(run.err, "");
    // The free space of the disk can change between runs, so it is taken out before the exact
    // comparison.
    EXPECT_EQ(WithoutFreeArea(run.out), kDriveLines + Join(row.lines))
        << testing::PrintToString(row.args);
  }
}

// T: a.c, sub/b.h, sub/deep/, zz/c.c, and the hidden .hid/x.c that only
// the digits 1 and 2 bring in.
class DirSmallTree : public testing::Test {
 protected:
  // Creating an entry changes the modification time of its directory, so the directories are
  // stamped only after the last write. The hidden folder and its file get no stamp: they appear
  // only in a name list, which prints none.
  void SetUp() override {
    SetStamp(dir_.Write("t/a.c", "abc"));
    SetStamp(dir_.Write("t/sub/b.h", "bb"));
    dir_.MakeDir("t/sub/deep");
    SetStamp(dir_.Write("t/zz/c.c", "c"));
    dir_.Write("t/.hid/x.c", "x");
    for (const char* d : {"t/sub/deep", "t/sub", "t/zz", "t"}) SetStamp(dir_.path() + "/" + d);
    // The typed part of a path is shown in upper case, hence "T" for the folder "t", while names
    // found by the search keep their case.
    top_ = dir_.DosPath() + "\\T";
  }
  TempDir dir_;
  std::string top_;
};

// File numbers start again at 001 in each directory, since the counter is local to one call of
// DirListTree. "deep" is empty and prints nothing, so it gets no line of bars; "sub" and "zz" each
// printed something at level 1 and get one bar. The top level never gets one.
TEST_F(DirSmallTree, TreeWithSpacerLines) {
  DirRunResult run = RunDir({"-LS", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(WithoutFreeArea(run.out),
            kDriveLines + Join({
                              "    <DIR> " + top_ + " \n",
                              FileLine("001", "|-a.c", "        3", "a---"),
                              DirLine("|-sub"),
                              FileLine("001", "| |-b.h", "        2", "a---"),
                              DirLine("| |-deep"),
                              "    |\n",
                              DirLine("|-zz"),
                              FileLine("001", "| |-c.c", "        1", "a---"),
                              "    |\n",
                              Summary(3, 3),
                          }));
}

// The pattern does not filter directories: "sub" and "deep" are still listed and entered. b.h is
// passed over without using up a number or a count, so the totals are 2 files and 3 directories,
// and "sub" still ends with a bar because "deep" was printed in it.
TEST_F(DirSmallTree, PatternAppliesToFilesOfEveryLevel) {
  DirRunResult run = RunDir({"-S", "t\\*.c"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(WithoutFreeArea(run.out),
            kDriveLines + Join({
                              "    <DIR> " + top_ + " \n",
                              FileLine("001", "|-a.c", "        3", "a---"),
                              DirLine("|-sub"),
                              DirLine("| |-deep"),
                              "    |\n",
                              DirLine("|-zz"),
                              FileLine("001", "| |-c.c", "        1", "a---"),
                              "    |\n",
                              Summary(2, 3),
                          }));
}

TEST_F(DirSmallTree, SingleFileAndRelativePaths) {
  DirRunResult file = RunDir({"t/sub/b.h"});
  // A file named in full ends with 0, whereas the listing of a directory ends with 18, even if
  // that holds a single file as "zz" does below.
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(WithoutFreeArea(file.out),
            kDriveLines + Join({
                              "    <DIR> " + top_ + "\\SUB \n",
                              FileLine("001", "|-b.h", "        2", "a---"),
                              Summary(1, 0),
                          }));

  // The current directory belongs to the whole process, so the run above, whose path starts at the
  // temporary directory, has to come before this change.
  std::filesystem::current_path(dir_.path() + "/t/sub");
  // The current directory in its real case, the typed rest upper case.
  DirRunResult up = RunDir({"..\\zz"});
  EXPECT_EQ(up.status, 18);
  EXPECT_EQ(WithoutFreeArea(up.out),
            kDriveLines + Join({
                              "    <DIR> " + dir_.DosPath() + "\\t\\ZZ \n",
                              FileLine("001", "|-c.c", "        1", "a---"),
                              Summary(1, 0),
                          }));
}

// Mode F prints full paths instead of entry lines, and its numbers run on through the whole tree,
// unlike those of mode L. Directories are not printed but still counted, because DirPrintEntry
// counts even when its output is suppressed. With the digit 1 the folder .hid is entered too,
// which makes 4 files and 4 directories.
TEST_F(DirSmallTree, FileNameListNumbersEveryFile) {
  DirRunResult run = RunDir({"-FS", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(WithoutFreeArea(run.out), kDriveLines + Join({
                                                        "001 " + top_ + "\\a.c\n",
                                                        "002 " + top_ + "\\sub\\b.h\n",
                                                        "003 " + top_ + "\\zz\\c.c\n",
                                                        Summary(3, 3),
                                                    }));
  DirRunResult hidden = RunDir({"-FS1", "t"});
  EXPECT_EQ(WithoutFreeArea(hidden.out), kDriveLines + Join({
                                                           "001 " + top_ + "\\a.c\n",
                                                           "002 " + top_ + "\\.hid\\x.c\n",
                                                           "003 " + top_ + "\\sub\\b.h\n",
                                                           "004 " + top_ + "\\zz\\c.c\n",
                                                           Summary(4, 4),
                                                       }));
  DirRunResult single = RunDir({"-F", "t\\zz\\c.c"});
  EXPECT_EQ(single.status, 0);
  // The folder "zz" was typed and appears in upper case; the file name was found and keeps its
  // case.
  EXPECT_EQ(WithoutFreeArea(single.out), kDriveLines + Join({
                                                           "001 " + top_ + "\\ZZ\\c.c\n",
                                                           Summary(1, 0),
                                                       }));
}

TEST_F(DirSmallTree, MissingPathHasNoSummary) {
  struct Row {
    const char* path;
    int status;
  };
  // A missing file in an existing folder gives 18, a plain name below a missing folder 3 (path not
  // found), and a pattern below a missing folder 18 again.
  for (Row row : {Row{"t\\nosuch.c", 18}, Row{"t\\nodir\\x.c", 3}, Row{"t\\nodir\\*.c", 18}}) {
    DirRunResult run = RunDir({"-L", row.path});
    EXPECT_EQ(run.status, row.status) << row.path;
    EXPECT_EQ(run.out, kDriveLines) << row.path;
    // This message has no code and no path line, unlike the one for a directory of the walk that
    // cannot be searched.
    EXPECT_EQ(run.err, "ZELDIR003 : FILE NOT FOUND !!\n") << row.path;
  }
}

TEST(DirListing, UnansweredFileSystemQueries) {
  // Drive D: does not exist here: no label and no free-space figure come
  // back, so the label shows empty and the FREE AREA line is left out.
  DirRunResult run = RunDir({"D:\\"});
  // 15 is the code for an invalid drive. The totals are printed all the same, unlike for a missing
  // path on an existing drive.
  EXPECT_EQ(run.status, 15);
  EXPECT_EQ(run.out,
            "*** DRIVE NAME    : D\n"
            "*** VOLUME LABEL  : \n"
            "\n"
            "\n"
            "*** FILE COUNT    : 0\n");
}

TEST(DirListing, ParameterErrorsPrintTheUsage) {
  // The last option carries a date of 8 characters where ParseDirDate needs the 10 of
  // "yyyy-mm-dd".
  for (const char* option : {"-X", "-L+A", "-A+Q", "-D91-04-01"}) {
    DirRunResult run = RunDir({option, "."});
    EXPECT_EQ(run.status, -1) << option;
    EXPECT_EQ(run.out, "") << option;
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // message comes first; the next check fixes the whole error text at four lines.
    EXPECT_EQ(run.err.rfind("ZELDIR001 : ZELDIR Ver2.1 PARAMETER ERROR !!!\n", 0), 0u) << option;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 4) << option;
  }
}

TEST(DirListing, PathHeaderComesBackEverySixtyLines) {
  TempDir dir;
  // 125 files are enough for a third header before file 119 and too few for a fourth, which would
  // come before file 178. No stamps are set because only the start of each line is compared.
  for (int i = 0; i < 125; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t/f%03d.c", i);
    dir.Write(name, "");
  }
  DirRunResult run = RunDir({"t"});
  const std::string header = "    <DIR> " + dir.DosPath() + "\\T ";
  std::vector<std::string> lines = SplitLines(run.out);
  std::vector<std::string> after_header;
  // The bound i + 1 keeps the look at the following line inside the vector, also when there are no
  // lines. Nine characters hold the number, the "|-" and three characters of the name: file 60 is
  // f059.c, so its line starts with "060 |-f05".
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] == header) after_header.push_back(lines[i + 1].substr(0, 9));
  }
  // The header itself is a counted line: the line count is 60 again before
  // the 60th file and 120 before the 119th.
  EXPECT_EQ(after_header, (std::vector<std::string>{"001 |-f00", "060 |-f05", "119 |-f11"}));
}

// The lengths sit around the edge of the field: 50 splits into 37 and 13, 37 fits exactly and must
// not start a second line, and 80 splits into 37, 37 and 6. The 45 characters of the directory
// split into 39 and 6.
TEST(DirListing, LongNamesContinueBehindTheIndentation) {
  TempDir dir;
  const std::string name50 = "a123456789b123456789c123456789d123456789e123456789";
  const std::string name37 = "b123456789c123456789d123456789e123456";
  const std::string name80 = "c" + std::string(79, 'x');
  const std::string dir45 = "d" + std::string(44, 'y');
  for (const std::string& name : {name50, name37, name80})
    SetStamp(dir.Write("t/d1/d2/" + name, ""));
  SetStamp(dir.MakeDir("t/d1/" + dir45));

  DirRunResult run = RunDir({"-LS", "t"});
  // Level 2 leaves 37 characters of the field for the name, level 1 39.
  const std::string level2 = "| | |-" + name50.substr(0, 37) + " +\n" +
                             FileLine("001", "| | |-" + name50.substr(37), "        0", "a---") +
                             FileLine("002", "| | |-" + name37, "        0", "a---") + "| | |-" +
                             name80.substr(0, 37) + " +\n" + "| | |-" + name80.substr(37, 37) +
                             " +\n" +
                             FileLine("003", "| | |-" + name80.substr(74), "        0", "a---");
  // Only this block is looked for, because d1 and d2 have no fixed stamp. Filled pieces have no
  // number and no leading spaces; the number and the other columns come with the last piece.
  EXPECT_NE(run.out.find(level2), std::string::npos) << run.out;
  const std::string level1 =
      "| |-" + dir45.substr(0, 39) + " +\n" + DirLine("| |-" + dir45.substr(39));
  EXPECT_NE(run.out.find(level1), std::string::npos) << run.out;
}

// The entries of "t" are level 0, so those of d16 are level 16, where the indentation starts again
// from the left between an opening and a closing marker.
TEST(DirListing, LevelMarkersEverySixteenLevels) {
  TempDir dir;
  // t/d01/.../d16 holds f.c and d17, which holds g.c.
  std::string rel = "t";
  for (int level = 1; level <= 16; ++level) {
    char name[8];
    std::snprintf(name, sizeof name, "/d%02d", level);
    rel += name;
  }
  SetStamp(dir.Write(rel + "/f.c", "f"));
  SetStamp(dir.Write(rel + "/d17/g.c", "g"));
  SetStamp(dir.path() + "/" + rel + "/d17");
  // Works upwards from d16 to d01 by cutting off the last name, and stops at "t", which is never
  // printed as an entry.
  for (std::string d = rel; d != "t"; d = d.substr(0, d.rfind('/'))) SetStamp(dir.path() + "/" + d);

  std::string expected = std::string(kDriveLines) + "    <DIR> " + dir.DosPath() + "\\T \n";
  std::string path = dir.DosPath() + "\\T";
  std::string indent;
  for (int level = 1; level <= 16; ++level) {
    char name[8];
    std::snprintf(name, sizeof name, "d%02d", level);
    expected += DirLine(indent + "|-" + name);
    indent += "| ";
    path += std::string("\\") + name;
  }
  // The path of d16 is longer than one header piece of 67 characters.
  ASSERT_GT(path.size(), 67u);
  // Between 68 and 134 characters the path fills exactly two header pieces, which is the form
  // built below.
  ASSERT_LE(path.size(), 134u);
  const std::string header =
      "    <DIR> " + path.substr(0, 67) + " +\n" + "          " + path.substr(67) + "\n";
  expected += " <<< DIR LEVEL 16\n" + header;
  expected += FileLine("001", "|-f.c", "        1", "a---");
  expected += DirLine("|-d17");
  expected += FileLine("001", "| |-g.c", "        1", "a---");
  expected += "    |\n";
  // The closing marker shows level - 16 and level - 1, here 0 and 15. No bars follow for levels 15
  // to 1: the bar printed after g.c set spacer_done, and no entry printed since has cleared it.
  expected += header + "     <<<  0    DIR LEVEL    15 >>>\n";
  expected += Summary(2, 17);

  DirRunResult run = RunDir({"-LS", "t"});
  EXPECT_EQ(run.status, 18);
  EXPECT_EQ(WithoutFreeArea(run.out), expected);
}

// The marker of this pass has five leading spaces, that of the file pass one. With x.h in d16 the
// marker opens and closes around nothing; with d16 empty there is no marker at all.
TEST(DirListing, LevelMarkerOfTheSubdirectoryPass) {
  // t/d01/.../d16 listed with the pattern *.C: d16 holds a file the pattern
  // passes over, so only the subdirectory pass finds an entry there, or
  // nothing at all.
  struct Row {
    const char* file;
    bool marker;
  };
  for (Row row : {Row{"x.h", true}, Row{nullptr, false}}) {
    SCOPED_TRACE(row.marker);
    TempDir dir;
    std::string rel = "t";
    for (int level = 1; level <= 16; ++level) {
      char name[8];
      std::snprintf(name, sizeof name, "/d%02d", level);
      rel += name;
    }
    dir.MakeDir(rel);
    if (row.file != nullptr) dir.Write(rel + "/" + row.file, "h");
    for (std::string d = rel; d != "t"; d = d.substr(0, d.rfind('/'))) {
      SetStamp(dir.path() + "/" + d);
    }

    std::string expected = std::string(kDriveLines) + "    <DIR> " + dir.DosPath() + "\\T \n";
    std::string path = dir.DosPath() + "\\T";
    std::string indent;
    for (int level = 1; level <= 16; ++level) {
      char name[8];
      std::snprintf(name, sizeof name, "d%02d", level);
      expected += DirLine(indent + "|-" + name);
      indent += "| ";
      path += std::string("\\") + name;
    }
    const std::string header =
        "    <DIR> " + path.substr(0, 67) + " +\n" + "          " + path.substr(67) + "\n";
    if (row.marker) {
      expected += "     <<< DIR LEVEL 16\n" + header;
      expected += header + "     <<<  0    DIR LEVEL    15 >>>\n";
    }
    // d15 printed the line of d16: its subtree ends with fifteen bars.
    expected += "    | | | | | | | | | | | | | | |\n";
    // The outer levels add no bars of their own, because the line of fifteen sets spacer_done. x.h
    // is not counted, so both rows end with the same totals.
    expected += Summary(0, 16);

    DirRunResult run = RunDir({"-LS", "t\\*.c"});
    EXPECT_EQ(run.status, 18);
    EXPECT_EQ(WithoutFreeArea(run.out), expected);
  }
}

TEST(DirListing, TreesDeeperThanTheOldPathBufferStillList) {
  TempDir dir;
  std::string rel = "t";
  // Ten names of 60 characters and their separators add 610 characters, so the path passes 512
  // whatever the length of the temporary directory.
  for (int level = 0; level < 10; ++level)
    rel += "/" + std::string(60, static_cast<char>('a' + level));
  dir.Write(rel + "/bottom.c", "");
  DirRunResult run = RunDir({"-FS", "t"});
  EXPECT_EQ(run.status, 18);
  std::string full = dir.DosPath() + "\\T";
  // Copying starts at 1 because the leading "t" is already there as "T"; slashes become
  // backslashes as in the printed path.
  for (size_t at = 1; at < rel.size(); ++at) full += rel[at] == '/' ? '\\' : rel[at];
  full += "\\bottom.c";
  ASSERT_GT(full.size(), 512u);
  EXPECT_NE(run.out.find("001 " + full + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("*** SUB-DIR COUNT : 10\n"), std::string::npos);
}

}  // namespace

TEST(DirListing, LinkBackIntoTheWalkIsListedButNotEntered) {
  TempDir dir;
  dir.Write("t/a.c", "a");
  // A relative link target is resolved from the folder that holds the link, so ".." is the parent
  // of "t" and "." is "t" itself.
  ASSERT_EQ(symlink("..", (dir.path() + "/t/up").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir.path() + "/t/self").c_str()), 0);
  DirRunResult run = RunDir({"-LS", "t"});
  EXPECT_EQ(run.status, 18);
  // t/self is t itself: listed, not entered. t/up leads to the parent, which
  // is entered; its t, the start of the walk, is listed but not entered.
  EXPECT_NE(run.out.find("    |-self "), std::string::npos);
  EXPECT_NE(run.out.find("    | |-t "), std::string::npos);
  // Three bars would be an entry at level 2. The walk compares device and inode with the
  // directories it is currently inside, so it stops at the second "t"; the count of 3 is self, up
  // and that "t".
  EXPECT_EQ(run.out.find("| | |-"), std::string::npos);
  EXPECT_NE(run.out.find("*** FILE COUNT    : 1\n*** SUB-DIR COUNT : 3\n"), std::string::npos);
}

TEST(DirListing, FolderThatCannotBeReadIsReportedByName) {
  TempDir dir;
  dir.Write("t/a.c", "a");
  dir.Write("t/noread/x.c", "x");
  dir.Write("t/z/b.c", "b");
  OpenToEveryone(dir.path());
  chmod((dir.path() + "/t/noread").c_str(), 0);
  // A privileged user can read a folder whatever its mode, so the runs are made without rights. If
  // the folder is readable even then, the word "rights" comes back and the test is skipped.
  RightlessRun run = RunWithoutRights([] {
    if (access("t/noread", R_OK) == 0) return std::string("rights");
    std::string text;
    for (const char* path : {"t", "t\\noread"}) {
      // Status, error text and output of each run are joined in this order and closed by the
      // character 1, at which the two runs are separated again.
      DirRunResult r = RunDir({"-LS", path});
      text += std::to_string(r.status) + "\n" + r.err + WithoutFreeArea(r.out) + "\x01";
    }
    return text;
  });
  // The mode is restored before a skip or a failed assertion can leave the test, so that the
  // folder does not stay unreadable when the tree is removed.
  chmod((dir.path() + "/t/noread").c_str(), 0755);
  if (!run.ran) GTEST_SKIP() << run.why;
  if (run.text == "rights") GTEST_SKIP() << "the user without rights still reads the folder";
  const std::string top = dir.DosPath() + "\\T";
  size_t cut = run.text.find('\x01');
  ASSERT_NE(cut, std::string::npos) << run.text;
  const std::string tree = run.text.substr(0, cut);
  const std::string named = run.text.substr(cut + 1);
  // The walk names the folder and goes on; the run ends with its code.
  EXPECT_EQ(tree.substr(0, tree.find("*** DRIVE")),
            "5\nZELDIR003 : FILE NOT FOUND !! rc=5\n path:" + top + "\\noread\n");
  EXPECT_NE(tree.find("001 " + Field("|-a.c")), std::string::npos) << tree;
  EXPECT_NE(tree.find("    " + Field("|-noread") + "   <DIR>"), std::string::npos) << tree;
  EXPECT_NE(tree.find("001 " + Field("| |-b.c")), std::string::npos) << tree;
  // The two files are a.c and b.c: "z" is listed after the failed folder, which itself still
  // counts as one of the two directories. The later searches end with 18, but level 0 returns the
  // first failure, 5.
  EXPECT_NE(tree.find(Summary(2, 2)), std::string::npos) << tree;
  // Named directly, the folder has its typed name in upper case. No entry was listed, so no path
  // header appears between the drive lines and the totals.
  EXPECT_EQ(named, "5\nZELDIR003 : FILE NOT FOUND !! rc=5\n path:" + top + "\\NOREAD\n" +
                       kDriveLines + Summary(0, 0) + "\x01");
}
