// The ZELFLC command line and its usage text.
#pragma once

#include <span>
#include <string>

#include "flc/settings.h"

// Reads the arguments after the program name into `settings`. False on a
// parameter error: not two to five arguments, an unknown option letter, a bad
// -E or -T letter, or a missing path name.
bool ParseFlcCommandLine(std::span<const std::string> args, FlcSettings* settings);

// The usage text, printed after any parameter error.
void PrintFlcUsage(std::FILE* err);
