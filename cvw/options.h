// Command line of the viewer: parsing, the combination checks, the usage
// text and the parameter echo.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "cvw/settings.h"

namespace cvw {

// Parses the arguments after the program name into `settings` (which starts
// from its defaults). Returns 0, or -1 for a parameter error.
int ParseCommandLine(const std::vector<std::string>& args, Settings* settings);

// Writes the parameter-error message and the four usage lines to stderr.
void WriteUsage();

// Writes the accepted parameters to stderr.
void EchoParameters(const Settings& settings);

// The last component of `path` (after its last ":", "\" or "/"), cut to its
// first 12 characters.
std::string BaseNameOf(std::string_view path);

}  // namespace cvw
