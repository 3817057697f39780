// Reports on a UTF-8 terminal: ZELCMP in a real terminal (tmux) shows its
// code page bytes as UTF-8, while a file gets the bytes unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "cmp/test_support.h"
#include "platform/tmux_session.h"

namespace {

using tmux_session::Env;
using tmux_session::Quote;
using tmux_session::Tmux;

std::string Zelcmp() { return Env("ZEL_BIN_DIR") + "/ZELCMP"; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class Utf8Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_session::HaveTmux()) {
      if (!Env("CI").empty()) FAIL() << "tmux is not installed (tools/setup installs it)";
      GTEST_SKIP() << "tmux is not installed";
    }
    old_ = dir_.Write("o.c", "a\nb\nc\n");
    new_ = dir_.Write("n.c", "a\nB\nc\n");
  }
  // The screen after `command` has run in a 140-column terminal. A pane
  // that a loaded machine did not start or finish in time is tried once
  // more before the run counts as failed.
  std::string Screen(const std::string& command) {
    std::string shown;
    for (int attempt = 0; attempt < 2; ++attempt) {
      Tmux tmux;
      if (tmux.Run({"start", "-x", "140", "-y", "30", command + "; echo rc=$?"}) != 0) continue;
      bool ended = tmux.Wait("rc=0", 30);
      shown = tmux.Capture({"-S", "-"});
      if (ended) return shown;
    }
    ADD_FAILURE() << "the command did not end in the terminal:\n" << shown;
    return shown;
  }
  zelcmp::testing::TempDir dir_;
  std::string old_;
  std::string new_;
};

TEST_F(Utf8Terminal, BoxesAndJapaneseHeadingsShowAsTheirCharacters) {
  std::string english = Screen("LC_ALL=C.UTF-8 " + Quote(Zelcmp()) + " -C " + Quote(old_) + " " +
                               Quote(new_) + " 2>/dev/null");
  EXPECT_NE(english.find("      \u250C---"), std::string::npos) << english;  // ┌ of the box
  EXPECT_NE(english.find("---\u2518"), std::string::npos) << english;        // ┘
  std::string japanese = Screen("LC_ALL=C.UTF-8 " + Quote(Zelcmp()) + " -CJ " + Quote(old_) +
                                " " + Quote(new_) + " 2>/dev/null");
  // "＜変更前＞" and "ファイル名：" of the old half's heading.
  EXPECT_NE(japanese.find("\uFF1C\u5909\u66F4\u524D\uFF1E        \u30D5\u30A1\u30A4\u30EB\u540D"
                          "\uFF1Ao.c"),
            std::string::npos)
      << japanese;
}

TEST_F(Utf8Terminal, FilesAndTheRawSwitchKeepTheBytes) {
  // Started from the terminal, into a file: the code page 932 bytes as ever.
  std::string file = dir_.path().string() + "/list.txt";
  Screen("LC_ALL=C.UTF-8 " + Quote(Zelcmp()) + " -CJ " + Quote(old_) + " " + Quote(new_) + " >" +
         Quote(file) + " 2>/dev/null");
  std::string bytes = Slurp(file);
  EXPECT_EQ(bytes.rfind("\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84", 0), 0u);
  EXPECT_NE(bytes.find("\xA5---"), std::string::npos);
  // With the raw switch the terminal gets the bytes too (0xDA, not "┌").
  std::string raw = Screen("LC_ALL=C.UTF-8 ZEL_RAW_BYTES=1 " + Quote(Zelcmp()) + " -C " +
                           Quote(old_) + " " + Quote(new_) + " 2>/dev/null");
  EXPECT_NE(raw.find("---"), std::string::npos) << raw;
  EXPECT_EQ(raw.find("\u250C"), std::string::npos) << raw;
}

}  // namespace
