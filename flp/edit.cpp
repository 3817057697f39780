/*
 * Lets the user overtype the 256 shown bytes, as hexadecimal digits or as characters. PatchEdit
 * keeps one cursor for each area, puts a typed value into PatchBuffer and onto the screen, and
 * sets PatchModified; nothing goes to disk here. The paging keys return PATCH_EDIT with a
 * direction, so the main loop changes the block and comes back, with the cursor at the first
 * hexadecimal digit again.
 */
#include "flp/patch.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/text.h"

namespace {

constexpr int R = kPatchRow;
constexpr int C = kPatchColumn;

constexpr int kNibbles = 2 * kPatchShownBytes;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Screen places of a shown byte P (0-255): its hexadecimal entry and its
// character.
uint16_t ByteRow(int p) { return static_cast<uint16_t>(R + 3 + p / 16); }
// These offsets must match the row layout of PatchShowData, where the entries start at 7 with
// three cells each and the characters at 56.
uint16_t EntryColumn(int p) { return static_cast<uint16_t>(C + 7 + 3 * (p % 16)); }
uint16_t CharColumn(int p) { return static_cast<uint16_t>(C + 56 + p % 16); }

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint8_t PatchEdit(PatchState& state) {
  enum class Area { kHex, kChar };
  Area area = Area::kHex;
  int n = 0;  // nibble in the hexadecimal area
  int p = 0;  // byte in the character area
  for (;;) {
    if (area == Area::kHex) {
      VioSetCurPos(ByteRow(n / 2), static_cast<uint16_t>(EntryColumn(n / 2) + n % 2));
    } else {
      VioSetCurPos(ByteRow(p), CharColumn(p));
    }
    KeyInfo key;
    // Running out of keys counts as a return to command mode, where the next read ends the editor.
    if (!PatchReadKey(state, &key)) return PATCH_COMMAND;
    // The scan code decides first, so that the keypad's digits move the
    // cursor whatever the Num Lock.
    switch (key.scan) {
      case kKeyPgUp.scan:
        return PATCH_EDIT | PATCH_PREV;
      case kKeyPgDn.scan:
        return PATCH_EDIT | PATCH_NEXT;
      case KeyF(10).scan:
        DosBeep(1000, 50);
        return PATCH_COMMAND;
      case KeyF(5).scan:
        if (area == Area::kHex) {
          area = Area::kChar;
          p = 0;
        } else {
          area = Area::kHex;
          n = 0;
        }
        continue;
      default:
        break;
    }
    // Up and Down wrap into the neighbouring column.
    if (area == Area::kHex) {
      switch (key.scan) {
        case kKeyRight.scan:
          n = (n + 1) % kNibbles;
          continue;
        case kKeyLeft.scan:
          n = n == 0 ? kNibbles - 1 : n - 1;
          continue;
        case kKeyUp.scan:
          // A row has 32 nibbles. Up from 1 goes to 480, the bottom of the column to the left;
          // from 0 it goes to 479, the end of the row above the bottom one. Down undoes both.
          n = n >= 32 ? n - 32 : n + 479;
          continue;
        case kKeyDown.scan:
          n = n < 480 ? n + 32 : n - 479;
          continue;
        default:
          break;
      }
      const int digit = HexValue(key.ch);
      if (digit < 0) continue;
      const int b = n / 2;
      // The index is at most 240 + 255 = 495, within the 512-byte block. A byte past
      // PatchBytesRead can change here, but PatchWriteBlock leaves it out.
      uint8_t& byte = state.PatchBuffer[state.PatchViewIndex + b];
      byte = n % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | (digit << 4))
                        : static_cast<uint8_t>((byte & 0xF0) | digit);
      VioWrtCharStr(&kHexDigits[digit], 1, ByteRow(b),
                    static_cast<uint16_t>(EntryColumn(b) + n % 2));
      const char shown = IsSjisLeadWide(byte) ? '.' : static_cast<char>(byte);
      VioWrtCharStr(&shown, 1, ByteRow(b), CharColumn(b));
      state.PatchModified = 0xFF;
      n = (n + 1) % kNibbles;
      continue;
    }
    switch (key.scan) {
      case kKeyRight.scan:
        p = (p + 1) % kPatchShownBytes;
        continue;
      case kKeyLeft.scan:
        p = p == 0 ? kPatchShownBytes - 1 : p - 1;
        continue;
      case kKeyUp.scan:
        p = p > 15 ? p - 16 : p + 239;
        continue;
      case kKeyDown.scan:
        p = p < 240 ? p + 16 : p - 239;
        continue;
      default:
        break;
    }
    const unsigned char c = key.ch;
    // Control characters, 0x7F and 0xFF are dropped; both bytes of a Shift-JIS pair fall within
    // the ranges kept.
    if (!((c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFE))) continue;
    state.PatchBuffer[state.PatchViewIndex + p] = c;
    const char entry[2] = {kHexDigits[c >> 4], kHexDigits[c & 0x0F]};
    VioWrtCharStr(entry, 2, ByteRow(p), EntryColumn(p));
    VioWrtCharStr(reinterpret_cast<const char*>(&c), 1, ByteRow(p), CharColumn(p));
    state.PatchModified = 0xFF;
    p = (p + 1) % kPatchShownBytes;
  }
}
