/*
 * Runs ZELFLC on the arguments behind the program name and exits with its result.
 */
#include <string>
#include <vector>

#include "flc/zelflc.h"
#include "platform/report_output.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  UseReportStream();
  std::vector<std::string> args(argv + 1, argv + argc);
  DosExit(RunZelFlc(args, stdout, stderr));
}
