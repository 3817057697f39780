/*
 * Hands the arguments after the program name to RunZelFlp and exits with its result.
 */
#include <string>
#include <vector>

#include "flp/patch.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  DosExit(RunZelFlp(args, stderr));
}
