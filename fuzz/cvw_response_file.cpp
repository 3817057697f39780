// Modes S and M: the names a linker response file gives, read one at a time.
#include <cstddef>
#include <cstdint>

#include "cvw/modules.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("FUZZ.LNK", std::string_view(reinterpret_cast<const char*>(data), size));
  cvw::SourceSearch search(1);
  std::string name;
  // Every name comes from at least one byte of the file.
  for (size_t n = 0; n <= size + 1 && search.NextSourceFile("FUZZ.LNK", &name); ++n) {
    if (n == size + 1) __builtin_trap();
  }
  return 0;
}
