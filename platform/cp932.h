// Code page 932 (Shift-JIS) for the screen and the keyboard.
#pragma once

#include <string>

// The character a double-byte pair stands for; 0 when it stands for none
// (no lead byte, a trail byte out of range, or an unassigned code).
char32_t Cp932PairToUnicode(unsigned char lead, unsigned char trail);
// The character a single byte stands for: printable ASCII, or half-width
// katakana (0xA1-0xDF); 0 for any other byte.
char32_t Cp932ByteToUnicode(unsigned char byte);
// The one or two bytes of `code_point` in code page 932; empty when it has
// none there.
std::string UnicodeToCp932(char32_t code_point);
