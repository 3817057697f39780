// Keyboard services: keys as (character, scan code) pairs of a PC keyboard.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

struct KeyInfo {
  unsigned char ch = 0;    // character; 0 (or 0xE0) for an extended key
  unsigned char scan = 0;  // scan code
  bool operator==(const KeyInfo&) const = default;
};

inline constexpr uint16_t kKbdWait = 0;

// KbdCharIn's answer when no key can be had any more: standard input at its
// end, the terminal gone, or the test screen's scripted keys used up. The key
// is then (0, 0). A program treats it as the end of its input and leaves by its
// normal way out (as after its quit key), so a test that scripts too few keys
// ends instead of hanging.
inline constexpr uint16_t kKbdEndOfInput = 109;
// A program that asks the test screen for a key this many times in a row after
// its keys ran out gets KeysExhausted thrown from KbdCharIn, which the test
// catches: a loop that ignores kKbdEndOfInput still cannot hang a test.
inline constexpr int kKbdEndOfInputLimit = 100;
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("scripted keys used up") {}
};

// Waits for one key. With the screen open it comes from the screen's
// terminal (or the test screen's queue); otherwise (a line-mode program such
// as a pager) it is read from the terminal on standard input in raw mode,
// which is left as it was found, or from the bytes of standard input when that
// is no terminal. Returns 0; kKbdEndOfInput (key 0, 0) when no key can be had;
// 87 for a wait mode other than kKbdWait, 6 for a keyboard handle other than 0.
uint16_t KbdCharIn(KeyInfo* key, uint16_t wait = kKbdWait, uint16_t keyboard = 0);
// Drops keys typed ahead (the test screen's scripted keys stay).
uint16_t KbdFlushBuffer(uint16_t keyboard = 0);

// The keys of the table, for programs and scripts.
inline constexpr KeyInfo kKeyEnter = {0x0D, 0x1C};
inline constexpr KeyInfo kKeyEsc = {0x1B, 0x01};
inline constexpr KeyInfo kKeyBackspace = {0x08, 0x0E};
inline constexpr KeyInfo kKeyTab = {0x09, 0x0F};
inline constexpr KeyInfo kKeyBackTab = {0x00, 0x0F};
inline constexpr KeyInfo kKeyHome = {0x00, 0x47};
inline constexpr KeyInfo kKeyUp = {0x00, 0x48};
inline constexpr KeyInfo kKeyPgUp = {0x00, 0x49};
inline constexpr KeyInfo kKeyLeft = {0x00, 0x4B};
inline constexpr KeyInfo kKeyRight = {0x00, 0x4D};
inline constexpr KeyInfo kKeyEnd = {0x00, 0x4F};
inline constexpr KeyInfo kKeyDown = {0x00, 0x50};
inline constexpr KeyInfo kKeyPgDn = {0x00, 0x51};
inline constexpr KeyInfo kKeyIns = {0x00, 0x52};
inline constexpr KeyInfo kKeyDel = {0x00, 0x53};
// F1 ... F12 (n from 1 to 12): scan 0x3B ... 0x44, then 0x85, 0x86.
constexpr KeyInfo KeyF(int n) {
  return KeyInfo{0x00, static_cast<unsigned char>(n <= 10 ? 0x3A + n : 0x85 + (n - 11))};
}

// The scan code of a character's key on a US keyboard (letters, digits,
// punctuation, blank, and the control characters of Ctrl and a letter); 0 for
// a byte no key makes (0x80 and above).
unsigned char UsScanCode(unsigned char ch);
// The key that types `ch`: (ch, UsScanCode(ch)).
KeyInfo KeyForChar(unsigned char ch);
// One key for each byte of `text`, as KeyForChar gives it.
std::vector<KeyInfo> KeysForText(std::string_view text);
