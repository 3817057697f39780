// Runs ZELCMP in-process for the cmp fuzz targets, reports and messages
// thrown away.
#pragma once

#include <string>
#include <vector>

#include "cmp/zelcmp.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

inline void RunCmp(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"ZELCMP"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  zelcmp::Io io;
  io.in = nullptr;
  io.out = NullFile();
  io.err = NullFile();
  zelcmp::CmpMain(static_cast<int>(argv.size()), argv.data(), io);
}

// The extension the flag bits `bits` (0 to 3) choose: C source, assembler
// or text, so that every step-count class is met.
inline const char* Extension(unsigned bits) {
  static const char* const kExtensions[] = {".C", ".ASM", ".TXT", ".H"};
  return kExtensions[bits & 3];
}

}  // namespace fuzz
