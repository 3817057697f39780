// Whole runs of the built programs: each folder of cvw/testdata holds the
// arguments ("args"), the input files, and the expected bytes of standard
// output ("stdout"), optionally of standard error ("stderr"), and the exit
// status ("status").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cvw/test_support.h"

namespace cvw {
namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined; TestdataFolders asserts on that before it runs anything.
std::string BinDir() {
  const char* dir = std::getenv("ZEL_BIN_DIR");
  return dir ? dir : "";
}

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

// Runs `program` with `args` in `dir`.
RunResult RunProgram(const std::string& program, const std::string& args, const std::string& dir) {
  const std::string tmp = test::TempDir("run");
  // The && keeps the program from running in the wrong folder when cd fails. Paths are
  // single-quoted, so they must not hold a single quote themselves. The arguments go in bare for
  // the shell to split, and a pattern such as 'only/d*' needs its own quotes to reach the program
  // unexpanded.
  const std::string cmd = "cd '" + dir + "' && '" + BinDir() + "/" + program + "' " + args + " >'" +
                          tmp + "/out' 2>'" + tmp + "/err'";
  int rc = std::system(cmd.c_str());
  RunResult r;
  // std::system returns a wait status, not the exit code: on Linux, exit code 2 arrives as 512 and
  // is turned back into 2 here. The -1 for an abnormal end lies outside the 0 to 255 of real exit
  // codes.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = test::ReadFile(tmp + "/out");
  r.err = test::ReadFile(tmp + "/err");
  fs::remove_all(tmp);
  return r;
}

// Matters most for the arguments: a line feed left at their end would finish the shell command
// before RunProgram's redirections.
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

TEST(Report, TestdataFolders) {
  ASSERT_FALSE(BinDir().empty());
  const fs::path root = fs::path(std::getenv("ZEL_SOURCE_DIR")) / "cvw" / "testdata";
  int cases = 0;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    const std::string dir = entry.path().string();
    // Names the folder in the message of each check that fails below.
    SCOPED_TRACE(entry.path().filename().string());
    const std::string args = Trim(test::ReadFile(dir + "/args"));
    const std::string program = fs::exists(dir + "/program")
                                    ? Trim(test::ReadFile(dir + "/program"))
                                    : std::string("ZELCVW");
    RunResult r = RunProgram(program, args, dir);
    // Compared untrimmed, so trailing blanks and line feeds count.
    EXPECT_EQ(r.out, test::ReadFile(dir + "/stdout"));
    if (fs::exists(dir + "/stderr")) {
      EXPECT_EQ(r.err, test::ReadFile(dir + "/stderr"));
    }
    const std::string status = Trim(test::ReadFile(dir + "/status"));
    // A status text that is empty after trimming stands for exit code 0.
    EXPECT_EQ(r.status, status.empty() ? 0 : std::stoi(status));
    ++cases;
  }
  // Without this, a testdata directory holding no folders would pass.
  EXPECT_GT(cases, 0);
}

const char kUsage[] =
    "ZELCVW001 : ZELCVW Ver3.1 PARAMETER ERROR !!!\n"
    "ex1) ZELCVW -[L|M]{J} {-D{name} ...} [file name] {> output}\n"
    "ex2) ZELCVW -S{J}{P|B}{0|1|2|3} {-D{name} ...} [file name] {> output}\n"
    "ex3) ZELCVW -P{J}{P|B}{0|2} {-D{name} ...} [file name] {> output}\n"
    "ex4) ZELCVW -C{P|B} {-D{name} ...} [file name] {> output}\n";

// The err text is the whole expected standard error, not a part of it.
struct StatusCase {
  const char* args;
  int status;
  const char* err;
};

TEST(Report, ExitStatusAndMessages) {
  const std::string dir = test::TempDir("status");
  test::WriteFile(dir + "/a.c", "x;\n");
  fs::create_directories(dir + "/only/d1");
  const StatusCase kCases[] = {
      {"-L", 255, kUsage},
      {"a.c", 255, kUsage},
      {"-LP a.c", 255, kUsage},
      {"-DXY -T4 -H a.c", 0,
       "INPUT PARAMETER -> \nFILE NAME       -> a.c\nOPTIONS         -> -DXY\n"},
      {"-L none.c", 2,
       "INPUT PARAMETER -> -L\nFILE NAME       -> none.c\n"
       "ZELCVW002 : SOURCE FILE OPEN ERROR !! rc=2\n"},
      // The search found folders only: nothing found.
      {"-M 'only/d*'", 0,
       "INPUT PARAMETER -> -M\nFILE NAME       -> only/d*\n"
       "ZELCVW201 : SOURCE FILE NOT FOUND !! rc=18\n"},
  };
  for (const StatusCase& c : kCases) {
    // Both programs must answer alike, with nothing on standard output even where the status is 0.
    for (const char* program : {"ZELCVW", "ZELCVWR"}) {
      RunResult r = RunProgram(program, c.args, dir);
      EXPECT_EQ(r.status, c.status) << program << " " << c.args;
      EXPECT_EQ(r.err, c.err) << program << " " << c.args;
      EXPECT_EQ(r.out, "") << program << " " << c.args;
    }
  }
}

}  // namespace
}  // namespace cvw
