/*
 * Checks the shell from its command line up to whole sessions. The Shell tests call the functions
 * directly, with keys queued on a memory screen where a panel or prompt is involved; once the
 * queue is empty, the code under test sees the end of input and returns. The ShellTerminal tests
 * run the built programs, one through a pipe and the others inside tmux, where they wait for text
 * on the screen before sending the next key.
 */
#include "pnl/shell.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/tmux_session.h"
#include "pnl/display.h"
#include "pnl/navigation.h"
#include "pnl/run_program.h"
#include "pnl/test_support.h"

// The "-MAKE" cases expect success only in the build that has the maker. The mode is compared for
// accepted lines alone, since a refused line leaves it unset.
TEST(Shell, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    RunMode mode;
  } cases[] = {
      {{"menu"}, true, RunMode::kNormal},
      {{}, false, RunMode::kNormal},
      {{"a", "b"}, false, RunMode::kNormal},
      {{"-x"}, false, RunMode::kNormal},
      {{"-make", "a", "b"}, !kReducedBuild, RunMode::kMaker},
      {{"-MAKE", "x"}, !kReducedBuild, RunMode::kMaker},
      {{"-MAKE", "a", "b", "c"}, false, RunMode::kNormal},
  };
  for (const Case& c : cases) {
    RunMode mode = RunMode::kNormal;
    std::string name;
    EXPECT_EQ(ParsePanelCommandLine(c.args, &mode, &name), c.ok) << c.args.size();
    if (c.ok) {
      EXPECT_EQ(mode, c.mode);
    }
  }
}

// One shell serves all the calls, and start mode changes its panel directory, so the order of the
// calls matters.
TEST(Shell, ResolvePanelPath) {
  TempDir dir;
  std::string host = dir.path();
  // Drops the two characters of the drive, which the expected paths add again.
  std::string base = dir.DosPath().substr(2);  // \tmp\zeltest.xxxx
  dir.MakeDir("a/b");
  std::filesystem::current_path(host + "/a/b");
  PanelShell shell;
  std::string out;
  ResolvePanelPath(shell, "menu", &out, PathMode::kStart);
  EXPECT_EQ(out, "MENU.PNL");
  EXPECT_EQ(shell.panel_dir, "C:" + base + "\\a\\b\\");
  ResolvePanelPath(shell, "..\\x", &out, PathMode::kStart);
  EXPECT_EQ(out, "X.PNL");
  EXPECT_EQ(shell.panel_dir, "C:" + base + "\\a\\");
  ResolvePanelPath(shell, "next", &out, PathMode::kOpen);
  EXPECT_EQ(out, "C:" + base + "\\a\\NEXT.PNL");
  ResolvePanelPath(shell, "C:\\P\\menu.fnc", &out, PathMode::kStart);
  EXPECT_EQ(out, "MENU.FNC");
  EXPECT_EQ(shell.panel_dir, "C:\\P\\");
  // Slashes are turned and the "." is folded away, but no drive is put in front.
  ResolvePanelPath(shell, "/q/./r/m", &out, PathMode::kOpen);
  EXPECT_EQ(out, "\\Q\\R\\M.PNL");
  ResolvePanelPath(shell, "C:\\A\\m", &out, PathMode::kStart);
  EXPECT_EQ(shell.panel_dir, "C:\\A\\");
  EXPECT_EQ(out, "M.PNL");
  // The path has 3 + 130 = 133 characters, above the limit of 123, so no ".PNL" is added.
  std::string long_name = "C:\\" + std::string(130, 'n');
  ResolvePanelPath(shell, long_name, &out, PathMode::kOpen);
  EXPECT_EQ(out, "C:\\" + std::string(130, 'N'));
}

// Result codes are read as signed 16-bit numbers: 0 picks selection 0, 0xFFFF is -1 and picks
// selection 1, and 0x10000 - 3 is -3 and picks selection 3. Codes without an entry of their own,
// such as 5 and -4, fall back to selection 1.
TEST(Shell, ChooseNextPanel) {
  PanelShell shell;
  PanelDef& p = shell.panel;
  p.selections[0] = {KeyAction::kPanel, "OK"};
  p.selections[1] = {KeyAction::kPanel, "FAIL"};
  p.selections[3] = {KeyAction::kPanel, "THREE"};
  EXPECT_FALSE(ChooseNextPanel(shell, 0));
  EXPECT_EQ(shell.next_panel, "");
  p.options.next_active = true;
  // The next panel is active here, but neither by code nor by name, and the call returns true.
  EXPECT_TRUE(ChooseNextPanel(shell, 0xFFFF));
  p.options.next_by_code = true;
  struct Case {
    uint16_t result;
    const char* next;
  } cases[] = {{0, "OK"}, {0xFFFF, "FAIL"}, {5, "FAIL"}, {0x10000 - 3, "THREE"},
               {0x10000 - 4, "FAIL"}};
  for (const Case& c : cases) {
    shell.next_panel.clear();
    EXPECT_FALSE(ChooseNextPanel(shell, c.result));
    EXPECT_EQ(shell.next_panel, c.next) << c.result;
  }
  // The fixed name wins although choosing by code is still switched on.
  p.options.next_by_name = true;
  p.options.next_name = "MAIN";
  EXPECT_FALSE(ChooseNextPanel(shell, 0xFFFF));
  EXPECT_EQ(shell.next_panel, "MAIN");
}

// A panel with three fields at row 2, column 4; F2 is IGNO, F4 LOOK.
const char kThreeFields[] =
    "4,2,30,3,0\n@\n#\n,IGNO,,,,,,,,,,,\n\n\nGOON=ANDPF\n#START\n"
    "A: #ONE    @\nB: #TWO    @\nC: #THREE  @\n#END\n";

TEST(Shell, FieldsKeysAndLook) {
  TempDir dir;
  std::string path = dir.Write("p.pnl", kThreeFields);
  MemoryScreen screen;
  // Written before the panel is drawn, so that the last screen check can tell whether the old
  // contents came back.
  VioWrtCharStr("behind", 6, 0, 0);
  TestShell t;
  ASSERT_EQ(t.Load(path), 0);
  // A lone null pointer is an empty environment, so THREE can only come from the panel's field.
  std::vector<char*> none = {nullptr};
  ASSERT_EQ(SetUpEnvironment(t.shell, none.data()), 0);
  // Up on the first field goes to the third; Tab on the third to the first.
  screen.PushKeys({kKeyUp});
  screen.PushKeys(KeysForText("c"));
  screen.PushKeys({kKeyTab});
  screen.PushKeys(KeysForText("a"));
  // F2 (IGNO) keeps the panel, values now upper case.
  screen.PushKeys({KeyF(2)});
  // Both flags are set by hand here because RunPanelFile, which normally sets them, is not
  // involved.
  t.shell.save_screen = true;
  t.shell.redisplay = true;
  // Then F4 (LOOK): the screen behind with the prompt, Down moves it.
  screen.PushKeys({KeyF(4)});
  // The keys run out inside the prompt, which ends the cycle.
  screen.PushKeys({kKeyDown});
  EXPECT_EQ(ShowPanel(t.shell), 0);
  EXPECT_EQ(t.shell.panel.fields[0].value, "A");
  EXPECT_EQ(t.shell.panel.fields[2].value, "C");
  EXPECT_TRUE(t.shell.redisplay);
  EXPECT_FALSE(t.shell.save_screen);
  // The values were saved.
  EXPECT_NE(ReadFileText(path).find("\x1A" "ONE=A\nTWO=\nTHREE=C\n\x1A"), std::string::npos);
  // The saved screen is what stood behind the panel.
  EXPECT_EQ(screen.Row(0).substr(0, 6), "behind");
  std::string env;
  EXPECT_EQ(FindEnvValue(t.shell, "THREE", &env), 0);
  EXPECT_EQ(env, "C");
}

// The text under the prompt on row 1 must reappear when the prompt moves down, and row 2 must be
// blank again after the call returns.
TEST(Shell, ConfirmPromptMovesBetweenRowsOneAndTwo) {
  MemoryScreen screen({kKeyDown});
  PanelShell shell;
  VioWrtCharStr("under", 5, 1, 60);
  // The key queue ends after Down: the prompt is then on row 2.
  uint16_t key = ConfirmPrompt(shell, PromptShown::kYes, false);
  EXPECT_EQ(key, KEY_END_OF_INPUT);
  EXPECT_EQ(screen.Row(1).substr(60, 5), "under");
  EXPECT_EQ(screen.Row(2).substr(60, 15), std::string(15, ' '));
}

TEST(Shell, ConfirmPromptKeys) {
  PanelShell shell;
  {
    // With the last argument false, F3 is passed over and the prompt waits on for Enter; with
    // true, below, F3 ends it and is returned.
    MemoryScreen screen({kKeyDown, KeyF(3), kKeyEnter});
    EXPECT_EQ(ConfirmPrompt(shell, PromptShown::kNo, false), KEY_ENTER);
  }
  MemoryScreen screen({KeyF(3)});
  EXPECT_EQ(ConfirmPrompt(shell, PromptShown::kNo, true), KEY_PF1 + 2);
}

namespace {

std::string BinDir() { return tmux_session::Env("ZEL_BIN_DIR", ZEL_DEFAULT_BIN_DIR); }

}  // namespace

// ZELPNLS refuses "-MAKE x" as a usage error. The shell's result of 0xFFFF shows up as 255,
// because a process exit status keeps the low 8 bits.
TEST(ShellTerminal, UsageError) {
  std::string command = BinDir() + "/ZELPNLS -MAKE x 2>&1; echo rc=$?";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512];
  size_t n = std::fread(buffer, 1, sizeof buffer, pipe);
  pclose(pipe);
  EXPECT_EQ(std::string(buffer, n),
            "ZELPNL001 : ZELPNL Ver1.1 PARAMETER ERROR !!\nex1) ZELPNL [file name]\nrc=255\n");
}

// The code 2 is the one for a file that was not found. The typed name is upper-cased and gets the
// default extension, while the current directory keeps its case.
TEST(ShellTerminal, AMissingPanelIsReportedAfterTheScreenCloses) {
  if (!tmux_session::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  tmux_session::Tmux tmux;
  tmux_session::Scratch scratch;
  tmux.Run({"start", "cd /tmp && sleep 0.2 && " + BinDir() + "/ZELPNL nopanel; echo rc=$?"});
  ASSERT_TRUE(tmux.Wait("rc=2"));
  // Captures from the start of the scrollback, so lines that have scrolled off are found too.
  std::string screen = tmux.Capture({"-S", "-"});
  EXPECT_NE(screen.find("ZELPNL004 : PANEL FILE OPEN ERROR !! rc=2\n path:C:\\tmp\\NOPANEL.PNL"),
            std::string::npos)
      << screen;
}

// Follows a whole session: menu, compare panel, pager, confirm prompt, back to the panel and out
// through the menu. HOME points into the scratch folder, so the saved values are looked for in the
// copy there and the samples are only a source.
TEST(ShellTerminal, SuiteMenuRunsACompareAndShowsItsReport) {
  if (!tmux_session::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  tmux_session::Tmux tmux;
  tmux_session::Scratch scratch;
  std::string source = tmux_session::Env("ZEL_SOURCE_DIR", ZEL_DEFAULT_SOURCE_DIR);
  std::string bin = BinDir();
  // The user's own copy of the menu goes into the scratch folder.
  tmux.Run({"start", "cd " + tmux_session::Quote(source + "/samples") + " && HOME=" +
                         tmux_session::Quote(scratch.File("home")) + " " + bin +
                         "/zelmenu; echo rc=$?"});
  ASSERT_TRUE(tmux.Wait("ZEL suite menu"));
  tmux.Keys("Enter");
  ASSERT_TRUE(tmux.Wait("Hn n lines per page"));
  tmux.Run({"text", "old.c"});
  tmux.Keys("Tab");
  tmux.Run({"text", "new.c"});
  tmux.Keys("Enter");
  // The compare list, in the pager.
  ASSERT_TRUE(tmux.Wait("FILE NAME : OLD.C"));
  tmux.Keys("q");
  ASSERT_TRUE(tmux.Wait("OK? : [Enter]"));
  tmux.Keys("Enter");
  // The panel again, with the values as typed (upper-cased).
  ASSERT_TRUE(tmux.Wait("NEW.C"));
  EXPECT_NE(tmux.Capture().find("Old file   OLD.C"), std::string::npos) << tmux.Capture();
  tmux.Keys("F3");
  ASSERT_TRUE(tmux.Wait("9   Patch a file"));
  tmux.Keys("F1");
  ASSERT_TRUE(tmux.Wait("rc=0"));
  std::string saved =
      ReadFileText(scratch.File("home") + "/.local/share/zel/menu/CMPLIST.PNL");
  EXPECT_NE(saved.find("\x1A_OLD=OLD.C\n_NEW=NEW.C\nOPT=\n\x1A"), std::string::npos) << saved;
}
