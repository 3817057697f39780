/*
 * Runs a small helper program through DosExecPgm and compares what it prints, its exit code and
 * its termination code with what is expected. The helper prints each argument in brackets and then
 * the value of ZELVAR, which makes the splitting of the tail and the choice of environment
 * visible. RunCaught redirects standard output to a file around the call; the remaining tests
 * cover missing programs and script files.
 */
#include "platform/exec.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/result_codes.h"
#include "platform/test_support.h"

namespace {

// Runs `program` with standard output caught in a file; returns its text.
std::string RunCaught(const std::string& program, const std::string& tail,
                const std::vector<std::string>* env, ResultCodes* codes, uint16_t* rc_out) {
  TempDir dir;
  FileHandle work = 0;
  uint16_t action = 0;
  EXPECT_EQ(DosOpen("out.txt", &work, &action, 0, 0, 0x11, 0x42), 0);
  // This value asks DosDupHandle for a new handle number; any other value names the handle to be
  // replaced.
  FileHandle saved = kNewHandle;
  EXPECT_EQ(DosDupHandle(kStdOut, &saved), 0);
  FileHandle out = kStdOut;
  // The copy on standard output is inherited by the child, while work and saved are marked
  // close-on-exec and do not reach it.
  EXPECT_EQ(DosDupHandle(work, &out), 0);
  *rc_out = DosExecPgm(program, tail, env, codes);
  // Standard output is put back before the file is read, so that later test output goes to its
  // usual place.
  out = kStdOut;
  DosDupHandle(saved, &out);
  DosClose(saved);
  DosClose(work);
  return ReadFileText(dir.path() + "/out.txt");
}

std::string ChildPath() { return std::string(std::getenv("ZEL_BIN_DIR")) + "/zel_test_child"; }

}  // namespace

TEST(Exec, SplitsTheTailAtBlanksWithoutAShell) {
  ResultCodes codes;
  uint16_t code = 99;
  std::string out = RunCaught(ChildPath(), "  one   two;rm  $HOME \"q r\"", nullptr, &codes, &code);
  ASSERT_EQ(code, 0);
  // Quotes, the semicolon and the dollar sign pass through as plain characters: "q r" in quotes
  // becomes two words, each keeping one quote.
  EXPECT_EQ(out, "[one]\n[two;rm]\n[$HOME]\n[\"q]\n[r\"]\nZELVAR=(none)\n");
  EXPECT_EQ(codes.termination, 0);
  EXPECT_EQ(codes.exit_code, 0);
}

TEST(Exec, FindsBareNameBesideTheRunningProgramInAnyCaseAndDropsExe) {
  // The test binary lives beside zel_test_child.
  ResultCodes codes;
  uint16_t code = 99;
  std::string out = RunCaught("ZEL_TEST_CHILD.EXE", "exit7", nullptr, &codes, &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(out, "[exit7]\nZELVAR=(none)\n");
  EXPECT_EQ(codes.exit_code, 7);
}

TEST(Exec, GivenEnvironmentReplacesTheParents) {
  setenv("ZELVAR", "parent", 1);
  ResultCodes codes;
  uint16_t code = 99;
  std::vector<std::string> env = {"ZELVAR=given value"};
  EXPECT_EQ(RunCaught(ChildPath(), "", &env, &codes, &code), "ZELVAR=given value\n");
  // With nullptr the same child sees the value set by setenv above, which the given list had
  // hidden.
  EXPECT_EQ(RunCaught(ChildPath(), "", nullptr, &codes, &code), "ZELVAR=parent\n");
  unsetenv("ZELVAR");
}

TEST(Exec, SignalsGiveTerminationCodes) {
  ResultCodes codes;
  uint16_t code = 99;
  // In the checked build the sanitizer would catch the SIGSEGV the child
  // raises on purpose and end it with status 1; its signal handling is off
  // for this child (other options kept).
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string saved = options != nullptr ? options : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("handle_segv=0").c_str(), 1);
  RunCaught(ChildPath(), "crash", nullptr, &codes, &code);
  // Restored ahead of the assertion below, which could leave the test early and pass the changed
  // options on to later tests.
  if (options != nullptr) {
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
  ASSERT_EQ(code, 0);
  EXPECT_EQ(codes.termination, 2);
  RunCaught(ChildPath(), "term", nullptr, &codes, &code);
  EXPECT_EQ(codes.termination, 3);
}

TEST(Exec, ProgramNotFound) {
  ResultCodes codes;
  std::string name;
  EXPECT_EQ(DosExecPgm("ZELNOSUCHPROGRAM", "", nullptr, &codes, &name), rc::kFileNotFound);
  EXPECT_EQ(name, "ZELNOSUCHPROGRAM");
  // A name with a path goes through ResolvePath instead of the search along PATH, and must give
  // the same code.
  EXPECT_EQ(DosExecPgm("C:\\NO\\SUCH\\PROG.EXE", "", nullptr, &codes), rc::kFileNotFound);
  EXPECT_EQ(FindProgram("zelnosuchprogram"), "");
}

TEST(Exec, CommandInterpreterRunsAScriptFile) {
  TempDir dir;
  dir.Write("job.cmd", "echo \"$1-$2\" > result.txt\n");
  ResultCodes codes;
  ASSERT_EQ(DosExecPgm("CMD.EXE", "/C JOB.CMD a b", nullptr, &codes), 0);
  EXPECT_EQ(ReadFileText(dir.path() + "/result.txt"), "a-b\n");
  // The missing script is noticed before any shell starts; otherwise the shell's own exit status
  // would come back with code 0.
  EXPECT_EQ(DosExecPgm("cmd", "/c missing.cmd", nullptr, &codes), rc::kFileNotFound);
}
