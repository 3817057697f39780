// Turns the bytes a terminal sends into keys of the PC keyboard. Pure: fed
// bytes, it keeps no state, so it is tested from a table without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

// A byte sequence a terminal sends for a key.
struct KeySequence {
  std::string bytes;
  KeyInfo key;
};
using KeyTable = std::vector<KeySequence>;

// The sequences common terminals send (xterm and its kin, VT220, rxvt, the
// Linux console, tmux and screen), for the cursor and keypad keys in both
// their normal and application modes, and F1 to F12.
KeyTable BuiltinKeyTable();

// The terminfo capabilities of the keys, for adding a terminal's own strings.
struct TerminfoKey {
  const char* capability;
  KeyInfo key;
};
extern const TerminfoKey kTerminfoKeys[];
extern const size_t kTerminfoKeyCount;

// Adds `bytes` for `key` unless the table has that sequence already. Sequences
// that do not begin with ESC (a terminal's backspace, say) are left out: single
// bytes are decoded by their own rules.
void AddKeySequence(KeyTable* table, std::string_view bytes, KeyInfo key);

enum class Decoded {
  kKey,       // `key` is the key
  kChar,      // `code_point` is a typed character beyond ASCII (UTF-8)
  kIgnored,   // the bytes make no key (an unknown sequence, a broken UTF-8 byte)
  kNeedMore,  // the bytes begin a longer sequence: wait for more
};

struct DecodeResult {
  Decoded kind = Decoded::kIgnored;
  KeyInfo key;
  char32_t code_point = 0;
  size_t consumed = 0;  // bytes used; 0 with kNeedMore
};

// Decodes the first key in `bytes` (not empty). `complete` tells that no more
// bytes will join these (the wait for them is over, or the input ended): a
// lone ESC is then the Esc key, and the start of a sequence that never
// finished gives Esc and leaves the rest to be decoded as typed.
DecodeResult DecodeInput(std::string_view bytes, const KeyTable& table, bool complete);

// The keys a typed character beyond ASCII gives under `code_page`: its code
// page 932 bytes one key each (scan 0) under 932, its code page 437 byte under
// any other; none when the code page has no such character.
std::vector<KeyInfo> KeysForCharacter(char32_t code_point, uint16_t code_page);
