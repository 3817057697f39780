// ZELFLC's byte comparison of two files (the input's two parts), from the
// start offsets the first bytes may give.
#include <cstddef>
#include <cstdint>

#include "flc/data_compare.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  unsigned offset1 = fuzz::TakeFlags(&input);
  unsigned offset2 = fuzz::TakeFlags(&input);
  std::vector<std::string_view> parts = fuzz::SplitParts(input, 2);
  std::string one = fuzz::WriteFile("ONE.BIN", parts[0]);
  std::string two = fuzz::WriteFile("TWO.BIN", parts.size() > 1 ? parts[1] : "");
  FlcRun run;
  run.out = fuzz::NullFile();
  run.err = fuzz::NullFile();
  run.settings.language = flags & 2 ? kFlcJapanese : kFlcEnglish;
  if (flags & 1) {
    run.settings.offsets_given = true;
    run.settings.start_offset1 = offset1 * 16;
    run.settings.start_offset2 = offset2 * 16;
  }
  FlcCompareData(&run, one, two);
  return 0;
}
