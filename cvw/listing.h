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

}  // namespace cvw
