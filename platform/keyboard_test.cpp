#include "platform/keyboard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/screen.h"

namespace {

TEST(Keyboard, ScriptedKeysInOrderThenTheEnd) {
  MemoryScreen screen({kKeyUp, KeyForChar('a'), KeyF(12)});
  KeyInfo key;
  ASSERT_EQ(KbdCharIn(&key), 0);
  EXPECT_EQ(key, kKeyUp);
  // Flushing drops no scripted key.
  EXPECT_EQ(KbdFlushBuffer(), 0);
  EXPECT_EQ(screen.Flushes(), 1);
  ASSERT_EQ(KbdCharIn(&key), 0);
  EXPECT_EQ(key, (KeyInfo{'a', 0x1E}));
  ASSERT_EQ(KbdCharIn(&key), 0);
  EXPECT_EQ(key, (KeyInfo{0x00, 0x86}));
  EXPECT_EQ(screen.KeysLeft(), 0u);
  key = kKeyEsc;
  EXPECT_EQ(KbdCharIn(&key), kKbdEndOfInput);
  EXPECT_EQ(key, KeyInfo{});
  // More keys may be pushed later.
  screen.PushKeys({kKeyEnter});
  ASSERT_EQ(KbdCharIn(&key), 0);
  EXPECT_EQ(key, kKeyEnter);
}

TEST(Keyboard, AProgramThatIgnoresTheEndIsStopped) {
  MemoryScreen screen;
  KeyInfo key;
  // A loop that never looks at the result: it must not spin for ever.
  auto ignore_the_end = [&] {
    for (;;) KbdCharIn(&key);
  };
  EXPECT_THROW(ignore_the_end(), KeysExhausted);
  // Exactly kKbdEndOfInputLimit answers came before the throw.
  screen.PushKeys({});
  int answers = 0;
  try {
    while (KbdCharIn(&key) == kKbdEndOfInput) ++answers;
  } catch (const KeysExhausted&) {
  }
  EXPECT_EQ(answers, kKbdEndOfInputLimit);
}

TEST(Keyboard, BadArguments) {
  MemoryScreen screen({kKeyEnter});
  KeyInfo key;
  EXPECT_EQ(KbdCharIn(&key, 1), 87);
  EXPECT_EQ(KbdCharIn(&key, kKbdWait, 1), 6);
  EXPECT_EQ(KbdFlushBuffer(2), 6);
  EXPECT_EQ(screen.KeysLeft(), 1u);
}

// Runs KbdCharIn in a child whose standard input holds `input` (a pipe, no
// terminal) with the environment variable `lc_all`; the child prints each key
// as "XX/YY " until the end, then "end" and whatever is left in the pipe
// after `keys` keys, when `keys` is not 0.
std::string LineModeKeys(const std::string& input, const char* lc_all, int keys = 0) {
  int to_child[2];
  int from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close(to_child[0]);
    close(to_child[1]);
    close(from_child[0]);
    close(from_child[1]);
    setenv("LC_ALL", lc_all, 1);
    KeyInfo key;
    int count = 0;
    while (KbdCharIn(&key) == 0) {
      std::printf("%02X/%02X ", key.ch, key.scan);
      if (++count == keys) {
        std::printf("rest:");
        std::fflush(stdout);
        char c;
        while (read(STDIN_FILENO, &c, 1) == 1) std::printf("%c", c);
        break;
      }
    }
    std::printf("end");
    std::fflush(stdout);
    _exit(0);
  }
  close(to_child[0]);
  close(from_child[1]);
  ssize_t ignored = write(to_child[1], input.data(), input.size());
  (void)ignored;
  close(to_child[1]);
  std::string output;
  char buffer[256];
  ssize_t n;
  while ((n = read(from_child[0], buffer, sizeof buffer)) > 0) output.append(buffer, n);
  close(from_child[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return output;
}

TEST(Keyboard, LineModeReadsStandardInput) {
  // Sequences, DEL as Backspace, a line feed as Enter, a lone Esc at the end.
  EXPECT_EQ(LineModeKeys("\x1B[Aq\x7F\n\x1B[24~\x1B", "C"),
            "00/48 71/10 08/0E 0D/1C 00/86 1B/01 end");
  // Under code page 932 a typed UTF-8 character gives its two bytes.
  EXPECT_EQ(LineModeKeys("\xE3\x81\x82" "a", "ja_JP.UTF-8"), "82/00 A0/00 61/1E end");
  EXPECT_EQ(LineModeKeys("\xC3\xA9", "en_US.UTF-8"), "82/00 end");
}

TEST(Keyboard, LineModeLeavesTheRestOfThePipe) {
  // A pager takes one key; what was typed after it stays for the program.
  EXPECT_EQ(LineModeKeys("x12 34\n", "C", 1), "78/2D rest:12 34\nend");
}

}  // namespace
