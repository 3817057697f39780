// The ZELCMP command line (one argument a line), its echo and usage text.
#include <cstddef>
#include <cstdint>

#include "cmp/command_line.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args =
      fuzz::SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<const char*> argv = {"ZELCMP"};
  // argv points into the strings of args, so args must stay unchanged until the last use of argv
  // and settings.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  zelcmp::Settings settings;
  zelcmp::Io io;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  // The count leaves out the closing null: two arguments make four entries and a count of 3.
  if (zelcmp::ParseArguments(static_cast<int>(argv.size() - 1), argv.data(), &settings, io) ==
      zelcmp::ParseResult::kOk) {
    if (settings.FileName1 != nullptr) zelcmp::SetBaseName(settings.FileName1);
  } else {
    zelcmp::PrintUsage(io);
  }
  return 0;
}
