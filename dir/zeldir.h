// One run of ZELDIR from its command line to its exit status.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// Runs ZELDIR on the arguments after the program name, the listing on
// `out`, usage and messages on `err`. Returns the exit status: the code of
// the last directory search (18 after a full listing), 0 for a single named
// object, the search's code when the path is not found, -1 for a parameter
// error; the code of the failed write when the listing could not be written
// whole.
int RunZelDir(std::span<const std::string> args, std::FILE* out, std::FILE* err);
