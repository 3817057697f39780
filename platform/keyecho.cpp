// zel_keyecho: a test program for the terminal screen. It draws boxes,
// colours and the code page 437 control glyphs, then shows every key it gets
// as "NNN ch=XX scan=YY NAME" in a scrolling log, until Q or the end of input.
// b rings the bell, i switches the insert (block) cursor, h hides the cursor,
// c runs a child program that writes "child output" at row 11, e ends the
// program with DosExit(3) without closing the screen, k aborts it.
// With --line it opens no screen and prints "ch=XX scan=YY" lines instead, as
// a line-mode program (a pager) reads keys.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

constexpr uint16_t kLogTop = 12;
constexpr uint16_t kCountRow = 10;

void Write(uint16_t row, uint16_t column, const char* text, uint8_t attr) {
  VioWrtCharStrAtt(text, static_cast<uint16_t>(std::strlen(text)), row, column, &attr);
}

void DrawPattern() {
  uint8_t blank[2] = {' ', 0x07};
  VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, blank);
  uint8_t title_attr = 0x1F;
  char line[81];
  char title[40];
  std::snprintf(title, sizeof title, " ZEL KEY ECHO  (Q ends)  pid %d", static_cast<int>(getpid()));
  std::snprintf(line, sizeof line, "%-80s", title);
  VioWrtCharStrAtt(line, 80, 0, 0, &title_attr);
  // A single-line and a double-line box, code page 437 bytes.
  Write(2, 0, "\xDA\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF", 0x0E);
  Write(3, 0, "\xB3 AB \xB3 CD \xB3", 0x0E);
  Write(4, 0, "\xC0\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xD9", 0x0E);
  Write(2, 20, "\xC9\xCD\xCD\xCD\xBB", 0x4F);
  Write(3, 20, "\xBA\xB0\xB1\xB2\xBA", 0x4F);
  Write(4, 20, "\xC8\xCD\xCD\xCD\xBC", 0x4F);
  // Foregrounds 0-15 on black, then backgrounds 0-15 under white.
  const char* digits = "0123456789ABCDEF";
  for (uint16_t i = 0; i < 16; ++i) {
    uint8_t fg = static_cast<uint8_t>(i);
    uint8_t bg = static_cast<uint8_t>((i << 4) | 0x0F);
    VioWrtCharStrAtt(&digits[i], 1, 6, i, &fg);
    VioWrtCharStrAtt(&digits[i], 1, 7, i, &bg);
  }
  // The control-range glyphs 0x01-0x1F and 0x7F.
  char glyphs[33];
  for (int i = 0; i < 31; ++i) glyphs[i] = static_cast<char>(i + 1);
  glyphs[31] = '\x7F';
  glyphs[32] = '\0';
  Write(8, 0, glyphs, 0x07);
  // Under code page 932: double-byte characters and box pieces.
  if (DosGetCp() == 932) {
    Write(9, 0, "\x82\xA0\x8A\xBF\x8E\x9A", 0x07);          // あ漢字
    Write(9, 10, "\x84\xA1\x84\x9F\x84\xA2\xB1", 0x07);    // ┌─┐ and half-width ｱ
  }
}

const char* NameOf(const KeyInfo& key) {
  static const struct {
    KeyInfo key;
    const char* name;
  } kNames[] = {
      {kKeyEnter, "Enter"}, {kKeyEsc, "Esc"},     {kKeyBackspace, "Backspace"},
      {kKeyTab, "Tab"},     {kKeyBackTab, "BackTab"}, {kKeyHome, "Home"},
      {kKeyUp, "Up"},       {kKeyPgUp, "PgUp"},   {kKeyLeft, "Left"},
      {kKeyRight, "Right"}, {kKeyEnd, "End"},     {kKeyDown, "Down"},
      {kKeyPgDn, "PgDn"},   {kKeyIns, "Ins"},     {kKeyDel, "Del"},
      {KeyF(1), "F1"},      {KeyF(2), "F2"},      {KeyF(3), "F3"},
      {KeyF(4), "F4"},      {KeyF(5), "F5"},      {KeyF(6), "F6"},
      {KeyF(7), "F7"},      {KeyF(8), "F8"},      {KeyF(9), "F9"},
      {KeyF(10), "F10"},    {KeyF(11), "F11"},    {KeyF(12), "F12"},
  };
  for (const auto& row : kNames) {
    if (row.key == key) return row.name;
  }
  return "";
}

// The log line is written last, so that once it shows the key's effects
// (cursor, count) are on the screen too.
void Log(int count, const KeyInfo& key) {
  char line[81];
  std::snprintf(line, sizeof line, "keys: %d", count);
  Write(kCountRow, 0, line, 0x07);
  uint8_t blank[2] = {' ', 0x07};
  VioScrollUp(kLogTop, 0, 24, 79, 1, blank);
  int n = std::snprintf(line, sizeof line, "%03d ch=%02X scan=%02X %s", count, key.ch, key.scan,
                        NameOf(key));
  uint8_t attr = 0x0A;
  VioWrtCharStrAtt(line, static_cast<uint16_t>(n), 24, 0, &attr);
}

}  // namespace

int LineMode() {
  std::printf("line mode\n");
  KeyInfo key;
  while (KbdCharIn(&key) == 0 && key.ch != 'Q') {
    std::printf("ch=%02X scan=%02X %s\n", key.ch, key.scan, NameOf(key));
  }
  std::printf("line mode ends\n");
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--line") == 0) return LineMode();
  if (ScreenOpen() != 0) return 1;
  DrawPattern();
  VioCursorInfo normal;
  VioGetCurType(&normal);
  VioCursorInfo insert = normal;
  insert.start = static_cast<uint16_t>(normal.end / 2);
  VioCursorInfo hidden = normal;
  hidden.attr = kCursorHidden;
  bool inserting = false;
  VioSetCurPos(kCountRow, 20);
  Write(kCountRow, 0, "keys: 0", 0x07);
  int count = 0;
  KeyInfo key;
  while (KbdCharIn(&key) == 0) {
    if (key.ch == 'Q') break;
    if (key.ch == 'b') DosBeep(1000, 50);
    if (key.ch == 'i') {
      inserting = !inserting;
      VioSetCurType(inserting ? &insert : &normal);
    }
    if (key.ch == 'h') VioSetCurType(&hidden);
    if (key.ch == 'e') DosExit(3);
    if (key.ch == 'k') std::abort();
    if (key.ch == 'c') {
      VioSetCurPos(11, 0);
      ScreenSuspend();
      int ignored = std::system("printf 'child output'");
      (void)ignored;
      ScreenResume();
    }
    VioSetCurPos(kCountRow, 20);
    Log(++count, key);
  }
  ScreenClose();
  return 0;
}
