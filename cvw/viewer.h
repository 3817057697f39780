// The viewer's entry: command line, parameter echo and the run of the chosen
// mode.
#pragma once
#include <string>
#include <vector>

#include "cvw/settings.h"

namespace cvw {

// Runs one command line (the arguments after the program name). Returns the
// mode's result: 0, an operating-system code, or -1 (parameter error and
// failures without a code); the code of the failed write instead when the
// report did not reach standard output whole. The exit status is its low 8
// bits.
int RunViewer(const std::vector<std::string>& args);

// main(): runs the viewer and ends the process with its status.
[[noreturn]] void ViewerMain(int argc, char** argv);

}  // namespace cvw
