// Keyboard services: keys as (character, scan code) pairs of a PC keyboard.
#pragma once

#include <cstdint>

struct KeyInfo {
  unsigned char ch = 0;    // character; 0 (or 0xE0) for an extended key
  unsigned char scan = 0;  // scan code
};

inline constexpr uint16_t kKbdWait = 0;

// Waits for one key. With the screen open it comes from the screen's
// terminal; otherwise (a line-mode program such as a pager) it is read from
// the controlling terminal in raw mode, which is left as it was found, or from
// standard input when there is no terminal. Returns 0, or a non-zero code when
// no key can be had (end of input).
uint16_t KbdCharIn(KeyInfo* key, uint16_t wait = kKbdWait, uint16_t keyboard = 0);
// Drops keys typed ahead.
uint16_t KbdFlushBuffer(uint16_t keyboard = 0);
