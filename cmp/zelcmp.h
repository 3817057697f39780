// ZELCMP: source compare, side-by-side and file listings, step count.
#pragma once

#include "cmp/line_store.h"

namespace zelcmp {

// The whole program: parses the arguments, runs the mode, and returns the
// exit code: 0 (parameter, open and memory errors included), or the code of
// the failed write when the report could not be written whole.
int CmpMain(int argc, const char* const* argv, const Io& io = Io());

}  // namespace zelcmp
