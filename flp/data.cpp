#include <algorithm>
#include <cstdio>

#include "flp/patch.h"
#include "platform/dos.h"

namespace {

constexpr int R = kPatchRow;
constexpr int C = kPatchColumn;
constexpr uint8_t kDataAttr = 0x70;

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

void PatchShowData(const PatchState& state, uint16_t view) {
  for (int i = 0; i < 16; ++i) {
    const int first = view + 16 * i;
    char row[kPatchWidth + 8];
    std::snprintf(row, sizeof row, " (%03x) ", first);
    for (int j = 0; j < 16; ++j) {
      const int index = first + j;
      char* entry = row + 7 + 3 * j;
      char* character = row + 56 + j;
      if (index < state.PatchBytesRead) {
        const uint8_t byte = state.PatchBuffer[index];
        entry[0] = kHexDigits[byte >> 4];
        entry[1] = kHexDigits[byte & 0x0F];
        // The last column has no neighbour on the row for a double-byte
        // character to pair with.
        *character = j == 15 && byte > 0x80 ? '.' : static_cast<char>(byte);
      } else {
        entry[0] = '.';
        entry[1] = '.';
        *character = ' ';
      }
      entry[2] = ' ';
    }
    row[55] = ' ';
    row[72] = ' ';
    PatchPut(R + 3 + i, C, row, kPatchWidth, kDataAttr);
  }
}

uint16_t PatchReadBlock(PatchState& state) {
  state.PatchBytesRead = 0;
  state.PatchModified = 0;
  uint16_t rc = DosChgFilePtr(state.PatchFileHandle, state.PatchBlockOffset, 0, nullptr);
  if (rc == 0) {
    // Read no further than the file's size: a pipe or a device, which has
    // none, is never waited on.
    uint32_t want = kPatchBlockBytes;
    FileStatus status;
    if (DosQFileInfo(state.PatchFileHandle, 1, &status) == 0) {
      const uint64_t left =
          status.size > state.PatchBlockOffset ? status.size - state.PatchBlockOffset : 0;
      want = static_cast<uint32_t>(std::min<uint64_t>(left, kPatchBlockBytes));
    }
    uint32_t done = 0;
    if (want > 0) rc = DosRead(state.PatchFileHandle, state.PatchBuffer, want, &done);
    state.PatchBytesRead = static_cast<uint16_t>(done);
  }
  PatchDrawFileLine(state);
  if (rc != 0) PatchMessage(state, kMsgReadFailed, rc);
  return rc;
}

uint16_t PatchWriteBlock(PatchState& state) {
  uint16_t rc = DosChgFilePtr(state.PatchFileHandle, state.PatchBlockOffset, 0, nullptr);
  if (rc == 0) {
    uint32_t done = 0;
    rc = DosWrite(state.PatchFileHandle, state.PatchBuffer, state.PatchBytesRead, &done);
    // A short count without a code is the disk running full.
    if (rc == 0 && done != state.PatchBytesRead) rc = 112;
  }
  if (rc != 0) PatchMessage(state, kMsgWriteFailed, rc);
  return rc;
}
