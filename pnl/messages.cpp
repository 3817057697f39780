// Messages of the shell: the screen and video mode put right first, then
// the text on standard error.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "pnl/shell.h"

namespace {

// Writes on the message stream. While the terminal screen is open the
// terminal is put in its normal modes around the write, so that the text
// shows where the cursor stands, as it did on the old screen.
void WriteText(PanelShell& shell, const char* text) {
  std::fflush(stdout);
  bool terminal = shell.err == stderr && ScreenIsOpen();
  if (terminal) {
    ScreenSuspend();
    shell.last_messages += text;
  }
  std::fputs(text, shell.err);
  std::fflush(shell.err);
  if (terminal) ScreenResume();
}

std::string Format(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

void ClearScreen() {
  const uint8_t blank[2] = {' ', 0x07};
  VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, blank);
  VioSetCurPos(1, 0);
}

void ReportError(PanelShell& shell, const char* text, uint16_t code) {
  if (shell.mode_changed && code != 0) VioSetMode(&shell.saved_mode);
  // After any message the mode found at start is no longer restored at exit.
  shell.mode_changed = false;
  if (!shell.screen_clean) {
    ClearScreen();
    shell.screen_clean = true;
  }
  WriteText(shell, text);
}

void ReportErrorF(PanelShell& shell, uint16_t code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  ReportError(shell, text.c_str(), code);
}

void WriteMessageLine(PanelShell& shell, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  WriteText(shell, text.c_str());
}
