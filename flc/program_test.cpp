// The built programs: ZELFLC with the module loaded at run time and without
// it, ZELFLCR with the scan linked in, and the external compare runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "flc/test_run.h"
#include "platform/test_output_run.h"

namespace {

namespace fs = std::filesystem;

const std::string kSame = " *** THESE ARE FILES OF THE SAME DATA.\n";

// A folder of programs (copies of the built ones, stand-ins beside them), a
// work folder that is the current directory of the runs, and files to pair.
class FlcPrograms : public testing::Test {
 protected:
  void SetUp() override {
    programs_ = dir_.MakeDir("programs");
    work_ = dir_.MakeDir("work");
    CopyBuilt("ZELFLC", programs_, "ZELFLC");
    CopyBuilt("ZELFLCR", programs_, "ZELFLCR");
    CopyBuilt("libzeldir.so", programs_, "libzeldir.so");
    empty_path_ = dir_.MakeDir("nothing_on_path");
    // Both texts are 9 bytes long and differ only at offsets 5 to 7, which the expected lists and
    // PairBlock's info lines rely on.
    one_ = WriteStamped(dir_, "one/a.c", "text one\n");
    two_ = WriteStamped(dir_, "two/a.c", "text two\n");
  }
  // Copies one program under the four names that ZELFLC and ZELFLCR may start; it prints the
  // program name and the arguments it was given. Kept out of SetUp because the test of a program
  // that is not found needs them to be missing.
  void AddStandIns() {
    for (const char* name : {"ZELCMP", "ZELCMPR", "ZELCVW", "ZELCVWR"}) {
      CopyBuilt("zelflc_standin", programs_, name);
    }
  }
  // Runs in the work folder, so ../one leads to the trees and the ZELFLC_D files land where
  // WorkFile looks for them.
  FlcResult Run(const char* program, const std::vector<std::string>& args) {
    return RunProgram(programs_ + "/" + program, args, work_, empty_path_);
  }
  // Turns /tmp/x into C:\tmp\x. The case stays as it is, so a caller adds the capitals of typed
  // parts itself.
  std::string Dos(const std::string& host) {
    std::string dos = "C:";
    for (char c : host) dos += c == '/' ? '\\' : c;
    return dos;
  }
  std::string WorkFile(const char* name) { return ReadFileText(work_ + "/" + name); }
  bool WorkFileExists(const char* name) { return fs::exists(work_ + "/" + name); }

  TempDir dir_;
  std::string programs_;
  std::string work_;
  std::string empty_path_;
  std::string one_;
  std::string two_;
};

// The pair block of one/a.c and two/a.c around `content`.
std::string PairBlock(const std::string& name1, const std::string& name2,
                      const std::string& content) {
  return kSeparator + "\n" + "FILE NAME 1: " + name1 + "\n" + InfoLine(9) +
         "FILE NAME 2: " + name2 + "\n" + InfoLine(9) + content + "\n\n";
}

TEST_F(FlcPrograms, BothBuildsGiveTheSameReport) {
  FlcResult loaded = Run("ZELFLC", {dir_.path() + "/one", dir_.path() + "/two"});
  FlcResult linked = Run("ZELFLCR", {dir_.path() + "/one", dir_.path() + "/two"});
  std::string base = Dos(dir_.path());
  // The whole path is typed here, so all of its directories are reported in capitals. Runs given
  // ../one keep the case of the current directory and raise only the typed part.
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  const std::string expected =
      PairBlock(base + "\\ONE\\a.c", base + "\\TWO\\a.c",
                " *** DIFFERENT DATA ...  +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n"
                "offset(000000h) FILE1 :  .. .. .. .. .. 6F 6E 65 .. ?? ?? ?? ?? ?? ?? ??\n"
                "                FILE2 :  .. .. .. .. .. 74 77 6F .. ?? ?? ?? ?? ?? ?? ??\n");
  EXPECT_EQ(loaded.out, expected);
  EXPECT_EQ(linked.out, expected);
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(linked.err, "");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(linked.status, 0);
}

TEST_F(FlcPrograms, MissingModuleComparesThePathsAsTyped) {
  fs::remove(programs_ + "/libzeldir.so");
  // Without the module the paths are not resolved: they appear with their slashes and small
  // letters, and the comparison still runs.
  FlcResult r = Run("ZELFLC", {"../one/a.c", "../two/a.c"});
  EXPECT_EQ(r.err, "ZELFLC002 : ZELDIR.DLL LOAD ERROR\n");
  EXPECT_EQ(r.out, PairBlock("../one/a.c", "../two/a.c",
                             " *** DIFFERENT DATA ...  +0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D "
                             "+E +F\n"
                             "offset(000000h) FILE1 :  .. .. .. .. .. 6F 6E 65 .. ?? ?? ?? ?? ?? "
                             "?? ??\n"
                             "                FILE2 :  .. .. .. .. .. 74 77 6F .. ?? ?? ?? ?? ?? "
                             "?? ??\n"));
  // The linked-in scan needs no module.
  EXPECT_EQ(Run("ZELFLCR", {"../one", "../two"}).err, "");
  // A search that fails other than by not finding abandons the pair.
  r = Run("ZELFLC", {"D:\\A.C", "../two/a.c"});
  // The message number tells the side: 031 for the first path and, in the next run, 032 for the
  // second. No pair block is begun.
  EXPECT_EQ(r.err, "ZELFLC002 : ZELDIR.DLL LOAD ERROR\nZELFLC031 : FILE SEARCH ERROR !! rc=15\n");
  EXPECT_EQ(r.out, "");
  r = Run("ZELFLC", {"../one/a.c", "d:/a.c"});
  EXPECT_EQ(r.err, "ZELFLC002 : ZELDIR.DLL LOAD ERROR\nZELFLC032 : FILE SEARCH ERROR !! rc=15\n");
}

TEST_F(FlcPrograms, RealModeBuildWalksTreesWithTheSystemHandle) {
  // Enough subdirectories that the walk reads them in several batches.
  for (int i = 0; i < 140; ++i) {
    std::string sub = "sub" + std::to_string(i);
    WriteStamped(dir_, "one/" + sub + "/f.c", "f");
    WriteStamped(dir_, "two/" + sub + "/f.c", "f");
    WriteStamped(dir_, "one/" + sub + "/deeper/g.c", "g");
  }
  FlcResult linked = Run("ZELFLCR", {"-S", "../one", "../two"});
  FlcResult loaded = Run("ZELFLC", {"-S", "../one", "../two"});
  EXPECT_EQ(linked.out, loaded.out);
  size_t blocks = 0;
  // The step of one moves past the match just counted; without it find would return the same place
  // for ever.
  for (size_t at = 0; (at = linked.out.find(kSeparator, at)) != std::string::npos; ++at) ++blocks;
  // That is a.c once, 140 pairs of f.c, and 140 g.c that only tree one holds. A batch lost or read
  // twice would change the sum, and so would a pair reported again by the pass over tree two.
  EXPECT_EQ(blocks, 1u + 140u + 140u);
  EXPECT_NE(linked.out.find("\\TWO\\sub99\\deeper\\g.c\n *** FILE NOT FOUND!!"), std::string::npos);
}

TEST_F(FlcPrograms, ParameterErrorsEndWithStatusZero) {
  // In turn: a letter that -E does not take, a tab width other than 4 or 8, an unknown option, too
  // many words, and a single path.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-EX", "a", "b"},
                                               {"-T5", "a", "b"},
                                               {"-K", "a", "b"},
                                               {"a", "b", "c", "d", "e", "f"},
                                               {"a"}}) {
    FlcResult r = Run("ZELFLC", args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    // rfind from position 0 matches only at the very start, so the usage text behind this line is
    // left unchecked.
    EXPECT_EQ(r.err.rfind("ZELFLC001 : ZELFLC Ver2.0 PARAMETER ERROR !!\n", 0), 0u) << r.err;
  }
}

TEST_F(FlcPrograms, ReportThatCannotBeWrittenIsReported) {
  ExpectBrokenOutputHandled(programs_ + "/ZELFLC", {one_, two_},
                            "ZELFLC003 : stdout WRITE ERROR !! rc=112\n");
}

TEST_F(FlcPrograms, ChildThatEndsWithAnErrorIsReported) {
  AddStandIns();
  // As ZELCMP ends when its report did not reach the work file whole.
  setenv("ZELFLC_STANDIN_EXIT", "112", 1);
  FlcResult r = Run("ZELFLC", {"-EG", "../one/a.c", "../two/a.c"});
  // Cleared at once, as the variable would otherwise reach the children of later tests in this
  // process.
  unsetenv("ZELFLC_STANDIN_EXIT");
  // The child's own error output comes between the start and end lines; only its standard output
  // goes to the work file.
  EXPECT_EQ(r.err,
            "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.001. **\n"
            "stand-in ran\n"
            "** The ZELCMP or ZELCMPR ended. **\n"
            "ZELFLC045 : THE COMPARE PROGRAM ENDED WITH AN ERROR !! rc=112\n");
  // What the child wrote stays for the user.
  EXPECT_TRUE(WorkFileExists("ZELFLC_D.001"));
  EXPECT_EQ(r.status, 0);
}

TEST_F(FlcPrograms, ExternalRunWritesTheWorkFile) {
  AddStandIns();
  // The typed names are resolved first: the child gets the folded paths.
  FlcResult r = Run("ZELFLC", {"-EG", "../one/a.c", "../two/a.c"});
  std::string n1 = Dos(dir_.path()) + "\\ONE\\a.c";
  std::string n2 = Dos(dir_.path()) + "\\TWO\\a.c";
  EXPECT_EQ(r.out, PairBlock(n1, n2, " *** THE COMPARE LIST WILL BE WRITTEN TO ZELFLC_D.001.\n"));
  EXPECT_EQ(r.err,
            "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.001. **\n"
            "stand-in ran\n"
            "** The ZELCMP or ZELCMPR ended. **\n");
  // No -T was typed, so the child gets the default -T8; -EG reaches it as -G.
  EXPECT_EQ(WorkFile("ZELFLC_D.001"),
            "PROGRAM ZELCMP.EXE\nARG -G\nARG -T8\nARG " + n1 + "\nARG " + n2 + "\n");
  EXPECT_EQ(r.status, 0);

  // The real-mode build starts the real-mode program; the lines name both.
  r = Run("ZELFLCR", {"-EZ", "../one/a.c", "../two/a.c"});
  // Numbering starts anew with each run, so this one replaces the ZELFLC_D.001 of the run before.
  EXPECT_EQ(WorkFile("ZELFLC_D.001"),
            "PROGRAM ZELCMPR.EXE\nARG -Z\nARG -T8\nARG " + n1 + "\nARG " + n2 + "\n");
  EXPECT_EQ(r.err,
            "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.001. **\n"
            "stand-in ran\n"
            "** The ZELCMP or ZELCMPR ended. **\n");
}

TEST_F(FlcPrograms, ViewerRunInJapaneseWithTabFour) {
  AddStandIns();
  // An older, longer work file of the same name is replaced whole.
  dir_.Write("work/ZELFLC_D.001", std::string(1000, 'x'));
  FlcResult r = Run("ZELFLC", {"-J", "-EC", "-T4", "../one/a.c", "../two/a.c"});
  std::string n1 = Dos(dir_.path()) + "\\ONE\\a.c";
  std::string n2 = Dos(dir_.path()) + "\\TWO\\a.c";
  // Comparing the whole text would find any x left over. -EC passes on no letter of its own, and
  // -J reaches the viewer as -CPJ.
  EXPECT_EQ(WorkFile("ZELFLC_D.001"),
            "PROGRAM ZELCVW.EXE\nARG -CPJ\nARG -T4\nARG " + n1 + "\nARG " + n2 + "\n");
  //  *** コンペアの結果は ZELFLC_D.001 に書き込まれます。
  EXPECT_NE(r.out.find(" *** \x83\x52\x83\x93\x83\x79\x83\x41\x82\xCC\x8C\x8B\x89\xCA\x82\xCD "
                       "ZELFLC_D.001 \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDC\x82\xEA\x82\xDC\x82"
                       "\xB7\x81\x42\n\n\n"),
            std::string::npos);
  EXPECT_NE(r.err.find("** The ZELCVW or ZELCVWR ended. **\n"), std::string::npos);
}

TEST_F(FlcPrograms, TreeRunNumbersOnlyPairsWithBothFiles) {
  AddStandIns();
  for (const char* name : {"a.c", "b.c", "c.c", "d.c"}) {
    WriteStamped(dir_, std::string("t1/") + name, name);
    // b.c is left out of tree 2 and, below, e.c out of tree 1. Neither pair takes a number, so
    // a.c, c.c and d.c get 001, 002 and 003 without a gap.
    if (std::string(name) != "b.c") WriteStamped(dir_, std::string("t2/") + name, name);
  }
  WriteStamped(dir_, "t2/e.c", "e");
  FlcResult r = Run("ZELFLC", {"-EZ", "../t1", "../t2"});
  EXPECT_NE(WorkFile("ZELFLC_D.001").find("ARG " + Dos(dir_.path()) + "\\T1\\a.c\n"),
            std::string::npos);
  EXPECT_NE(WorkFile("ZELFLC_D.002").find("\\T2\\c.c\n"), std::string::npos);
  EXPECT_NE(WorkFile("ZELFLC_D.003").find("\\T2\\d.c\n"), std::string::npos);
  EXPECT_FALSE(WorkFileExists("ZELFLC_D.004"));
  for (const char* line : {" *** THE COMPARE LIST WILL BE WRITTEN TO ZELFLC_D.001.\n",
                           " *** THE COMPARE LIST WILL BE WRITTEN TO ZELFLC_D.003.\n"}) {
    EXPECT_NE(r.out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(r.out.find("ZELFLC_D.004"), std::string::npos);
}

TEST_F(FlcPrograms, NameWithABlankIsNotHandedToTheChild) {
  AddStandIns();
  // The child would get "...\ONE\a" and "b.c" as words of their own, two
  // other files. The pair fails as a start does; the run goes on with the
  // next pair.
  WriteStamped(dir_, "one/a b.c", "p");
  WriteStamped(dir_, "two/a b.c", "p");
  FlcResult r = Run("ZELFLC", {"-EG", "../one", "../two"});
  const std::string started =
      "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.00";
  EXPECT_EQ(r.err, started + "1. **\n" +
                       "** The ZELCMP or ZELCMPR ended. **\n"
                       "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=123\n" +
                       started + "2. **\n" +
                       "stand-in ran\n"
                       "** The ZELCMP or ZELCMPR ended. **\n");
  // The failed pair's work file is removed, yet its number is used up: a.c goes on with 002.
  EXPECT_FALSE(WorkFileExists("ZELFLC_D.001"));
  std::string n1 = Dos(dir_.path()) + "\\ONE\\a.c";
  std::string n2 = Dos(dir_.path()) + "\\TWO\\a.c";
  EXPECT_EQ(WorkFile("ZELFLC_D.002"),
            "PROGRAM ZELCMP.EXE\nARG -G\nARG -T8\nARG " + n1 + "\nARG " + n2 + "\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(FlcPrograms, PipesAreNotHandedToTheChild) {
  AddStandIns();
  // A compare program would wait in its open of the pipe for a writer.
  for (const char* tree : {"one", "two"}) {
    std::string pipe = dir_.path() + "/" + tree + "/pipe";
    // No stamp is set, as this test does not look at the report with its dates.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  }
  FlcResult r = Run("ZELFLC", {"-EG", "../one", "../two"});
  const std::string started =
      "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.00";
  // a.c comes before pipe and runs as usual; the pair of pipes then ends like one whose program
  // cannot be started.
  EXPECT_EQ(r.err, started + "1. **\n" +
                       "stand-in ran\n"
                       "** The ZELCMP or ZELCMPR ended. **\n" +
                       started + "2. **\n" +
                       "** The ZELCMP or ZELCMPR ended. **\n"
                       "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=5\n");
  EXPECT_TRUE(WorkFileExists("ZELFLC_D.001"));
  EXPECT_FALSE(WorkFileExists("ZELFLC_D.002"));
  EXPECT_EQ(r.status, 0);
}

TEST_F(FlcPrograms, ProgramNotFoundDeletesTheWorkFileAndGoesOn) {
  WriteStamped(dir_, "one/b.c", "b");
  WriteStamped(dir_, "two/b.c", "b");
  // AddStandIns is not called, so there is no compare program to find. Two pairs are needed to
  // show that the first failure does not end the run.
  FlcResult r = Run("ZELFLC", {"-EG", "../one", "../two"});
  const std::string started =
      "** The ZELCMP or ZELCMPR is executed. Now standerd output is ZELFLC_D.00";
  EXPECT_EQ(r.err, started + "1. **\n" +
                       "** The ZELCMP or ZELCMPR ended. **\n"
                       "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=2\n" +
                       started + "2. **\n" +
                       "** The ZELCMP or ZELCMPR ended. **\n"
                       "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=2\n");
  EXPECT_FALSE(WorkFileExists("ZELFLC_D.001"));
  EXPECT_FALSE(WorkFileExists("ZELFLC_D.002"));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
