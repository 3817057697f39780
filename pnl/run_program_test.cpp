#include "pnl/run_program.h"

#include <string>

#include <gtest/gtest.h>

#include "pnl/test_support.h"

namespace {

// A shell whose environment holds `entries` and "PROMPT".
void SetUpEnv(PanelShell& shell, std::vector<std::string> entries) {
  std::vector<char*> pointers;
  for (std::string& e : entries) pointers.push_back(e.data());
  pointers.push_back(nullptr);
  ASSERT_EQ(SetUpEnvironment(shell, pointers.data()), 0);
}

}  // namespace

TEST(RunProgram, Substitution) {
  TestShell t;
  SetUpEnv(t.shell, {"FILE= README.TXT", "PATH=" + std::string(300, 'p'), "A=1"});
  struct Case {
    const char* params;
    size_t room;
    std::string expected;
  } cases[] = {
      {"%FILE%", 254, "README.TXT"},
      {"x%FILE%y  z", 254, "xREADME.TXTy z"},
      {"%NOPE%", 254, "NOPE"},
      {"%NOPE%A%", 254, "NOPE1"},
      {"%file%", 254, "README.TXT"},
      {"%PATH% tail", 20, std::string(20, 'p')},
      {"100%", 254, "100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubstituteParameters(t.shell, c.params, c.room), c.expected) << c.params;
  }
}

TEST(RunProgram, EnvironmentBlock) {
  TestShell t;
  SetUpEnv(t.shell, {"PATH=/usr/bin", "TERM=dumb", "PROMPT=$p"});
  EXPECT_EQ(t.shell.env.current.size(), 1024u);
  std::string value;
  EXPECT_EQ(FindEnvValue(t.shell, "prompt", &value), 0);
  EXPECT_EQ(value, "[ZEL$l$p]");
  EXPECT_EQ(FindEnvValue(t.shell, "NONE", &value), 0xFFFF);

  // A field named PATH replaces the variable; a value that does not fit
  // gets a larger block, rounded up to 256 bytes.
  ASSERT_EQ(BuildChildEnvironment(t.shell, {{"PATH", "X"}, {"BIG", std::string(1500, 'b')}}), 0);
  EXPECT_EQ(FindEnvValue(t.shell, "PATH", &value), 0);
  EXPECT_EQ(value, "X");
  ASSERT_EQ(BuildChildEnvironment(t.shell, {{"N", "1"}}), 0);
  EXPECT_EQ(t.shell.env.current.size() % 256, 0u);
  EXPECT_GE(t.shell.env.current.size(), t.shell.env.used);
  EXPECT_EQ(FindEnvValue(t.shell, "BIG", &value), 0);
  EXPECT_EQ(value.size(), 1500u);

  // The child gets the process's own TERM whatever the block holds.
  setenv("TERM", "xterm-test", 1);
  std::vector<std::string> child = ChildEnvironment(t.shell);
  int terms = 0;
  for (const std::string& e : child) {
    if (e.rfind("TERM=", 0) == 0) {
      ++terms;
      EXPECT_EQ(e, "TERM=xterm-test");
    }
  }
  EXPECT_EQ(terms, 1);
}

TEST(RunProgram, RunsWithArgumentsRedirectionsAndEnvironment) {
  TempDir dir;
  dir.Write("in.txt", "typed line\n");
  dir.Write("out.txt", std::string(1000, '~'));
  TestShell t;
  SetUpEnv(t.shell, {"LOG=err.txt"});
  PanelDef& p = t.shell.panel;
  p.program = "PNLREC.EXE";
  p.kind = ProgramKind::kProgram;
  p.params = "%SRC% ;rm%SRC% exit3";
  p.std_in = "in.txt";
  p.std_out = "out.txt";
  p.std_err = "%LOG";
  ASSERT_EQ(BuildChildEnvironment(t.shell, {{"SRC", "A.C"}}), 0);
  EXPECT_EQ(RunPanelProgram(t.shell), kRunFailed);
  // Each word is one argument; nothing runs a command of its own.
  std::string out = ReadFileText(dir.path() + "/out.txt");
  EXPECT_NE(out.find("arg [A.C]\narg [;rmA.C]\narg [exit3]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("env SRC=A.C\n"), std::string::npos);
  EXPECT_NE(out.find("env PROMPT=[ZEL$l$p]\n"), std::string::npos);
  EXPECT_NE(out.find("stdin typed line\n"), std::string::npos);
  // The output file holds the new output alone.
  EXPECT_EQ(out.find('~'), std::string::npos);
  EXPECT_EQ(ReadFileText(dir.path() + "/err.txt"), "recorder on stderr\n");
  // The echo line went to the (redirected) message stream.
  EXPECT_NE(t.Messages().find("* PNLREC.EXE A.C ;rmA.C exit3\n"), std::string::npos);

  // A missing input file is reported and the program runs all the same.
  p.params = "";
  p.std_in = "missing.txt";
  p.std_err = "";
  EXPECT_EQ(RunPanelProgram(t.shell), 0);
  EXPECT_NE(t.Messages().find("ZELPNL302 : CANNOT OPEN THE STDIN !! rc=2\n"), std::string::npos);

  // A program that cannot be started.
  p.program = "NOSUCHPROGRAM.EXE";
  p.std_out = "";
  EXPECT_EQ(RunPanelProgram(t.shell), 2);
  EXPECT_NE(t.Messages().find("ZELPNL301 : CANNOT EXECUTE THE PROGRAM !! rc=2\n"),
            std::string::npos);
}

TEST(RunProgram, CommandFileRunsThroughTheInterpreter) {
  TempDir dir;
  dir.Write("GO.CMD", "echo \"$@\" > go.out\n");
  TestShell t;
  SetUpEnv(t.shell, {});
  PanelDef& p = t.shell.panel;
  p.program = "GO.CMD";
  p.kind = ProgramKind::kCommandFile;
  p.params = "A B";
  EXPECT_EQ(RunPanelProgram(t.shell), 0);
  EXPECT_EQ(ReadFileText(dir.path() + "/go.out"), "A B\n");
  EXPECT_EQ(t.Messages(), "* CMD.EXE /C GO.CMD A B\n");
  t.shell.machine_mode = 0;
  p.params = "";
  EXPECT_EQ(RunPanelProgram(t.shell), 0);
  EXPECT_NE(t.Messages().find("* COMMAND.COM /C GO.CMD \n"), std::string::npos);
}
