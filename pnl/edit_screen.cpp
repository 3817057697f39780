/*
 * Lets the user edit a panel's body text in a scrolling window that shows the effect of its
 * attribute and field codes. The state lies in MakerState: keys change the text rows in body,
 * RenderEditImage turns them into character and attribute cells in image, and WriteWindowRows
 * copies the visible part to the screen. A change to the text must therefore be followed by
 * Refresh, which does the last two steps. EditBody runs the key loop and keeps cursor and window
 * together, calling DrawEditScreen when the offsets move. It does not draw the screen on entry, so
 * DrawEditScreen has to come first.
 */
#include "pnl/edit_screen.h"

#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/system.h"
#include "platform/text.h"
#include "pnl/display.h"
#include "screen/cells.h"

namespace {

constexpr char kRuler[] =
    "----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8";
constexpr uint8_t kRulerAttr = 0x60;
constexpr uint8_t kSizeAttr = 0x1F;
constexpr uint8_t kPlainAttr = 0x07;
constexpr int kRulerRow = 2;
constexpr int kSizeRow = 24;
constexpr int kSizeColumn = 6;
constexpr int kStripTop = 22;
constexpr int kAttrStripColumn = 11;
constexpr int kFieldStripColumn = 48;
// The strips take columns 11 to 41 and 48 to 78, so they do not touch.
constexpr int kStripCells = 31;
// The last row that can be joined with the next or split into it.
constexpr int kLastMovableRow = kBodyLines - 2;

constexpr uint16_t kBeepHertz = 512;
constexpr uint16_t kBeepMilliseconds = 100;

bool IsDbcs(const PanelShell& shell) { return shell.code_page == 932; }

// Limits the upper side only; a negative value passes through.
int Clip(int value, int limit) { return value < limit ? value : limit; }

int Width(const MakerState& m) { return Clip(m.width, kBodyColumns); }
int Height(const MakerState& m) { return Clip(m.height, kBodyLines); }

int LineLength(const MakerState& m, int row) {
  // The limit stops the count at the last column even if the row has no NUL before it.
  return static_cast<int>(strnlen(m.body[row], kBodyColumns));
}

int CodePosition(const std::array<uint8_t, kCodePositions>& codes, uint8_t c) {
  // 0 marks an unused position, so searching for it would find an empty slot. With a code entered
  // twice the lower position wins.
  if (c == 0) return -1;
  const void* hit = std::memchr(codes.data(), c, kCodePositions);
  return hit == nullptr ? -1 : static_cast<int>(static_cast<const uint8_t*>(hit) - codes.data());
}

// True when the byte at `col` begins a character (is no second byte of a
// pair) and is a lead byte: typed there, it waits for its second byte.
bool StartsPair(const PanelShell& shell, const char* text, int col) {
  if (!IsDbcs(shell) || !IsSjisLead(static_cast<unsigned char>(text[col]))) return false;
  int i = 0;
  while (i < col) {
    // As in RenderEditImage, a lead byte pairs with whatever nonzero byte follows; CharWidthAt
    // also asks for a value above 0x20.
    bool pair = IsSjisLead(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0';
    i += pair ? 2 : 1;
  }
  return i == col;
}

// Writes the window rows that show text rows `first` to `last`.
void WriteWindowRows(const MakerState& m, int first, int last) {
  // With an offset of at most 7, the 73 cells end at column 80 and do not run into the next row of
  // the image.
  int h = Clip(m.h, kMaxOffset);
  int v = Clip(m.v, kMaxOffset);
  for (int i = 0; i < kWindowRows; ++i) {
    int row = v + i;
    if (row < first || row > last || row >= kBodyLines) continue;
    ScrWrtCellStr(m.image + (row * kBodyColumns + h) * 2, kWindowColumns * 2,
                  static_cast<uint16_t>(kWindowTop + i), kWindowLeft, kVioHandle);
  }
}

void Refresh(const PanelShell& shell, MakerState& m, int mode, int row) {
  int last = RenderEditImage(shell, m, mode, row);
  WriteWindowRows(m, row, last);
}

// Row r takes as much of row r + 1 as fits into 80 characters; row r + 1
// keeps the rest, and the rows below move up when it is left empty.
void JoinRows(const PanelShell& shell, MakerState& m, int r) {
  if (r > kLastMovableRow) return;
  int length = LineLength(m, r);
  if (length >= kBodyColumns) return;
  char* next = m.body[r + 1];
  int next_length = LineLength(m, r + 1);
  // With 78 characters in row r and "abcde" below, 2 are taken and "cde" stays. An empty next row
  // gives 0 and is simply removed by the shift further down.
  int take = Clip(next_length, kBodyColumns - length);
  // A pair that does not fit whole stays in the next row.
  if (take < next_length && take > 0) {
    int i = 0;
    while (i < take) {
      int w = CharWidthAt(shell, next, i);
      if (i + w > take) break;
      i += w;
    }
    take = i;
  }
  std::memcpy(m.body[r] + length, next, static_cast<size_t>(take));
  m.body[r][length + take] = '\0';
  std::memmove(next, next + take, static_cast<size_t>(next_length - take + 1));
  if (next[0] == '\0') {
    // The shift covers the whole body, not just the panel's height, so text kept below the panel
    // moves up as well.
    for (int k = r + 1; k < kBodyLines - 1; ++k) std::memcpy(m.body[k], m.body[k + 1], kBodyColumns + 1);
    m.body[kBodyLines - 1][0] = '\0';
  }
}

// Row r is cut at column c; what followed becomes a new row below it.
void SplitRow(MakerState& m, int r, int c) {
  if (r > kLastMovableRow) return;
  // Runs from the bottom up so that each row is copied before it is overwritten. The text of the
  // last body row drops out.
  for (int k = kBodyLines - 1; k > r + 1; --k) std::memcpy(m.body[k], m.body[k - 1], kBodyColumns + 1);
  int length = LineLength(m, r);
  // A cursor beyond the text cuts at its end and makes an empty row. "abc" cut at 1 leaves "a" and
  // puts "bc" below.
  int from = Clip(c, length);
  std::memmove(m.body[r + 1], m.body[r] + from, static_cast<size_t>(length - from));
  m.body[r + 1][length - from] = '\0';
  m.body[r][from] = '\0';
}

// The editor's cursor and mode while it runs.
struct Cursor {
  int row = 0;
  int col = 0;
  bool insert = false;
};

void NextRowStart(const MakerState& m, Cursor& c) {
  if (c.row + 1 < Height(m)) {
    ++c.row;
    c.col = 0;
  }
}

void TypeByte(PanelShell& shell, MakerState& m, Cursor& c, uint8_t ch) {
  if (c.col >= kBodyColumns) {
    DosBeep(kBeepHertz, kBeepMilliseconds);
    return;
  }
  m.modified = true;
  char* text = m.body[c.row];
  int length = LineLength(m, c.row);
  // Typed past the end of the text (the cursor was brought there by a
  // scroll): blanks fill the gap, so the character is not lost.
  for (int k = length; k < c.col; ++k) text[k] = ' ';
  if (c.col > length) {
    text[c.col] = '\0';
    length = c.col;
  }
  if (c.insert) {
    // In a full line the last character is left out of the move: length 80 at column 0 moves 79
    // bytes, and the NUL lands on index 80, the row's extra byte.
    int moved = Clip(length, kBodyColumns - 1) - c.col;
    std::memmove(text + c.col + 1, text + c.col, static_cast<size_t>(moved));
    text[c.col] = static_cast<char>(ch);
    text[c.col + 1 + moved] = '\0';
    // A first byte shifted into the last column has lost its second byte:
    // it goes too, so that no half character stays in the line.
    const int last = kBodyColumns - 1;
    if (c.col < last && text[last] != '\0' && StartsPair(shell, text, last)) text[last] = '\0';
  } else {
    text[c.col] = static_cast<char>(ch);
    if (c.col == length) text[c.col + 1] = '\0';
  }
  Refresh(shell, m, kRenderChanged, c.row);
  const int width = Width(m);
  // At the panel's last column a waiting first byte moves the cursor one past the width instead of
  // to the next row, so its second byte can follow it.
  if (c.col < width - 1 || (c.col == width - 1 && StartsPair(shell, text, c.col))) {
    ++c.col;
  } else {
    NextRowStart(m, c);
  }
}

}  // namespace

int RenderEditImage(const PanelShell& shell, MakerState& m, int mode, int from) {
  const int width = Width(m);
  const int height = Height(m);
  uint8_t attr = kPlainAttr;
  if (mode == kRenderAll) {
    for (int i = 0; i < kImageBytes; i += 2) {
      m.image[i] = ' ';
      m.image[i + 1] = kPlainAttr;
    }
    from = 0;
  } else if (from > 0 && width > 0) {
    attr = m.image[((from - 1) * kBodyColumns + width - 1) * 2 + 1];
  }
  const bool dbcs = IsDbcs(shell);
  int row = from;
  for (; row < height; ++row) {
    uint8_t* cells = m.image + row * kBodyColumns * 2;
    const uint8_t before = cells[1];
    const auto* text = reinterpret_cast<const uint8_t*>(m.body[row]);
    // attr lives outside the row loop, so a code stays in effect over the following rows until
    // another one replaces it.
    auto put = [&](int col, uint8_t ch) {
      cells[col * 2] = ch;
      cells[col * 2 + 1] = attr;
    };
    int col = 0;
    int i = 0;
    while (col < width) {
      uint8_t ch = text[i];
      if (ch == '\0') {
        // The blanks carry the current attribute too, so a code colors the rest of its row up to
        // the panel's width.
        for (; col < width; ++col) put(col, ' ');
        break;
      }
      if (dbcs && IsSjisLead(ch)) {
        // Pairs are copied without a look at the code tables: a second byte can have the value of
        // a code such as '@' (0x40).
        put(col++, ch);
        ++i;
        if (text[i] != '\0' && col < width) {
          put(col++, text[i]);
          ++i;
        }
        continue;
      }
      int a = CodePosition(m.attr_codes, ch);
      if (a >= 0) {
        // An attribute code shows in its own attribute, a field code still in the one before it.
        // With '#' for 0x1F and '@' for 0x70, "x@NA" after a '#' row gives 1F 1F 70 70.
        attr = kAttributeTable[a];
        put(col++, ch);
      } else {
        put(col++, ch);
        int f = CodePosition(m.field_codes, ch);
        if (f >= 0) attr = kAttributeTable[f];
      }
      ++i;
    }
    // Below the first row the text is taken as unchanged, so a row that starts in the same
    // attribute as before comes out the same, and so do the rows after it. This holds only if no
    // rows were moved.
    if (mode == kRenderChanged && row > from && cells[1] == before) return row;
  }
  // A pass that runs to the end returns the height, one past the last row; WriteWindowRows ignores
  // rows outside the body.
  return row;
}

void DrawEditScreen(MakerState& m) {
  // The cut offsets are stored back, so later cursor arithmetic uses the values that were drawn.
  m.h = Clip(m.h, kMaxOffset);
  m.v = Clip(m.v, kMaxOffset);
  ScrWrtCharStrAtt(kRuler + m.h, kWindowColumns, kRulerRow, kWindowLeft, &kRulerAttr, kVioHandle);
  for (int i = 0; i < kWindowRows; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "  %02d  ", m.v + i + 1);
    ScrWrtCharStrAtt(number, 6, static_cast<uint16_t>(kWindowTop + i), 0, &kRulerAttr,
                     kVioHandle);
  }
  WriteWindowRows(m, 0, kBodyLines - 1);
  char size[16];
  std::snprintf(size, sizeof size, "%02dx%02d", m.width, m.height);
  ScrWrtCharStrAtt(size, static_cast<uint16_t>(std::strlen(size)), kSizeRow, kSizeColumn,
                   &kSizeAttr, kVioHandle);
}

void DrawCodeStrips(const MakerState& m) {
  const struct {
    const std::array<uint8_t, kCodePositions>* codes;
    int column;
  } strips[2] = {{&m.attr_codes, kAttrStripColumn}, {&m.field_codes, kFieldStripColumn}};
  for (const auto& strip : strips) {
    uint8_t marks[kStripCells * 2];
    uint8_t chars[kStripCells * 2];
    int n = 0;
    for (int p = 0; p < kCodePositions && n < kStripCells; ++p) {
      uint8_t code = (*strip.codes)[p];
      // Unused positions take no cell, so codes stand side by side while the star above keeps the
      // attribute of its table position p.
      if (code == 0) continue;
      marks[n * 2] = '*';
      marks[n * 2 + 1] = kAttributeTable[p];
      chars[n * 2] = code;
      chars[n * 2 + 1] = kPlainAttr;
      ++n;
    }
    for (; n < kStripCells; ++n) {
      marks[n * 2] = '*';
      marks[n * 2 + 1] = kPlainAttr;
      chars[n * 2] = ' ';
      chars[n * 2 + 1] = kPlainAttr;
    }
    ScrWrtCellStr(marks, sizeof marks, kStripTop, static_cast<uint16_t>(strip.column), kVioHandle);
    ScrWrtCellStr(chars, sizeof chars, kStripTop + 1, static_cast<uint16_t>(strip.column),
                  kVioHandle);
  }
}

void EditBody(PanelShell& shell, MakerState& m) {
  const int width = Width(m);
  const int height = Height(m);
  // Leaves before the limits below become -1.
  if (width == 0 || height == 0) return;
  VioSetCurType(&shell.cursor_normal);
  m.h = Clip(m.h, kMaxOffset);
  m.v = Clip(m.v, kMaxOffset);
  Cursor c;
  c.row = Clip(m.v, height - 1);
  c.col = Clip(m.h, width - 1);
  VioSetCurPos(static_cast<uint16_t>(c.row - m.v + kWindowTop),
               static_cast<uint16_t>(c.col - m.h + kWindowLeft));
  while (true) {
    KeyInfo key;
    if (KbdCharIn(&key) == kKbdEndOfInput) break;
    const unsigned char scan = key.scan;
    const unsigned char ch = key.ch;
    char* text = m.body[c.row];
    const int length = LineLength(m, c.row);
    // Page keys and F1, F2 move the window; the cursor follows into it.
    bool window_key = false;
    bool handled = true;
    if (scan == 0x53) {
      if (c.col < length) {
        int w = CharWidthAt(shell, text, c.col);
        if (c.col + w > length) w = length - c.col;
        std::memmove(text + c.col, text + c.col + w, static_cast<size_t>(length - c.col - w + 1));
        m.modified = true;
        Refresh(shell, m, kRenderChanged, c.row);
      } else if (c.insert) {
        JoinRows(shell, m, c.row);
        m.modified = true;
        // Rows have moved, so the pass must reach the end; kRenderChanged could stop at a row that
        // only happens to start in the same attribute.
        Refresh(shell, m, kRenderToEnd, c.row);
      }
    } else if (scan == 0x4D || scan == 0x64) {
      int w = c.col < length ? CharWidthAt(shell, text, c.col) : 0;
      // Past the text, or when the step would reach the panel's width, the cursor goes to the next
      // row. A pair at column 3 of width 5 does so.
      if (w > 0 && c.col < width - 1 && c.col + w < width) {
        c.col += w;
      } else {
        NextRowStart(m, c);
      }
    } else if (scan == 0x4B || scan == 0x65) {
      if (c.col > 0) {
        c.col -= c.col <= length ? CharWidthBefore(shell, text, c.col) : 1;
      } else if (c.row > 0) {
        --c.row;
        c.col = Clip(LineLength(m, c.row), width - 1);
      }
    } else if (scan == 0x52) {
      c.insert = !c.insert;
      VioSetCurType(c.insert ? &shell.cursor_insert : &shell.cursor_normal);
      // The cursor has not moved, so the scrolling step is skipped.
      continue;
    } else if (scan == 0x47) {
      c.col = 0;
    } else if (scan == 0x4F) {
      c.col = Clip(length, width - 1);
    } else if (scan == 0x48 || scan == 0x5D) {
      if (c.row > 0) {
        --c.row;
        c.col = Clip(c.col, LineLength(m, c.row));
      }
    } else if (scan == 0x50 || scan == 0x63) {
      if (c.row + 1 < height) {
        ++c.row;
        c.col = Clip(c.col, LineLength(m, c.row));
      }
    } else if (scan == 0x49) {
      m.v = 0;
      window_key = true;
    } else if (scan == 0x51) {
      // On a panel of 4 rows the offset stops at 3, which keeps its last row in view.
      m.v = Clip(kMaxOffset, height - 1);
      window_key = true;
    } else if (scan == 0x3B) {
      m.h = m.h != 0 ? 0 : Clip(kMaxOffset, width - 1);
      window_key = true;
    } else if (scan == 0x3C) {
      m.v = m.v != 0 ? 0 : Clip(kMaxOffset, height - 1);
      window_key = true;
    } else if (scan == 0x41) {
      break;
    } else if ((ch >= 0x20 && ch <= 0x7E) || (ch >= 0x80 && ch <= 0xFC)) {
      TypeByte(shell, m, c, ch);
    } else if (ch == 0x0D) {
      if (c.insert) {
        SplitRow(m, c.row, c.col);
        m.modified = true;
        Refresh(shell, m, kRenderToEnd, c.row);
      }
      NextRowStart(m, c);
    } else if (ch == 0x08) {
      if (c.col > 0) {
        int w = c.col <= length ? CharWidthBefore(shell, text, c.col) : 1;
        // Beyond the text there is nothing to delete, and only the cursor steps back.
        if (c.col <= length) {
          std::memmove(text + c.col - w, text + c.col, static_cast<size_t>(length - c.col + 1));
          m.modified = true;
          Refresh(shell, m, kRenderChanged, c.row);
        }
        c.col -= w;
      } else if (c.insert && c.row > 0) {
        --c.row;
        // Taken before the join, so the cursor stands at the seam: "row4" and "five" become
        // "row4five" with the cursor at column 4.
        c.col = Clip(LineLength(m, c.row), width - 1);
        JoinRows(shell, m, c.row);
        m.modified = true;
        Refresh(shell, m, kRenderToEnd, c.row);
      }
    } else {
      handled = false;
    }
    if (!handled) continue;

    // Bring the cursor into view.
    const int old_h = m.h;
    const int old_v = m.v;
    // After a window key the cursor is pulled into the window; after other keys the window moves
    // just far enough to show the cursor. Moving down to row 18 from offset 0 gives offset 1.
    if (window_key) {
      if (c.row < m.v) c.row = m.v;
      if (c.row > m.v + kWindowRows - 1) c.row = m.v + kWindowRows - 1;
      if (c.col < m.h) c.col = m.h;
      if (c.col > m.h + kWindowColumns - 1) c.col = m.h + kWindowColumns - 1;
    } else {
      if (c.row < m.v) m.v = c.row;
      if (c.row > m.v + kWindowRows - 1) m.v = c.row - (kWindowRows - 1);
      if (c.col < m.h) m.h = c.col;
      if (c.col > m.h + kWindowColumns - 1) m.h = Clip(c.col - (kWindowColumns - 1), kMaxOffset);
    }
    if (window_key || m.h != old_h || m.v != old_v) DrawEditScreen(m);
    // In a panel 80 wide a waiting first byte can leave the cursor at column 80; offset 7 would
    // then give screen column 80, so it is held at 79.
    int screen_col = Clip(c.col - m.h + kWindowLeft, kScreenColumns - 1);
    VioSetCurPos(static_cast<uint16_t>(c.row - m.v + kWindowTop), static_cast<uint16_t>(screen_col));
  }
  // Both ways out of the loop, F7 and end of input, hide the cursor.
  VioSetCurType(&shell.cursor_hidden);
}
