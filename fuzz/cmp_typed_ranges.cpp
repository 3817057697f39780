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
  // The first pair is the one compared: it must be a usable range. Later
  // pairs are kept as typed.
  if (pairs > 0 && (d->ranges.oldStart[0] < 1 || d->ranges.oldStart[0] > d->ranges.oldEnd[0] ||
                    d->ranges.newStart[0] < 1 || d->ranges.newStart[0] > d->ranges.newEnd[0])) {
    __builtin_trap();
  }
  std::fclose(in);
  return 0;
}
