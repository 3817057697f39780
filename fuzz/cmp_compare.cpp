// Modes C and G: two files (the input's two parts, amplified) loaded into line stores,
// matched, the changes refined (G) and the compare list printed.
#include <cstddef>
#include <cstdint>

#include "fuzz/cmp_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  unsigned page = fuzz::TakeFlags(&input);
  std::vector<std::string_view> parts = fuzz::SplitParts(input, 2);
  // The second byte: the page length (low 5 bits) and the scale of both
  // files (high 3 bits).
  const unsigned scale = page >> 5;
  std::string old_name = fuzz::WriteFile("OLD.C", fuzz::Amplified(parts[0], scale));
  std::string new_name =
      fuzz::WriteFile("NEW.C", fuzz::Amplified(parts.size() > 1 ? parts[1] : "", scale));
  std::string mode = flags & 1 ? "-G" : "-C";
  if (flags & 2) mode += "J";
  if (flags & 4) mode += "H" + std::to_string((page & 0x1F) * 4);
  std::vector<std::string> args = {mode, old_name, new_name};
  if (flags & 8) args.push_back("-T" + std::to_string(1 + (flags >> 4)));
  fuzz::RunCmp(args);
  return 0;
}
