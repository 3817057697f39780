/*
 * Builds two like three-level trees in the current directory, arms a fault at the find-first
 * point, then runs the one tool the first argument names (dir, flc or cmp) in this process and
 * reports its result on standard error.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <span>
#include "dir/zeldir.h"
#include "flc/zelflc.h"
#include "cmp/zelcmp.h"
#include "platform/fault_injection.h"
int main(int argc, char** argv) {
  std::string which = argv[1];
  int after = std::atoi(argv[2]);
  std::filesystem::create_directories("T1/A/B");
  std::filesystem::create_directories("T2/A/B");
  for (const char* f : {"T1/X.C", "T1/A/Y.C", "T1/A/B/Z.C", "T2/X.C", "T2/A/Y.C", "T2/A/B/Z.C"}) std::ofstream(f) << "int x;\n";
  fault::Arm(fault::Point::kFindFirst, after, 3);
  int rc = 0;
  if (which == "dir") { std::vector<std::string> a = {"-S", "T1"}; rc = RunZelDir(a, stdout, stderr); }
  if (which == "flc") { std::vector<std::string> a = {"-S", "T1\\*.*", "T2\\*.*"}; rc = RunZelFlc(a, stdout, stderr); }
  if (which == "cmp") { const char* a[] = {"ZELCMP", "-NCS", "T1"}; rc = zelcmp::CmpMain(3, a); }
  // The tool's buffered report goes out before the status line when both streams share a
  // destination.
  std::fflush(stdout);
  std::fprintf(stderr, "status %d\n", rc);
}
