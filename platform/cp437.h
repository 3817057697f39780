// Code page 437: the glyph a PC shows for each byte.
#pragma once

// The Unicode character shown for `byte`, the control range included
// (0x01 a smiling face, 0x7F a house); 0x00 shows as a blank.
char32_t Cp437ToUnicode(unsigned char byte);
// The byte of a typed character: printable ASCII as itself, the characters of
// 0x80 to 0xFF as their byte; -1 for anything else (controls included).
int UnicodeToCp437(char32_t code_point);
