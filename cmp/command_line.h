// The command line of ZELCMP: mode argument, options, file names, echo lines
// and the usage text.
#pragma once

#include <string>

#include "cmp/line_store.h"
#include "cmp/settings.h"

namespace zelcmp {

enum class ParseResult { kOk, kParameterError };

// Folds the arguments into `settings` and prints the echo lines on `io.err`.
// kParameterError means the usage text is due (not yet printed).
ParseResult ParseArguments(int argc, const char* const* argv, Settings* settings, const Io& io);
// The five usage lines on `io.err`.
void PrintUsage(const Io& io);
// The last path component of `text` (after the last ":", "\" or "/").
std::string SetBaseName(const char* text);

}  // namespace zelcmp
