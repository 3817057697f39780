/*
 * Runs the editor's two modes and acts on what they return. PatchMainLoop holds the current mode
 * and calls PatchEdit or PatchCommandLoop, which answer with PATCH_ bits; it then changes the
 * block offset, the file or the mode. Leaving a changed block goes through the save question
 * first, and the reload that follows clears PatchModified. PatchViewIndex, the first byte shown
 * within the block, is shared: the command loop sets it before it returns, and the main loop draws
 * the new block from it.
 */
#include "flp/patch.h"
#include "platform/dos.h"

namespace {

constexpr int R = kPatchRow;
constexpr int C = kPatchColumn;

// Asked before a changed block is left; true when the user cancelled with
// F12.
bool SaveQuestionCancelled(PatchState& state) {
  return state.PatchModified != 0 && PatchConfirmWrite(state, WriteForm::kSave) == kPatchCancelled;
}

}  // namespace

uint8_t PatchCommandLoop(PatchState& state) {
  for (;;) {
    PatchDrawCommandLine();
    VioSetCurPos(R + 20, C + 11);
    char input[2];
    PatchReadLine(state, 1, input);
    // PatchReadLine puts a function key's code, such as 0x81 for Up, in the first byte; without
    // the cast a signed char would be negative and match no case. When the keys run out it gives
    // the F12 code, so the loop ends with PATCH_QUIT.
    switch (static_cast<unsigned char>(input[0])) {
      case 'E':
      case 'e':
      case kLineF10:
        DosBeep(1000, 50);
        return PATCH_EDIT;
      case 'Q':
      case 'q':
      case kLineF12:
        return PATCH_QUIT;
      case 'S':
      case 's':
        return PATCH_COMMAND | PATCH_SELECT;
      case 'W':
      case 'w':
        PatchConfirmWrite(state, WriteForm::kPlain);
        break;
      case 'X':
      case 'x':
        return PATCH_OPEN;
      // Up and Down scroll a row inside the block and move the block by 256
      // bytes at its edges, so the view runs on without a jump.
      case kLineUp:
        if (state.PatchViewIndex >= 16) {
          state.PatchViewIndex = static_cast<uint16_t>(state.PatchViewIndex - 16);
          PatchShowData(state, state.PatchViewIndex);
          break;
        }
        // View 240 is the last row of the previous block's page, so Up from offset 256 shows
        // offset 240. At block 0 the main loop finds no previous block and sets the view back to
        // 0.
        state.PatchViewIndex = 240;
        return PATCH_PREV;
      case kLinePgUp:
        return PATCH_PREV;
      case kLineDown:
        if (state.PatchViewIndex < 240) {
          const uint64_t next_row =
              static_cast<uint64_t>(state.PatchBlockOffset) + state.PatchViewIndex + 16;
          // With 1000 bytes the last offset is 999: from block 768, view 224 the next row would be
          // 1008, so the view stays.
          if (next_row <= state.PatchLastOffset) {
            state.PatchViewIndex = static_cast<uint16_t>(state.PatchViewIndex + 16);
            PatchShowData(state, state.PatchViewIndex);
          }
          break;
        }
        state.PatchViewIndex = 0;
        return PATCH_NEXT;
      case kLinePgDn:
        return PATCH_NEXT;
      default:
        break;
    }
  }
}

void PatchMainLoop(PatchState& state) {
  state.PatchViewIndex = 0;
  bool reload = true;
  bool jump = false;
  bool edit = false;
  for (;;) {
    if (jump) {
      jump = false;
      DosBeep(1000, 50);
      if (PatchAskOffset(state, &state.PatchBlockOffset, OffsetFor::kRead) != kPatchCancelled) {
        state.PatchViewIndex = 0;
        reload = true;
      }
    }
    if (reload) {
      reload = false;
      PatchReadBlock(state);
      PatchShowData(state, state.PatchViewIndex);
    }
    PatchDrawMenu(edit);
    uint8_t result = edit ? PatchEdit(state) : PatchCommandLoop(state);
    if (result == PATCH_QUIT) {
      // Once the keys have run out nothing can be asked: leave unwritten.
      if (!state.input_ended && state.PatchModified != 0 &&
          PatchConfirmWrite(state, WriteForm::kSave) == kPatchCancelled) {
        edit = false;
        continue;
      }
      DosBeep(1000, 50);
      return;
    }
    edit = (result & PATCH_EDIT) != 0;
    if ((result & PATCH_SELECT) != 0) {
      if (!SaveQuestionCancelled(state)) jump = true;
    } else if ((result & PATCH_OPEN) != 0) {
      if (!SaveQuestionCancelled(state)) {
        PatchBlankData();
        if (PatchSelectFile(state, nullptr) != 0) reload = true;
        state.PatchViewIndex = 0;
        PatchShowData(state, state.PatchViewIndex);
      }
    } else if ((result & PATCH_PREV) != 0) {
      if (!SaveQuestionCancelled(state) && state.PatchBlockOffset >= 256) {
        state.PatchBlockOffset -= 256;
        reload = true;
      } else {
        state.PatchViewIndex = 0;
        PatchShowData(state, state.PatchViewIndex);
      }
    } else if ((result & PATCH_NEXT) != 0) {
      // The sum is taken in 64 bits: from block 0xFFFFFF00 a 32-bit sum would wrap to 0, pass the
      // test and throw the view back to the start of the file.
      if (!SaveQuestionCancelled(state) && state.PatchLastOffset >= 256 &&
          static_cast<uint64_t>(state.PatchBlockOffset) + 256 <= state.PatchLastOffset) {
        state.PatchBlockOffset += 256;
        reload = true;
      } else {
        state.PatchViewIndex = 0;
        PatchShowData(state, state.PatchViewIndex);
      }
    }
  }
}
