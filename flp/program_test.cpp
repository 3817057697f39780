/*
 * Tests the editor at two levels. The in-process tests call RunZelFlp, with a MemoryScreen and a
 * queue of keys where a screen is needed, and check the result, the messages and the cells left
 * behind. The others run the built program: one through a pipe, the rest in a tmux session, where
 * a test waits for text on the pane before it sends the keys that depend on it. ExpectRestored
 * then checks the exit status and the terminal, and FileBytes what reached the disk.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flp/test_editor.h"
#include "platform/tmux_session.h"

#ifndef ZEL_DEFAULT_BIN_DIR
#define ZEL_DEFAULT_BIN_DIR ""
#endif

namespace {

using tmux_session::Env;
using tmux_session::HaveTmux;
using tmux_session::Quote;
using tmux_session::Scratch;
using tmux_session::Tmux;

std::string Program(const char* name) {
  return Env("ZEL_BIN_DIR", ZEL_DEFAULT_BIN_DIR) + "/" + name;
}

// The stream must be closed before text and size are read, because open_memstream settles them
// only on a flush or close. The buffer then belongs to the caller, hence the free after the copy.
std::string RunCaptured(const std::vector<std::string>& args, int* status) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&text, &size);
  *status = RunZelFlp(args, err);
  std::fclose(err);
  std::string out(text, size);
  std::free(text);
  return out;
}

TEST(ZelFlp, OptionIsAParameterError) {
  int status = 0;
  EXPECT_EQ(RunCaptured({"-x"}, &status),
            "ZELFLP001 : ZELFLP Ver1.2 PARAMETER ERROR !!\n"
            "ex) ZELFLP {file name}\n");
  EXPECT_EQ(status, -1);
}

TEST(ZelFlp, WindowAndCursorArePutBackAtTheEnd) {
  TempDir dir;
  dir.Write("data.bin", Pattern(100));
  MemoryScreen screen(Keys({Line("q")}));
  const uint8_t attr = 0x2E;
  for (int row = 0; row < kScreenRows; ++row) {
    // Each row starts one column further right than the row above, so cells put back a row or a
    // column off would not match the saved text.
    VioWrtCharStrAtt("what was on the screen before the editor ran ", 45, row,
                     static_cast<uint16_t>(row), &attr);
  }
  VioSetCurPos(17, 33);
  const std::string text = screen.Text();
  std::vector<std::string> attributes;
  for (int row = 0; row < kScreenRows; ++row) attributes.push_back(screen.Attributes(row));
  // Starts at 1 so that the 0 expected below can only come from the run.
  int status = 1;
  EXPECT_EQ(RunCaptured({"data.bin"}, &status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(screen.Text(), text);
  for (int row = 0; row < kScreenRows; ++row) EXPECT_EQ(screen.Attributes(row), attributes[row]);
  EXPECT_EQ(screen.CursorRow(), 17);
  EXPECT_EQ(screen.CursorColumn(), 33);
  EXPECT_EQ(screen.Cursor(), CursorLook::kNormal);
  EXPECT_EQ(screen.KeysLeft(), 0u);
}

TEST(ZelFlp, NoFileChosenEndsAtOnce) {
  TempDir dir;
  dir.Write("data.bin", Pattern(100));
  MemoryScreen screen({KeyF(12), KeyForChar('q')});
  int status = 1;
  RunCaptured({}, &status);
  EXPECT_EQ(status, 0);
  // The q is still queued, which shows that F12 in the browser ended the run before command mode
  // could read a key.
  EXPECT_EQ(screen.KeysLeft(), 1u);
}

TEST(ZelFlp, WithoutATerminalSaysSoAndFails) {
  const std::string command = Quote(Program("ZELFLP")) + " x </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(out, "The full screen needs a terminal on standard input and output.\n");
  EXPECT_TRUE(WIFEXITED(status));
  // RunZelFlp returns -1, and an exit status keeps only the low eight bits: 255.
  EXPECT_EQ(WEXITSTATUS(status), 255);
}

// End to end in a real terminal: ZELFLP in a detached tmux session of 80 x 25.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTmux()) {
      // A missing tmux fails the run where CI is set, so these tests cannot drop out there
      // unnoticed; elsewhere they are skipped. Both macros return from SetUp.
      if (!Env("CI").empty()) FAIL() << "tmux is not installed (tools/setup installs it)";
      GTEST_SKIP() << "tmux is not installed";
    }
    std::filesystem::create_directory(scratch_.File("files"));
    data_ = scratch_.File("files/data.bin");
    std::ofstream(data_, std::ios::binary) << Pattern(1000);
  }
  // Starts `command` in the scratch folder in a shell that notes the
  // terminal modes before and after it and shows its status; Ctrl-C does not
  // end that shell.
  void StartCommand(const std::string& command, const std::vector<std::string>& size = {}) {
    std::vector<std::string> start = {"start"};
    start.insert(start.end(), size.begin(), size.end());
    // The trap has a command because an ignored signal would stay ignored in the editor, while a
    // caught one is reset to its default there. The mode files go one folder up, where the browser
    // does not list them. The semicolon after the command lets rc be shown for a failing status
    // too.
    start.push_back("trap 'echo trapped' INT; cd " + Quote(scratch_.File("files")) +
                    " && echo 'the shell before' && stty -g > ../modes.before; " + command +
                    "; echo rc=$?; stty -g > ../modes.after; cmp -s ../modes.before "
                    "../modes.after && echo same-modes");
    ASSERT_EQ(tmux_.Run(start), 0);
  }
  void Start(const std::string& program, const std::string& args,
             const std::vector<std::string>& size = {}) {
    StartCommand(Quote(Program(program.c_str())) + " " + args, size);
  }
  // Returns once tmux has run, without waiting for the editor to act on the keys.
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"keys"};
    args.insert(args.end(), keys.begin(), keys.end());
    tmux_.Run(args);
  }
  // After the exit: the status, the terminal's modes and the shell's screen
  // back, the editor's window gone.
  void ExpectRestored(const std::string& rc) {
    // This is the last text the shell prints, so the status line is already on the pane when it
    // appears.
    ASSERT_TRUE(tmux_.Wait("same-modes"));
    const std::string pane = tmux_.Capture({"-S", "-"});
    // The newline keeps an expected status from matching the start of a longer one, as 1 would
    // match 130.
    EXPECT_NE(pane.find("rc=" + rc + "\n"), std::string::npos) << pane;
    EXPECT_NE(pane.find("the shell before"), std::string::npos) << pane;
    EXPECT_EQ(pane.find("PATCH OF THE FILE DATA"), std::string::npos) << pane;
  }
  std::string FileBytes() {
    std::ifstream in(data_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  Tmux tmux_;
  Scratch scratch_;
  std::string data_;
};

TEST_F(Terminal, EditTwoHexBytesAndACharacterWriteAndQuit) {
  Start("ZELFLP", "data.bin");
  ASSERT_TRUE(tmux_.Wait("COMMAND >"));
  EXPECT_NE(tmux_.Capture().find("FILE NAME [DATA.BIN"), std::string::npos);
  Keys({"e", "Enter"});
  ASSERT_TRUE(tmux_.Wait("PF-KEY MENU"));
  // Four hex digits fill bytes 0 and 1 with 7A and 0B. F5 changes to the character area, where two
  // steps right reach byte 2, and q is stored there as 71 instead of acting as a command.
  Keys({"7", "A", "0", "b", "F5", "Right", "Right", "q"});
  ASSERT_TRUE(tmux_.Wait("(000) 7A 0B 71 03"));
  // 0x0B and 0x03 show as their code page 437 pictures.
  EXPECT_EQ(tmux_.Lines()[5].rfind("   (000) 7A 0B 71 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F  "
                                   "z\u2642q\u2665",
                                   0),
            0u)
      << tmux_.Lines()[5];
  // The characters start at column 58, after 9 columns of offset, 47 of hex and 2 blanks. Byte 2
  // is at 60, so typing it moved the cursor to 61.
  EXPECT_EQ(tmux_.Query("cursor"), "61,5,1");
  Keys({"F10", "w", "Enter"});
  ASSERT_TRUE(tmux_.Wait("ARE YOU SURE?"));
  Keys({"Y", "Enter"});
  ASSERT_TRUE(tmux_.Wait("WHERE?"));
  // An empty answer keeps the block's own offset, so the three edited bytes replace the first
  // three of the file.
  Keys({"Enter"});
  Keys({"q", "Enter"});
  ExpectRestored("0");
  std::string expected = Pattern(1000);
  expected[0] = 0x7A;
  expected[1] = 0x0B;
  expected[2] = 'q';
  EXPECT_EQ(FileBytes(), expected);
}

TEST_F(Terminal, BrowserChoosesTheFile) {
  std::ofstream(scratch_.File("files/other.bin"), std::ios::binary) << "other bytes";
  Start("ZELFLP", "");
  ASSERT_TRUE(tmux_.Wait("FILE LIST"));
  const std::string pane = tmux_.Capture();
  EXPECT_NE(pane.find(" 001 data.bin"), std::string::npos) << pane;
  EXPECT_NE(pane.find(" 002 other.bin"), std::string::npos) << pane;
  EXPECT_NE(pane.find("KEY MENU <[Up/Down]+[Enter]:SELECT,[BackSpace]:CHANGE>"), std::string::npos);
  Keys({"Down", "Enter"});
  // Waits for the file's contents, since its name is already on the pane in the browser's list.
  ASSERT_TRUE(tmux_.Wait("other bytes"));
  EXPECT_NE(tmux_.Capture().find("other.bin"), std::string::npos);
  Keys({"q", "Enter"});
  ExpectRestored("0");
  EXPECT_EQ(FileBytes(), Pattern(1000));
}

TEST_F(Terminal, CtrlCPutsTheTerminalBack) {
  Start("ZELFLP", "data.bin");
  ASSERT_TRUE(tmux_.Wait("COMMAND >"));
  // The edit to 41 is still unwritten when Ctrl-C arrives, so the file must keep its old bytes.
  // 130 is the shell's 128 plus SIGINT, 2.
  Keys({"e", "Enter", "4", "1", "C-c"});
  ExpectRestored("130");
  EXPECT_EQ(FileBytes(), Pattern(1000));
}

TEST_F(Terminal, TermSignalPutsTheTerminalBack) {
  // The editor's process id is written by the shell that becomes it.
  StartCommand("sh -c " + Quote("echo $$ > pid; exec " + Quote(Program("ZELFLP")) + " data.bin"));
  ASSERT_TRUE(tmux_.Wait("COMMAND >"));
  // The shell wrote this before exec, so it is complete once the editor's prompt shows.
  std::ifstream in(scratch_.File("files/pid"));
  pid_t pid = 0;
  in >> pid;
  // A failed read leaves 0, and kill with 0 would signal the test's own process group.
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // 128 plus SIGTERM, 15.
  ExpectRestored("143");
}

TEST_F(Terminal, SmallTerminalIsRefused) {
  Start("ZELFLP", "data.bin", {"-x", "60", "-y", "20"});
  ASSERT_TRUE(tmux_.Wait("rc=255"));
  EXPECT_NE(tmux_.Capture().find("needs a terminal of at least 80 x 25"), std::string::npos);
}

TEST_F(Terminal, RealModeBuildRunsTheSameEditor) {
  Start("ZELFLPR", "data.bin");
  ASSERT_TRUE(tmux_.Wait("COMMAND >"));
  Keys({"Down", "Down"});
  ASSERT_TRUE(tmux_.Wait("(020) 20 21"));
  // Nothing was edited, so q leaves without the save question.
  Keys({"q", "Enter"});
  ExpectRestored("0");
}

}  // namespace
