// One run of ZELFLC from its command line to its exit status.
#pragma once

#include <cstdio>
#include <span>
#include <string>

// Runs ZELFLC on the arguments after the program name: the report on `out`,
// usage, messages and progress lines on `err`. Always returns 0.
int RunZelFlc(std::span<const std::string> args, std::FILE* out, std::FILE* err);
