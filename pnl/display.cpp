/*
 * Draws a panel with its shadow and runs the one-line editor of an input field. Drawing reads the
 * panel definition in the shell and writes straight to the screen; DrawShadow works out the runs
 * of cells and ShadeRun cuts them to the screen. EditField works in a local buffer, repaints as
 * keys come in, and hands the text back when it ends. It takes its place from the cursor, so the
 * cursor must be set before the call.
 */
#include "pnl/display.h"

#include <cstring>

#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/cells.h"

namespace {

// Sets the attribute of `count` cells from (row, column) to the shadow's,
// for the part of the run that lies on the screen.
void ShadeRun(int row, int column, int count) {
  if (row < 0 || row >= kScreenRows || count <= 0) return;
  if (column < 0) {
    // Cells left of the screen come off the count: 4 cells from column -1 become 3 from column 0.
    count += column;
    column = 0;
  }
  if (column + count > kScreenColumns) count = kScreenColumns - column;
  if (count <= 0) return;
  ScrWrtNAttr(&kShadowAttr, static_cast<uint16_t>(count), static_cast<uint16_t>(row),
              static_cast<uint16_t>(column), kVioHandle);
}

void WriteChars(const char* text, int length, int row, int column) {
  if (length <= 0) return;
  VioWrtCharStr(text, static_cast<uint16_t>(length), static_cast<uint16_t>(row),
                static_cast<uint16_t>(column));
}

void WriteBlanks(int count, int row, int column) {
  char blanks[kScreenColumns];
  std::memset(blanks, ' ', sizeof blanks);
  if (count > kScreenColumns) count = kScreenColumns;
  WriteChars(blanks, count, row, column);
}

bool IsDbcs(const PanelShell& shell) { return shell.code_page == 932; }

}  // namespace

void DrawPanel(PanelShell& shell) {
  if (shell.save_screen) {
    // Two bytes a cell, character and attribute. The read must come before any drawing, or the
    // panel itself would be saved.
    shell.saved_screen.resize(kScreenCells * 2);
    uint16_t length = kScreenCells * 2;
    VioReadCellStr(shell.saved_screen.data(), &length, 0, 0);
  }
  // A cleared flag skips the save for one call only.
  shell.save_screen = true;
  KbdFlushBuffer();
  const PanelDef& p = shell.panel;
  DrawShadow(p.column, p.row, p.width, p.height, p.shadow);
  for (int r = 0; r < p.height; ++r) {
    ScrWrtCellStr(p.image.data() + static_cast<size_t>(r) * p.width * 2,
                  static_cast<uint16_t>(p.width * 2), static_cast<uint16_t>(p.row + r), p.column,
                  kVioHandle);
  }
}

void ShowFieldValues(PanelShell& shell) {
  for (const PanelField& field : shell.panel.fields) {
    WriteChars(field.value.data(), static_cast<int>(field.value.size()), field.row, field.column);
  }
}

void DrawShadow(int c, int r, int w, int h, int t) {
  if (t < 0 || t > 3) return;
  int start = 0;
  int width = 0;
  if (t <= 1) {
    if (c + w < kScreenColumns) {
      int first = t == 0 ? r + 1 : r;
      // One cell less than the height, since the row run covers the corner. A 4 x 3 box at column
      // 10, row 5 with type 0 shades column 14 on rows 6 and 7, then row 8 from column 11 to 14.
      for (int i = 0; i < h - 1; ++i) ShadeRun(first + i, c + w, 1);
    }
    start = c + 1;
    // At column 70 with width 10 the run is cut to 9 cells, 71 to 79.
    width = c + 1 + w > kScreenColumns ? w - 1 : w;
  } else if (c > 0) {
    int first = t == 2 ? r : r + 1;
    for (int i = 0; i < h - 1; ++i) ShadeRun(first + i, c - 1, 1);
    start = c - 1;
    width = w;
  } else {
    // No room on the left: the run starts at the box's own first column and loses the cell that
    // would lie at column -1.
    start = 0;
    width = w - 1;
  }
  if (t == 0 || t == 3) {
    if (r + h <= kScreenRows - 1) ShadeRun(r + h, start, width);
  } else if (r > 0) {
    ShadeRun(r - 1, start, width);
  }
}

int CharWidthAt(const PanelShell& shell, const char* text, int p) {
  if (!IsDbcs(shell)) return 1;
  auto lead = static_cast<unsigned char>(text[p]);
  // Nothing is read past the NUL. A lead byte before a blank counts as one byte: 0x82 0x20 gives
  // 1, 0x82 0xA0 gives 2.
  auto next = static_cast<unsigned char>(text[p] != '\0' ? text[p + 1] : '\0');
  return IsSjisLead(lead) && next > 0x20 ? 2 : 1;
}

int CharWidthBefore(const PanelShell& shell, const char* text, int p) {
  if (!IsDbcs(shell) || p <= 1) return 1;
  // Pairs can be told only from the start of the text, as a second byte may have a lead byte's
  // value. A position inside a pair gives 1.
  int i = 0;
  while (i < p) {
    int w = CharWidthAt(shell, text, i);
    if (i + w == p) return w;
    if (i + w > p) return 1;
    i += w;
  }
  return 1;
}

uint16_t EditField(PanelShell& shell, std::string* value, int length) {
  if (length > kScreenColumns) length = kScreenColumns;
  char buffer[kEditBuffer];
  std::memset(buffer, 0, sizeof buffer);
  std::memcpy(buffer, value->data(), value->size() < static_cast<size_t>(length)
                                         ? value->size()
                                         : static_cast<size_t>(length));
  uint16_t row = 0;
  uint16_t first = 0;
  VioGetCurPos(&row, &first);
  int pos = 0;
  bool insert = false;
  auto place = [&]() { VioSetCurPos(row, static_cast<uint16_t>(first + pos)); };
  uint16_t result = 0;
  while (result == 0) {
    KeyInfo key;
    if (KbdCharIn(&key) == kKbdEndOfInput) {
      result = KEY_END_OF_INPUT;
      break;
    }
    const unsigned char scan = key.scan;
    const unsigned char ch = key.ch;
    const int len = static_cast<int>(std::strlen(buffer));
    // Scan codes are tested before characters, so a keypad key that brings a digit still moves the
    // cursor: '4' with scan 0x4B goes left.
    if (scan == 0x53) {
      if (pos < len) {
        int w = CharWidthAt(shell, buffer, pos);
        if (pos + w > len) w = len - pos;
        std::memmove(buffer + pos, buffer + pos + w, static_cast<size_t>(len - pos - w + 1));
        // Removing a pair can leave an old byte behind the new NUL. It is cleared because
        // overwriting at the end of the text writes no NUL, and the old byte would join the text
        // again.
        std::memset(buffer + len - w, 0, static_cast<size_t>(w));
        WriteChars(buffer + pos, len - w - pos, row, first + pos);
        WriteBlanks(w, row, first + len - w);
        place();
      }
    } else if (scan == 0x4D || scan == 0x64) {
      if (pos < len) {
        pos += CharWidthAt(shell, buffer, pos);
        if (pos > len) pos = len;
        place();
      }
    } else if (scan == 0x4B || scan == 0x65) {
      if (pos > 0) {
        pos -= CharWidthBefore(shell, buffer, pos);
        place();
      }
    } else if (scan == 0x52) {
      insert = !insert;
      VioSetCurType(insert ? &shell.cursor_insert : &shell.cursor_normal);
    } else if (scan == 0x47) {
      pos = 0;
      place();
    } else if (scan == 0x4F) {
      pos = len;
      place();
    } else if (scan == 0x48 || scan == 0x5D || scan == 0x49) {
      result = KEY_PREV;
    } else if (scan == 0x50 || scan == 0x63 || scan == 0x51) {
      result = KEY_NEXT;
    } else if (ch == 0x09) {
      result = KEY_NEXT;
    } else if (scan >= 0x3B && scan <= 0x44) {
      // 0x3B gives 0x8001, KEY_PF1, and 0x44 gives 0x800A for F10.
      result = static_cast<uint16_t>(scan + 0x7FC6);
    } else if (scan == 0x85 || scan == 0x86) {
      result = static_cast<uint16_t>(KEY_PF1 + 10 + (scan - 0x85));
    } else if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0x80 && ch <= 0xFC)) {
      if (pos >= length) {
        DosBeep(512, 100);
        continue;
      }
      char c = static_cast<char>(ch);
      WriteChars(&c, 1, row, first + pos);
      if (insert) {
        // The tail moves one cell and its last byte falls out of a full field: Z typed at 0 in
        // "abcde" of length 5 moves 4 bytes and gives "Zabcd".
        std::memmove(buffer + pos + 1, buffer + pos, static_cast<size_t>(length - pos - 1));
        buffer[pos] = c;
        buffer[length] = '\0';
        int rest = static_cast<int>(std::strlen(buffer + pos + 1));
        WriteChars(buffer + pos + 1, rest, row, first + pos + 1);
      } else {
        buffer[pos] = c;
      }
      ++pos;
      place();
    } else if (ch == 0x0D) {
      result = KEY_ENTER;
    } else if (ch == 0x08) {
      if (pos > 0) {
        int w = CharWidthBefore(shell, buffer, pos);
        std::memmove(buffer + pos - w, buffer + pos, static_cast<size_t>(len - pos + 1));
        std::memset(buffer + len - w, 0, static_cast<size_t>(w));
        pos -= w;
        WriteChars(buffer + pos, len - w - pos, row, first + pos);
        WriteBlanks(w, row, first + len - w);
        place();
      }
    } else if (scan == 0x01) {
      pos = 0;
      WriteBlanks(len, row, first);
      std::memset(buffer, 0, sizeof buffer);
      place();
    }
  }
  // End of input comes here too, so edits made so far are kept.
  value->assign(buffer, std::strlen(buffer));
  VioSetCurType(&shell.cursor_normal);
  return result;
}
