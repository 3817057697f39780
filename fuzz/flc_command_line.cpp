// The ZELFLC command line (one argument a line) and its usage text.
#include <cstddef>
#include <cstdint>

#include "flc/command_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  FlcSettings settings;
  if (!ParseFlcCommandLine(args, &settings)) PrintFlcUsage(fuzz::NullFile());
  return 0;
}
