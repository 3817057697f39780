// Mode L: the source listing with line numbers and nesting marks.
#pragma once
#include "cvw/settings.h"
#include "cvw/source_store.h"

namespace cvw {

// Text columns shown per line; the rest of a longer line is not shown.
inline constexpr int kListTextColumns = 229;
// Mark cells drawn at most per line, and depth of the loop stack.
inline constexpr int kMarkCellsMax = 40;
inline constexpr int kLoopStackSize = 40;

// Prints the listing of `store` on stdout, then the completion line on
// stderr. Returns 0.
int ListSource(const LineStore& store, const Settings& settings);

// Writes `number` at `out` as "%04u" prints it (the listing's line
// numbers); returns the count of digits.
int FormatLineNumber(uint32_t number, char* out);

}  // namespace cvw
