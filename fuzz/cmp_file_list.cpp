// Mode L: the numbered listing of one file from a start line.
#include <cstddef>
#include <cstdint>

#include "cmp/file_list.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned start = fuzz::TakeFlags(&input);
  unsigned tab = fuzz::TakeFlags(&input);
  zelcmp::Settings settings;
  settings.CmpMode = 'L';
  // Keeps the tab width between 1 and 16: a value of 0 gives 1, and 31 gives 16.
  settings.TabWidth = static_cast<uint16_t>(1 + tab % 16);
  std::string name = fuzz::WriteFile("LIST.C", input);
  zelcmp::Io io;
  io.in = nullptr;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  // Line numbers start at 1, so a start of 0 is passed on as 1 and lists the same as 1.
  zelcmp::ListFile(name.c_str(), start == 0 ? 1 : start, settings, io);
  return 0;
}
