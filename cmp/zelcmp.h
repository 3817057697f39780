// ZELCMP: source compare, side-by-side and file listings, step count.
#pragma once

#include "cmp/line_store.h"

namespace zelcmp {

// The whole program: parses the arguments, runs the mode, and returns the
// exit code (always 0, parameter, open and memory errors included).
int CmpMain(int argc, const char* const* argv, const Io& io = Io());

}  // namespace zelcmp
