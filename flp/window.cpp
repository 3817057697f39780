/*
 * Draws the editor's window in fixed rows counted from its origin, and saves and restores what
 * lies under it. The drawing functions go through PatchPut, which takes exactly the given number
 * of characters and does not stop at a terminator, so each text must fill its width. PatchMessage
 * borrows the command row for an error, waits for a key through PatchReadKey and puts the old
 * cells back.
 */
#include <cstdio>
#include <cstring>

#include "flp/patch.h"
#include "platform/dos.h"
#include "screen/cells.h"

namespace {

constexpr int R = kPatchRow;
constexpr int C = kPatchColumn;

constexpr uint8_t kTitleAttr = 0x4F;
constexpr uint8_t kLineAttr = 0x1F;
constexpr uint8_t kDataAttr = 0x70;
constexpr uint8_t kMessageAttr = 0x94;

constexpr const char* kTitle =
    "                         PATCH OF THE FILE DATA                          ";
constexpr const char* kNoFileLine =
    " FILE NAME [                                  ]  FILE OFFSET [        h] ";
constexpr const char* kHeading =
    " (offs) 0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f  -- characters -- ";
constexpr const char* kCommandMenu =
    " COMMAND MENU <S:SELECT,E:EDIT,W:WRITE,X:OPEN(NEXT FILE),Q:QUIT>         ";
constexpr const char* kEditMenu =
    " PF-KEY MENU <[PF5]:CHANGE THE EDIT TYPE,[PF10]:RETURN TO COMMAND MODE>  ";
constexpr const char* kPushAnyKey = "push any key ....     ";
// The message and the 22 characters of kPushAnyKey share one row: 51 + 22 = 73.
constexpr int kMessageWidth = 51;

// Indexed by message number, so the order must match the kMsg constants. A text has to come to 51
// characters with a four-digit code; a five-digit code only pushes the last blank out.
constexpr const char* kMessages[] = {
    "",
    " + FAILED THE OPENING OF FILE !! rc=%04d           ",
    " + FAILED WRITING DATA !! rc=%04d                  ",
    " + FAILED READING DATA !! rc=%04d                  ",
    " + FILE NOT FOUND !! rc=%04d                       ",
    " + PATH NAME IS TOO LONG !!                        ",
    " + THIS FILE IS READ ONLY !! rc=%04d               ",
};

}  // namespace

void PatchPut(int row, int column, const char* text, int length, uint8_t attr) {
  ScrWrtCharStrAtt(text, static_cast<uint16_t>(length), static_cast<uint16_t>(row),
                   static_cast<uint16_t>(column), &attr);
}

void PatchDrawFileLine(const PatchState& state) {
  if (!state.file_open) {
    PatchPut(R + 1, C, kNoFileLine, kPatchWidth, kLineAttr);
    return;
  }
  char line[160];
  // The name must already be padded to its field: 12 characters before it, 34 of name and 27 after
  // it make the 73 of the row.
  std::snprintf(line, sizeof line, " FILE NAME [%s]  FILE OFFSET [%08lxh] ",
                state.PatchDisplayName.c_str(), static_cast<unsigned long>(state.PatchBlockOffset));
  PatchPut(R + 1, C, line, kPatchWidth, kLineAttr);
}

void PatchDrawMenu(bool edit) {
  PatchPut(R + 19, C, edit ? kEditMenu : kCommandMenu, kPatchWidth, kLineAttr);
}

void PatchDrawCommandLine() {
  char line[kPatchWidth + 1];
  std::snprintf(line, sizeof line, "%-*s", kPatchWidth, " COMMAND >");
  PatchPut(R + 20, C, line, kPatchWidth, kLineAttr);
}

void PatchBlankData() {
  char blank[kPatchWidth];
  std::memset(blank, ' ', sizeof blank);
  for (int i = 0; i < 16; ++i) PatchPut(R + 3 + i, C, blank, kPatchWidth, kDataAttr);
}

void PatchDrawWindow(const PatchState& state) {
  PatchPut(R, C, kTitle, kPatchWidth, kTitleAttr);
  PatchDrawFileLine(state);
  PatchPut(R + 2, C, kHeading, kPatchWidth, kLineAttr);
  PatchBlankData();
  PatchDrawMenu(false);
  PatchDrawCommandLine();
}

void PatchMessage(PatchState& state, int number, uint16_t code) {
  DosBeep(500, 100);
  uint8_t saved[kPatchWidth * 2];
  uint16_t length = sizeof saved;
  // The row is read before it is overwritten. The call takes the room in length and leaves the
  // bytes read there, which is the count written back below.
  VioReadCellStr(saved, &length, R + 20, C);
  char text[80];
  std::snprintf(text, sizeof text, kMessages[number], code);
  PatchPut(R + 20, C, text, kMessageWidth, kMessageAttr);
  PatchPut(R + 20, C + kMessageWidth, kPushAnyKey, 22, kMessageAttr);
  // Column 69 is 51 + 18, in the blanks after the dots. The cursor position is not put back
  // afterwards.
  VioSetCurPos(R + 20, C + 69);
  KeyInfo key;
  PatchReadKey(state, &key);
  VioWrtCellStr(saved, length, R + 20, C);
}

// The caller sizes the vector beforehand, with two bytes for each window cell. Row i starts at i *
// 146, so row 2 is at byte 292. The first failing row ends the copy and its code is returned.
uint16_t PatchSaveWindow(std::vector<uint8_t>* cells) {
  const uint16_t row_bytes = kPatchWidth * 2;
  for (int i = 0; i < kPatchHeight; ++i) {
    uint16_t length = row_bytes;
    const uint16_t rc =
        VioReadCellStr(cells->data() + i * row_bytes, &length, static_cast<uint16_t>(R + i), C);
    if (rc != 0) return rc;
  }
  return 0;
}

uint16_t PatchRestoreWindow(const std::vector<uint8_t>& cells) {
  const uint16_t row_bytes = kPatchWidth * 2;
  for (int i = 0; i < kPatchHeight; ++i) {
    const uint16_t rc =
        VioWrtCellStr(cells.data() + i * row_bytes, row_bytes, static_cast<uint16_t>(R + i), C);
    if (rc != 0) return rc;
  }
  return 0;
}
