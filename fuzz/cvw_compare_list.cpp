// Mode C: the compare program's list read back from the work file, its
// headings checked, its change table matched to the charts of both sources.
// The input is the list, then (after record separators, 0x1E) the old and
// the new source.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "cvw/compare_view.h"
#include "fuzz/cvw_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  cvw::Settings s = fuzz::ViewerSettings('C', &input);
  const auto parts = fuzz::SplitParts(input, 3);
  fuzz::WriteFile(cvw::kCompareWorkFile, parts[0]);
  fuzz::WriteFile("OLD.C", parts.size() > 1 ? parts[1] : std::string_view());
  fuzz::WriteFile("NEW.C", parts.size() > 2 ? parts[2] : std::string_view());
  s.file_name = "OLD.C";
  s.file_name2 = "NEW.C";
  s.has_file_name2 = true;
  const int result = cvw::ShowCompareList(&s);
  // 0, -1 for an invalid list, or a failed call's code.
  if (result < -1) __builtin_trap();
  // The work file is gone however the run ended.
  std::error_code ec;
  if (std::filesystem::exists(cvw::kCompareWorkFile, ec)) __builtin_trap();
  return 0;
}
