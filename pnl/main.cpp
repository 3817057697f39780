/*
 * Runs the panel shell on the command-line arguments and exits with its result.
 */
#include <string>
#include <vector>

#include "platform/system.h"
#include "pnl/shell.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  DosExit(RunZelPnl(args));
}
