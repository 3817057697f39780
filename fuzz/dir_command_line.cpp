// The ZELDIR command line (one argument a line) and its usage text.
#include <cstddef>
#include <cstdint>

#include "dir/options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  DirOptions options;
  if (!ParseCommandLine(args, &options)) PrintUsage(fuzz::NullFile());
  return 0;
}
