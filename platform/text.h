// Small rules that several programs share.
#pragma once

#include <cstdint>
#include <string>

// Folds an option letter the way the viewer and the compare program do:
// the low five bits kept and 0x40 set, so 'l' and 'L' agree and '4' reads 'T'.
inline char FoldOptionLetter(char c) {
  return static_cast<char>((static_cast<unsigned char>(c) & 0x1F) | 0x40);
}

// Upper-cases the ASCII letters a-z of `text` in place.
void UpperCaseAscii(std::string* text);
void UpperCaseAscii(char* text);

// Shift-JIS lead byte tests: 0x81-0x9F or 0xE0 and above; the wider form
// also takes 0x80, as some readers do.
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }
inline bool IsSjisLeadWide(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }

// Four-letter attribute text in the order archive, system, hidden, read-only:
// "a", "s", "h", "r" for a set bit, "-" for a clear one. Writes 4 chars + NUL.
void AttrText(uint16_t attr, char out[5]);

// Fields of a FAT date and time.
struct FatDate { int year, month, day; };
struct FatTime { int hour, minute, second; };
FatDate SplitFatDate(uint16_t date);
FatTime SplitFatTime(uint16_t time);
// "yyyy-mm-dd hh:mm:ss" (20 bytes with NUL), or without seconds
// "yyyy-mm-dd hh:mm" (17 bytes) when `seconds` is false.
enum class Seconds { kShow, kHide };
void FatDateTimeText(uint16_t date, uint16_t time, Seconds seconds, char out[20]);

// Folds the dot components of a full path "X:\..." in place, scanning from
// its first "\" with a depth counter: "\.." at a depth above 0 removes itself
// and the component before it (C:\A\..\X gives C:\X, C:\A\.. gives C:);
// any other "\." loses those two characters; other "\" add to the depth.
void FoldDotComponents(std::string* path);

// Writes a numbered message (a printf format) on standard error.
void WriteMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
