// KbdCharIn and KbdFlushBuffer: from the open screen, or in line mode from
// the terminal or the bytes on standard input.
#include "platform/keyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/key_reader.h"
#include "platform/result_codes.h"
#include "platform/screen_device.h"
#include "platform/system.h"
#include "platform/terminal_restore.h"
#include "platform/terminfo_keys.h"

namespace {

std::unique_ptr<KeyReader> g_line_reader;

KeyReader& LineReader() {
  if (g_line_reader == nullptr) {
    KeyTable table = BuiltinKeyTable();
    bool tty = isatty(STDIN_FILENO);
    if (tty) {
      if (SetUpTerminfo(STDIN_FILENO)) AddTerminfoKeys(&table);
    }
    // From a pipe one byte at a time, so that what follows the key stays in
    // the pipe for the program's own reads.
    g_line_reader = std::make_unique<KeyReader>(STDIN_FILENO, std::move(table), DosGetCp(),
                                                tty ? 256 : 1);
  }
  return *g_line_reader;
}

// One key in line mode: a terminal is put in raw mode for the wait (signals
// still work) and set back as it was after it, also when a signal ends the
// process meanwhile.
uint16_t ReadLineKey(KeyInfo* key) {
  std::fflush(stdout);
  std::fflush(stderr);
  termios found;
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &found) != 0) {
    return LineReader().Read(key, nullptr);
  }
  termios raw = found;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  terminal::ArmRestore(STDIN_FILENO, found, STDOUT_FILENO, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  uint16_t result = LineReader().Read(key, nullptr);
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  terminal::DisarmRestore();
  return result;
}

}  // namespace

uint16_t KbdCharIn(KeyInfo* key, uint16_t wait, uint16_t keyboard) {
  if (wait != kKbdWait) return rc::kInvalidParameter;
  if (keyboard != 0) return rc::kInvalidHandle;
  if (ScreenDevice* device = active_screen::Device()) return device->ReadKey(key);
  return ReadLineKey(key);
}

uint16_t KbdFlushBuffer(uint16_t keyboard) {
  if (keyboard != 0) return rc::kInvalidHandle;
  if (ScreenDevice* device = active_screen::Device()) {
    device->FlushKeys();
  } else if (g_line_reader != nullptr) {
    g_line_reader->Flush();
  } else if (isatty(STDIN_FILENO)) {
    tcflush(STDIN_FILENO, TCIFLUSH);
  }
  return 0;
}
