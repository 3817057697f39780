/*
 * Asks the questions that come before a jump or a write, in boxes drawn over the data rows.
 * PatchConfirmWrite asks whether and where to write, and calls PatchAskOffset for another offset,
 * which the main loop also uses for its jumps. F12 at a prompt gives kPatchCancelled, and nothing
 * is written. Each dialog ends by drawing the data rows again, so PatchViewIndex must hold the
 * view to restore.
 */
#include <cstdio>

#include "flp/patch.h"
#include "platform/dos.h"
#include "screen/cells.h"

namespace {

constexpr int R = kPatchRow;
constexpr int C = kPatchColumn;

constexpr uint8_t kTitleAttr = 0x6F;
constexpr uint8_t kTextAttr = 0x1F;
constexpr uint8_t kShadowAttr = 0x08;

// Offsets are typed in units of 256: up to six hexadecimal digits before the
// "00h" shown behind the input.
constexpr int kOffsetDigits = 6;

// Drawn before the box, one row lower and one column further right, so that the box then covers
// all but the bottom and right edges. The attributes change, the characters stay.
void Shadow(int first_row, int last_row, int width) {
  const uint8_t attr = kShadowAttr;
  for (int row = first_row; row <= last_row; ++row) {
    ScrWrtNAttr(&attr, static_cast<uint16_t>(width), static_cast<uint16_t>(row), C + 2);
  }
}

void Put(int row, const char* text, int width, uint8_t attr) {
  PatchPut(row, C + 1, text, width, attr);
}

// Reads one character at (row, column); kPatchCancelled for F12.
uint8_t AskOne(PatchState& state, int row, int column, char* answer) {
  VioSetCurPos(static_cast<uint16_t>(row), static_cast<uint16_t>(column));
  char buffer[2];
  const uint8_t rc = PatchReadLine(state, 1, buffer);
  *answer = buffer[0];
  return rc;
}

// The typed text as a number of blocks; false when a character is no
// hexadecimal digit. An empty text is 0.
bool ParseBlocks(const char* text, uint32_t* blocks) {
  uint32_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    int digit;
    if (*c >= '0' && *c <= '9') {
      digit = *c - '0';
    } else if (*c >= 'a' && *c <= 'f') {
      digit = *c - 'a' + 10;
    } else if (*c >= 'A' && *c <= 'F') {
      digit = *c - 'A' + 10;
    } else {
      return false;
    }
    // "1A" gives 1 * 16 + 10 = 26 blocks, offset 0x1A00. Six digits reach at most 0xFFFFFF, so
    // neither this nor the later product with 256 overflows.
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  *blocks = value;
  return true;
}

}  // namespace

uint8_t PatchAskOffset(PatchState& state, uint32_t* offset, OffsetFor use) {
  Shadow(R + 5, R + 8, 30);
  Put(R + 4,
      use == OffsetFor::kRead ? " READ OFFSET?   (CANCEL=PF12) " : " WRITE OFFSET?  (CANCEL=PF12) ",
      30, kTitleAttr);
  Put(R + 5, "                              ", 30, kTextAttr);
  Put(R + 7, "                              ", 30, kTextAttr);
  // A block must start at or before the last byte of the file.
  const uint64_t limit = static_cast<uint64_t>(state.PatchLastOffset) / 256 + 1;
  uint8_t result = 0;
  // The line is redrawn on each pass, which clears an input that was refused. In a file of 300
  // bytes the limit is 299 / 256 + 1 = 2: blocks 0 and 1 pass, and 2 is asked again.
  for (;;) {
    char line[64];
    std::snprintf(line, sizeof line, " OFFSET(%08lxh):       00h ",
                  static_cast<unsigned long>(state.PatchLastOffset));
    Put(R + 6, line, 30, kTextAttr);
    VioSetCurPos(R + 6, C + 21);
    char text[kOffsetDigits + 1];
    if (PatchReadLine(state, kOffsetDigits, text) == kPatchCancelled) {
      result = kPatchCancelled;
      break;
    }
    uint32_t blocks = 0;
    if (ParseBlocks(text, &blocks) && blocks < limit) {
      *offset = blocks * 256;
      break;
    }
  }
  PatchShowData(state, state.PatchViewIndex);
  return result;
}

uint8_t PatchConfirmWrite(PatchState& state, WriteForm form) {
  DosBeep(1000, 50);
  Shadow(R + 5, R + 6, 28);
  Put(R + 4,
      form == WriteForm::kSave ? "   DO YOU SAVE THIS DATA?   " : "       ARE YOU SURE?        ",
      28, kTitleAttr);
  Put(R + 5, " YES/NO('Y'/other):         ", 28, kTextAttr);
  char answer = 0;
  uint8_t result = AskOne(state, R + 5, C + 21, &answer);
  if (result != kPatchCancelled && (answer == 'Y' || answer == 'y')) {
    Shadow(R + 5, R + 6, 30);
    Put(R + 4, "      WHERE?   (256bytes)     ", 30, kTitleAttr);
    Put(R + 5, " SELECT/CURRENT('S'/other):   ", 30, kTextAttr);
    result = AskOne(state, R + 5, C + 29, &answer);
    if (result != kPatchCancelled) {
      if (answer == 'S' || answer == 's') {
        uint32_t target = 0;
        result = PatchAskOffset(state, &target, OffsetFor::kWrite);
        if (result != kPatchCancelled) {
          // PatchWriteBlock writes at PatchBlockOffset, so the target takes its place during the
          // call. The old value is put back because the buffer still holds the block read from
          // there.
          const uint32_t own = state.PatchBlockOffset;
          state.PatchBlockOffset = target;
          PatchWriteBlock(state);
          state.PatchBlockOffset = own;
          state.PatchModified = 0;
        }
      } else {
        PatchWriteBlock(state);
        state.PatchModified = 0;
      }
    }
  }
  PatchShowData(state, state.PatchViewIndex);
  return result;
}
