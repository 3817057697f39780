// The side-by-side listing of modes S and Z: the old file left, the new file
// right, runs of unchanged lines shortened, then statistics and step counts.
#pragma once

#include <cstdint>
#include <string>

#include "cmp/line_store.h"
#include "cmp/settings.h"
#include "cmp/step_count.h"

namespace zelcmp {

// A line being printed: its bytes and how far it has been printed.
struct HalfText {
  const unsigned char* bytes = nullptr;
  uint32_t size = 0;  // up to the first NUL
  uint32_t at = 0;
};

// Fills `buffer` with one row's piece of `text` from `text->at`. With
// `width` not 0 the piece is padded to `width` columns; with 0 it is at most
// SideWidth columns and not padded. A Shift-JIS pair is never split. Returns
// false when the text is used up (the "none" result).
bool FormatHalf(HalfText* text, std::string* buffer, int width, const Settings& settings);
// The file class that the extension of base name `slot` gives.
FileClass FileClassOf(const Settings& settings, int slot);
// Prints the listing of range 0, releases both stores and prints
// "ENDED DATA LISTING".
void PrintSideBySide(CompareData* data, const Settings& settings, const char* name1,
                     const char* name2, const Io& io);

}  // namespace zelcmp
