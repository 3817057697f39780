// Helpers shared by the viewer's tests.
#pragma once
#include <string>
#include <vector>

#include "cvw/settings.h"
#include "cvw/source_store.h"

namespace cvw::test {

// Settings for mode `mode` with the given flags, as the parser leaves them.
inline Settings MakeSettings(char mode, uint8_t flags = 1) {
  Settings s;
  s.run_mode = mode;
  s.option_flags = flags;
  s.keyword_limit = mode == 'L' ? kKeywordLimitListing : kKeywordLimitOther;
  s.base_name = "T.C";
  return s;
}

inline std::vector<int> Levels(const LineStore& store) {
  std::vector<int> levels;
  for (const LineRecord& r : store.records) levels.push_back(r.block_level);
  return levels;
}

// A fresh directory under the test's temporary folder.
std::string TempDir(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace cvw::test
