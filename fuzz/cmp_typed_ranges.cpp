// Mode P: the line ranges and module names typed on standard input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cmp/typed_ranges.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::FILE* in = fmemopen(text.data(), text.size() + 1, "r");
  if (in == nullptr) return 0;
  auto d = std::make_unique<zelcmp::CompareData>();
  zelcmp::Io io;
  io.in = in;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  int pairs = zelcmp::ReadRanges(d.get(), io);
  if (pairs < 0 || pairs > zelcmp::kTypedRangeMax) __builtin_trap();
  for (int i = 0; i < pairs; ++i) {
    if (d->ranges.oldStart[i] < 1 || d->ranges.oldStart[i] > d->ranges.oldEnd[i]) __builtin_trap();
  }
  std::fclose(in);
  return 0;
}
