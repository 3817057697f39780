// Difference selection: the blocks of the compare list, each difference with
// six unchanged lines of context on either side.
#pragma once

#include <cstdint>

#include "cmp/line_store.h"

namespace zelcmp {

// Unchanged lines of context before and after a difference.
inline constexpr int kContextLines = 6;

// The first line of the context before a difference starting at `line`.
uint32_t ContextBefore(const LineStore& store, uint32_t line);
// The last line of the context after a difference starting at `line`.
uint32_t ContextAfter(const LineStore& store, uint32_t line);
// Cuts the matched chains of range 0 into blocks (at most 48), sets the block
// starts and LastRange (-1 when the files do not differ), the module names
// to " ", and prints "ENDED DATA SELECTION".
void SelectDifferences(CompareData* data, const Io& io);

}  // namespace zelcmp
