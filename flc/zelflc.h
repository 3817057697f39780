// One run of ZELFLC from its command line to its exit status.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// Runs ZELFLC on the arguments after the program name: the report on `out`,
// usage, messages and progress lines on `err`. Returns 0, or the code of the
// failed write when the report could not be written whole.
int RunZelFlc(std::span<const std::string> args, std::FILE* out, std::FILE* err);
