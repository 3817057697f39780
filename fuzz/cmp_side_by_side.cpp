// Modes S and Z: two files matched and listed side by side, with the
// statistics and step counts of the listing; and the row formatter alone on
// the first part.
#include <cstddef>
#include <cstdint>

#include "cmp/side_by_side.h"
#include "fuzz/cmp_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  unsigned width = fuzz::TakeFlags(&input);
  std::vector<std::string_view> parts = fuzz::SplitParts(input, 2);

  zelcmp::Settings settings;
  settings.SideWidth = static_cast<uint16_t>(20 + width % 61);
  settings.TabWidth = static_cast<uint16_t>(1 + (flags >> 4));
  std::string text(parts[0].substr(0, parts[0].find('\0')));
  zelcmp::HalfText half;
  half.bytes = reinterpret_cast<const unsigned char*>(text.c_str());
  half.size = static_cast<uint32_t>(text.size());
  std::string row;
  // Every row takes at least one byte of the text.
  for (size_t rows = 0; zelcmp::FormatHalf(&half, &row, flags & 1 ? 0 : settings.SideWidth,
                                           settings);
       ++rows) {
    if (rows > text.size()) __builtin_trap();
  }

  const char* ext = fuzz::Extension(flags >> 2);
  std::string old_name = fuzz::WriteFile(std::string("OLD") + ext, parts[0]);
  std::string new_name =
      fuzz::WriteFile(std::string("NEW") + ext, parts.size() > 1 ? parts[1] : "");
  std::string mode = flags & 1 ? "-Z" : "-S";
  if (flags & 2) mode += "J";
  mode += "W" + std::to_string(40 + width % 130);
  std::vector<std::string> args = {mode, old_name, new_name};
  if (flags & 0x40) args.push_back("-T" + std::to_string(1 + (flags >> 4)));
  fuzz::RunCmp(args);
  return 0;
}
