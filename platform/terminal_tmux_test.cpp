// The terminal screen through a real terminal: zel_keyecho in a tmux session
// of 80 x 25, driven by tools/tmux_screen.sh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/tmux_session.h"

namespace {

using tmux_session::Env;
using tmux_session::HaveTmux;
using tmux_session::ParseScreen;
using tmux_session::Quote;
using tmux_session::Scratch;
using tmux_session::Shown;
using tmux_session::Tmux;

std::string Keyecho() { return Env("ZEL_BIN_DIR", ZEL_DEFAULT_BIN_DIR) + "/zel_keyecho"; }

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) {
      if (!Env("CI").empty()) FAIL() << "tmux is not installed (tools/setup installs it)";
      GTEST_SKIP() << "tmux is not installed";
    }
  }
  Tmux tmux_;
};

class TerminalTest : public TmuxTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Starts zel_keyecho under the terminal type of the test, with `env`
  // (assignments) before it, and waits for its screen. Its exit status is
  // shown as "rc=N" after it.
  void StartKeyecho(const std::string& env = "") {
    ASSERT_EQ(tmux_.Run({"start", "-t", GetParam(),
                         env + " " + Quote(Keyecho()) + "; echo rc=$?"}),
              0);
    ASSERT_TRUE(tmux_.Wait("keys: 0"));
  }
};

// The terminal colour of PC colour 0-7 (black, blue, green, cyan, red,
// magenta, brown, light grey) in the ANSI order.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Expected {
  int fg;
  int bg;
  bool bold;
};

// How an attribute shows: sixteen colours on a 256-colour terminal; on an
// 8-colour one a bright foreground is bold and a bright background dark.
Expected ExpectedLook(int attr, bool sixteen) {
  int fg = attr & 0x0F;
  int bg = attr >> 4;
  if (sixteen) return {kAnsiOfPc[fg & 7] + (fg & 8), kAnsiOfPc[bg & 7] + (bg & 8), false};
  return {kAnsiOfPc[fg & 7], kAnsiOfPc[bg & 7], (fg & 8) != 0};
}

TEST_P(TerminalTest, KeysArriveDecoded) {
  StartKeyecho();
  const struct {
    const char* tmux_key;
    const char* shown;
  } kKeys[] = {
      {"Up", "ch=00 scan=48 Up"},         {"Down", "ch=00 scan=50 Down"},
      {"Left", "ch=00 scan=4B Left"},     {"Right", "ch=00 scan=4D Right"},
      {"Home", "ch=00 scan=47 Home"},     {"End", "ch=00 scan=4F End"},
      {"PPage", "ch=00 scan=49 PgUp"},    {"NPage", "ch=00 scan=51 PgDn"},
      {"IC", "ch=00 scan=52 Ins"},        {"DC", "ch=00 scan=53 Del"},
      {"F1", "ch=00 scan=3B F1"},         {"F2", "ch=00 scan=3C F2"},
      {"F3", "ch=00 scan=3D F3"},         {"F4", "ch=00 scan=3E F4"},
      {"F5", "ch=00 scan=3F F5"},         {"F6", "ch=00 scan=40 F6"},
      {"F7", "ch=00 scan=41 F7"},         {"F8", "ch=00 scan=42 F8"},
      {"F9", "ch=00 scan=43 F9"},         {"F10", "ch=00 scan=44 F10"},
      {"F11", "ch=00 scan=85 F11"},       {"F12", "ch=00 scan=86 F12"},
      {"BSpace", "ch=08 scan=0E Backspace"}, {"C-h", "ch=08 scan=0E Backspace"},
      {"Tab", "ch=09 scan=0F Tab"},       {"BTab", "ch=00 scan=0F BackTab"},
      {"Escape", "ch=1B scan=01 Esc"},    {"Enter", "ch=0D scan=1C Enter"},
      {"a", "ch=61 scan=1E"},             {"C-a", "ch=01 scan=1E"},
      {"~", "ch=7E scan=29"},
  };
  int count = 0;
  for (const auto& key : kKeys) {
    SCOPED_TRACE(key.tmux_key);
    tmux_.Keys(key.tmux_key);
    char line[64];
    std::snprintf(line, sizeof line, "%03d %s", ++count, key.shown);
    ASSERT_TRUE(tmux_.Wait(line, 5));
  }
  tmux_.Keys("Q");
  ASSERT_TRUE(tmux_.Wait("rc=0"));
  // The terminal's own screen is back.
  EXPECT_EQ(tmux_.Capture().find("ZEL KEY ECHO"), std::string::npos);
}

TEST_P(TerminalTest, CellsShowTheirCharactersAndColours) {
  StartKeyecho();
  std::vector<std::string> lines = tmux_.Lines();
  // Code page 437 boxes and shades, and the control-range glyphs.
  EXPECT_EQ(lines[2], "┌────┬────┐         ╔═══╗");
  EXPECT_EQ(lines[3], "│ AB │ CD │         ║░▒▓║");
  EXPECT_EQ(lines[4], "└────┴────┘         ╚═══╝");
  EXPECT_EQ(lines[8], "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
  EXPECT_EQ(lines[0].substr(0, 24), " ZEL KEY ECHO  (Q ends) ");

  bool sixteen = std::string(GetParam()) != "screen";
  std::vector<std::vector<Shown>> rows = ParseScreen(tmux_.Lines({"-e"}));
  const std::vector<Shown>& fg_row = rows[6];
  const std::vector<Shown>& bg_row = rows[7];
  ASSERT_GE(fg_row.size(), 16u);
  ASSERT_GE(bg_row.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    // Row 6: foreground i on black; light grey on black may be the
    // terminal's own colours.
    Expected want = ExpectedLook(i, sixteen);
    int fg = fg_row[i].fg < 0 ? 7 : fg_row[i].fg;
    int bg = fg_row[i].bg < 0 ? 0 : fg_row[i].bg;
    EXPECT_EQ(fg, want.fg);
    EXPECT_EQ(bg, want.bg);
    EXPECT_EQ(fg_row[i].bold, want.bold);
    // Row 7: background i under bright white.
    want = ExpectedLook((i << 4) | 0x0F, sixteen);
    EXPECT_EQ(bg_row[i].fg, want.fg);
    EXPECT_EQ(bg_row[i].bg, want.bg);
    EXPECT_EQ(bg_row[i].bold, want.bold);
  }
}

TEST_P(TerminalTest, CursorAndBell) {
  StartKeyecho();
  EXPECT_EQ(tmux_.Query("cursor"), "20,10,1");
  tmux_.Keys("h");
  ASSERT_TRUE(tmux_.Wait("001 ch=68"));
  EXPECT_EQ(tmux_.Query("cursor"), "20,10,0");
  tmux_.Keys("i");
  ASSERT_TRUE(tmux_.Wait("002 ch=69"));
  EXPECT_EQ(tmux_.Query("cursor"), "20,10,1");
  tmux_.Keys("b");
  ASSERT_TRUE(tmux_.Wait("003 ch=62"));
  EXPECT_EQ(tmux_.Query("bell"), "1");
}

TEST_P(TerminalTest, CodePage932) {
  StartKeyecho("LANG=ja_JP.UTF-8");
  std::vector<std::string> lines = tmux_.Lines();
  // Pairs show as one character; box pieces, one column wide on the
  // terminal, fill their second cell with the line or a blank.
  EXPECT_EQ(lines[9], "あ漢字    ┌───┐ ｱ");
  // A typed character arrives as its code page 932 bytes, one key each.
  ASSERT_EQ(tmux_.Run({"text", "あ"}), 0);
  ASSERT_TRUE(tmux_.Wait("002 ch=A0 scan=00"));
  EXPECT_NE(tmux_.Capture().find("001 ch=82 scan=00"), std::string::npos);
}

TEST_P(TerminalTest, ChildProgramWritesOverTheScreen) {
  StartKeyecho();
  // c: the cursor to row 11, then a child prints there between
  // ScreenSuspend and ScreenResume.
  tmux_.Keys("c");
  ASSERT_TRUE(tmux_.Wait("001 ch=63 scan=2E"));
  // What the child wrote stays beside the program's writes after it.
  std::vector<std::string> lines = tmux_.Lines();
  EXPECT_EQ(lines[11], "child output");
  EXPECT_EQ(lines[10], "keys: 1");
  EXPECT_EQ(lines[24], "001 ch=63 scan=2E");
  // Later writes land where they belong, in their colours, and the rest of
  // the program's picture is untouched.
  tmux_.Keys("x");
  ASSERT_TRUE(tmux_.Wait("002 ch=78 scan=2D"));
  lines = tmux_.Lines();
  EXPECT_EQ(lines[10], "keys: 2");
  EXPECT_EQ(lines[23], "001 ch=63 scan=2E");
  EXPECT_EQ(lines[24], "002 ch=78 scan=2D");
  EXPECT_EQ(lines[2], "┌────┬────┐         ╔═══╗");
  std::vector<std::vector<Shown>> rows = ParseScreen(tmux_.Lines({"-e"}));
  Expected want = ExpectedLook(0x0A, std::string(GetParam()) != "screen");
  ASSERT_FALSE(rows[24].empty());
  EXPECT_EQ(rows[24][0].fg, want.fg);
  EXPECT_EQ(rows[24][0].bold, want.bold);
  EXPECT_EQ(tmux_.Query("cursor"), "20,10,1");
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTest, ::testing::Values("screen", "tmux-256color"),
                         [](const auto& test) {
                           std::string name = test.param;
                           return name == "screen" ? std::string("Screen8")
                                                   : std::string("Tmux256");
                         });

using TerminalExitTest = TmuxTest;

// Runs zel_keyecho in a shell that notes the terminal modes before and after
// it, ends it with `end`, and checks that the modes and the terminal's own
// screen are back.
void CheckRestored(Tmux& tmux, const std::string& args,
                   const std::function<void(Tmux&)>& end, const std::string& ready) {
  Scratch scratch;
  std::string before = scratch.File("before");
  std::string after = scratch.File("after");
  std::string script = "trap 'echo trapped' INT; echo shell screen; stty -g > " + before + "; " +
                       Quote(Keyecho()) + " " + args + "; echo rc=$?; stty -g > " + after +
                       "; cmp -s " + before + " " + after + " && echo same-modes";
  ASSERT_EQ(tmux.Run({"start", script}), 0);
  ASSERT_TRUE(tmux.Wait(ready));
  end(tmux);
  ASSERT_TRUE(tmux.Wait("rc="));
  std::string shown = tmux.Capture({"-S", "-"});
  EXPECT_NE(shown.find("same-modes"), std::string::npos) << shown;
  EXPECT_NE(shown.find("shell screen"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("ZEL KEY ECHO"), std::string::npos) << shown;
}

TEST_F(TerminalExitTest, NormalEnd) {
  CheckRestored(tmux_, "", [](Tmux& t) { t.Keys("Q"); }, "keys: 0");
}

TEST_F(TerminalExitTest, Interrupt) {
  CheckRestored(tmux_, "", [](Tmux& t) { t.Keys("C-c"); }, "keys: 0");
  EXPECT_NE(tmux_.Capture({"-S", "-"}).find("rc=130"), std::string::npos);
}

TEST_F(TerminalExitTest, Terminate) {
  CheckRestored(tmux_, "",
                [](Tmux& t) {
                  std::string title = t.Lines()[0];
                  size_t at = title.find("pid ");
                  ASSERT_NE(at, std::string::npos);
                  kill(static_cast<pid_t>(std::stoi(title.substr(at + 4))), SIGTERM);
                },
                "keys: 0");
  EXPECT_NE(tmux_.Capture({"-S", "-"}).find("rc=143"), std::string::npos);
}

TEST_F(TerminalExitTest, ExitWithoutClosingTheScreen) {
  CheckRestored(tmux_, "", [](Tmux& t) { t.Keys("e"); }, "keys: 0");
  EXPECT_NE(tmux_.Capture({"-S", "-"}).find("rc=3"), std::string::npos);
}

TEST_F(TerminalExitTest, Crash) {
  CheckRestored(tmux_, "", [](Tmux& t) { t.Keys("k"); }, "keys: 0");
  EXPECT_NE(tmux_.Capture({"-S", "-"}).find("rc=134"), std::string::npos);
}

TEST_F(TerminalExitTest, LineModeReadsKeysRaw) {
  CheckRestored(tmux_, "--line",
                [](Tmux& t) {
                  t.Keys("F1");
                  t.Keys("Up");
                  t.Keys("x");
                  ASSERT_TRUE(t.Wait("ch=78 scan=2D"));
                  t.Keys("Q");
                },
                "line mode");
  std::string shown = tmux_.Capture({"-S", "-"});
  EXPECT_NE(shown.find("ch=00 scan=3B F1\nch=00 scan=48 Up\nch=78 scan=2D"), std::string::npos)
      << shown;
}

using TerminalSizeTest = TmuxTest;

TEST_F(TerminalSizeTest, ShrinkingAsksForRoomAndGrowingRedraws) {
  ASSERT_EQ(tmux_.Run({"start", Quote(Keyecho())}), 0);
  ASSERT_TRUE(tmux_.Wait("keys: 0"));
  ASSERT_EQ(tmux_.Run({"resize", "70", "20"}), 0);
  ASSERT_TRUE(tmux_.Wait("Enlarge the terminal to 80 x 25."));
  // Keys still arrive while the cells cannot be shown.
  tmux_.Keys("a");
  ASSERT_EQ(tmux_.Run({"resize", "80", "25"}), 0);
  ASSERT_TRUE(tmux_.Wait("001 ch=61 scan=1E"));
  std::vector<std::string> lines = tmux_.Lines();
  EXPECT_EQ(lines[2], "┌────┬────┐         ╔═══╗");
  EXPECT_EQ(lines[10], "keys: 1");
  EXPECT_EQ(tmux_.Capture().find("Enlarge"), std::string::npos);
}

TEST_F(TerminalSizeTest, UnknownOrMissingTerminalTypeGetsAMessage) {
  ASSERT_EQ(tmux_.Run({"start", "TERM=nonesuch " + Quote(Keyecho()) + "; echo rc=$?; " +
                                    "env -u TERM " + Quote(Keyecho()) + "; echo rc=$?"}),
            0);
  ASSERT_TRUE(tmux_.Wait("needs TERM"));
  std::string shown = tmux_.Capture({"-J", "-S", "-"});
  EXPECT_NE(shown.find("The full screen cannot drive the terminal type \"nonesuch\".\nrc=1\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("The full screen needs TERM to name the terminal type.\nrc=1\n"),
            std::string::npos)
      << shown;
}

TEST_F(TerminalSizeTest, TooSmallTerminalGetsAMessage) {
  ASSERT_EQ(tmux_.Run({"start", "-x", "70", "-y", "20", Quote(Keyecho()) + "; echo rc=$?"}),
            0);
  ASSERT_TRUE(tmux_.Wait("rc="));
  std::string shown = tmux_.Capture({"-J", "-S", "-"});
  EXPECT_NE(shown.find("The full screen needs a terminal of at least 80 x 25; this one is 70 x 20."),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("rc=1"), std::string::npos);
}

}  // namespace
