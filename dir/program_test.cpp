// The built programs: exit status and the real-mode build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "dir/test_run.h"
#include "platform/test_output_run.h"
#include "platform/test_support.h"

namespace {

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a built program in the current directory.
ProgramRun RunProgram(const std::string& program, const std::string& args) {
  const char* bin = std::getenv("ZEL_BIN_DIR");
  std::string command =
      std::string(bin ? bin : ".") + "/" + program + " " + args + " > prog.out 2> prog.err";
  int raw = std::system(command.c_str());
  ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFileText("prog.out"),
                 ReadFileText("prog.err")};
  std::remove("prog.out");
  std::remove("prog.err");
  return run;
}

TEST(DirProgram, ExitStatus) {
  TempDir dir;
  dir.Write("t/a.c", "a");
  EXPECT_EQ(RunProgram("ZELDIR", "-X").status, 255);
  EXPECT_EQ(RunProgram("ZELDIR", "-LS t").status, 18);
  EXPECT_EQ(RunProgram("ZELDIR", "t/a.c").status, 0);
  ProgramRun missing = RunProgram("ZELDIR", "t/none.c");
  EXPECT_EQ(missing.status, 18);
  EXPECT_EQ(missing.err, "ZELDIR003 : FILE NOT FOUND !!\n");
}

TEST(DirProgram, ListingThatCannotBeWrittenIsReported) {
  TempDir dir;
  dir.Write("t/a.c", "a");
  ExpectBrokenOutputHandled(BuiltProgram("ZELDIR"), {"-L", "t"},
                            "ZELDIR008 : stdout WRITE ERROR !! rc=112\n");
}

TEST(DirProgram, RealModeBuildListsTheSameTree) {
  TempDir dir;
  // More entries than one search call returns, around the subdirectories,
  // so that the walk goes on in a directory after coming back up.
  for (int i = 0; i < 70; ++i) {
    std::string name = "t/f" + std::to_string(100 + i);
    dir.Write(name + ".c", "x");
    if (i % 10 == 0) dir.Write(name + "/inner/leaf.c", "y");
  }
  ProgramRun normal = RunProgram("ZELDIR", "-LS t");
  ProgramRun real = RunProgram("ZELDIRR", "-LS t");
  EXPECT_EQ(normal.status, 18);
  EXPECT_EQ(real.status, 18);
  EXPECT_NE(normal.out.find("*** FILE COUNT    : 77\n*** SUB-DIR COUNT : 14\n"), std::string::npos)
      << normal.out;
  // The free space may move between the two runs.
  EXPECT_EQ(WithoutFreeArea(real.out), WithoutFreeArea(normal.out));
}

}  // namespace
