/*
 * Reads keys and edits one line of text on the screen. PatchReadLine takes its keys through
 * PatchReadKey, keeps the buffer zero-filled behind the text and redraws changed parts with Echo,
 * counting columns from the cursor position found on entry. Enter returns 0 with the text. Up,
 * Down, the paging keys and F10 also return 0 but overwrite the first byte with a key code, so a
 * caller must look there too. F12 and the end of input return kPatchCancelled.
 */
#include <cstring>

#include "flp/patch.h"
#include "platform/dos.h"
#include "platform/keyboard.h"

namespace {

// Other keyboards' codes for Right and Left.
constexpr unsigned char kScanRightAlt = 0x64;
constexpr unsigned char kScanLeftAlt = 0x65;

bool Printable(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Shows the text from index `from` to the end of the field, a blank where it
// has ended.
void Echo(const char* buffer, int from, int max_length, uint16_t row, uint16_t column) {
  // Limits a redraw to 256 characters, so max_length - from must not be larger.
  char shown[256];
  const int n = max_length - from;
  for (int i = 0; i < n; ++i) shown[i] = buffer[from + i] != '\0' ? buffer[from + i] : ' ';
  if (n > 0) {
    VioWrtCharStr(shown, static_cast<uint16_t>(n), row, static_cast<uint16_t>(column + from));
  }
}

}  // namespace

bool PatchReadKey(PatchState& state, KeyInfo* key) {
  if (state.before_key) state.before_key();
  // The end of input is remembered in the state: later calls fail at once, without asking the
  // keyboard again.
  if (!state.input_ended && KbdCharIn(key) == 0) return true;
  state.input_ended = true;
  *key = KeyInfo{};
  return false;
}

uint8_t PatchReadLine(PatchState& state, int max_length, char* buffer) {
  // The buffer needs max_length + 1 bytes. The last one stays 0 and stops the Right key at the end
  // of a full line.
  std::memset(buffer, 0, static_cast<size_t>(max_length) + 1);
  uint16_t row = 0;
  uint16_t column = 0;
  VioGetCurPos(&row, &column);
  bool insert = false;
  int at = 0;
  uint8_t result = 0;
  for (bool done = false; !done;) {
    VioSetCurPos(row, static_cast<uint16_t>(column + at));
    KeyInfo key;
    if (!PatchReadKey(state, &key)) {
      buffer[0] = static_cast<char>(kLineF12);
      result = kPatchCancelled;
      break;
    }
    // An extended key has no character (0, or 0xE0 beside a scan code).
    if (key.ch == 0 || (key.ch == 0xE0 && key.scan != 0)) {
      switch (key.scan) {
        case kKeyRight.scan:
        case kScanRightAlt:
          if (buffer[at] != '\0') ++at;
          break;
        case kKeyLeft.scan:
        case kScanLeftAlt:
          if (at > 0) --at;
          break;
        case kKeyDel.scan:
          if (buffer[at] != '\0') {
            // The terminator moves along: with max_length 4, "abcd" and at 1, three bytes move and
            // leave "acd".
            std::memmove(buffer + at, buffer + at + 1, static_cast<size_t>(max_length - at));
            Echo(buffer, at, max_length, row, column);
          }
          break;
        case kKeyIns.scan:
          insert = !insert;
          VioSetCurType(insert ? &state.insert_cursor : &state.normal_cursor);
          break;
        case kKeyUp.scan:
          buffer[0] = static_cast<char>(kLineUp);
          done = true;
          break;
        case kKeyDown.scan:
          buffer[0] = static_cast<char>(kLineDown);
          done = true;
          break;
        case kKeyPgUp.scan:
          buffer[0] = static_cast<char>(kLinePgUp);
          done = true;
          break;
        case kKeyPgDn.scan:
          buffer[0] = static_cast<char>(kLinePgDn);
          done = true;
          break;
        case KeyF(10).scan:
          buffer[0] = static_cast<char>(kLineF10);
          done = true;
          break;
        case KeyF(12).scan:
          buffer[0] = static_cast<char>(kLineF12);
          result = kPatchCancelled;
          done = true;
          break;
        default:
          break;
      }
      continue;
    }
    if (key.ch == '\r') break;
    if (key.ch == '\b') {
      if (at > 0) {
        --at;
        std::memmove(buffer + at, buffer + at + 1, static_cast<size_t>(max_length - at));
        Echo(buffer, at, max_length, row, column);
      }
      continue;
    }
    // 0xE0 with scan code 0 gets this far and counts as a character.
    if (!Printable(key.ch)) continue;
    if (at >= max_length) {
      DosBeep(512, 100);
      continue;
    }
    if (insert) {
      // The character at the last position drops off.
      std::memmove(buffer + at + 1, buffer + at, static_cast<size_t>(max_length - at - 1));
      buffer[max_length] = '\0';
    }
    buffer[at] = static_cast<char>(key.ch);
    // Overwriting changes one place, so at + 1 as the end redraws just that character; an
    // insertion shifts everything behind it.
    Echo(buffer, at, insert ? max_length : at + 1, row, column);
    ++at;
  }
  // Every way out of the loop passes here, so the insert cursor does not outlast the call.
  VioSetCurType(&state.normal_cursor);
  return result;
}
