// The viewer's command line (one argument a line), its checks and its echo.
#include <cstddef>
#include <cstdint>

#include "cvw/options.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  cvw::Settings s;
  if (cvw::ParseCommandLine(args, &s) == 0) {
    cvw::EchoParameters(s);
    cvw::BaseNameOf(s.file_name);
  } else {
    cvw::WriteUsage();
  }
  return 0;
}
