// Mode P: the compare range and module name typed on standard input.
#pragma once

#include "cmp/line_store.h"

namespace zelcmp {

// At most this many range pairs are asked for.
inline constexpr int kTypedRangeMax = 10;

// Prompts on `io.err` and reads "%d:%d %s" (old range and module name) and
// "%d:%d" (new range) from `io.in`, up to ten pairs, into the range table
// and ModuleNames. In the first pair, the one compared, a range typed end
// first is turned round and a line number below 1 is not taken and ends the
// reading; later pairs are kept as typed. Returns the number of complete
// pairs taken.
int ReadRanges(CompareData* data, const Io& io);

}  // namespace zelcmp
