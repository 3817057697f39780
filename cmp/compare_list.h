// The compare list of modes C, G and P: every block of the old file, then
// every block of the new file, differing stretches in boxes.
#pragma once

#include <cstdint>
#include <string>

#include "cmp/line_store.h"
#include "cmp/settings.h"

namespace zelcmp {

// Columns of differing text in a compare-list line.
inline constexpr int kDiffTextColumns = 96;

// Appends blanks to `buffer` from `*column` up to the next multiple of
// `tab_width` (at least one) and advances `*column`.
void ExpandTab(std::string* buffer, int* column, int tab_width);
// Prints the block chain starting at record `first` of `side` (0 old, 1 new),
// numbered from `number`. Returns the count of lines printed.
int PrintBlock(const CompareData& data, const Settings& settings, uint32_t first, uint32_t number,
               int side, FILE* out);
// Prints the whole list, releases both stores and prints "ENDED DATA LISTING".
void PrintCompareList(CompareData* data, const Settings& settings, const Io& io);

}  // namespace zelcmp
