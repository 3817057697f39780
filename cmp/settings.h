// The settings that the command line fills in and the report parts read.
#pragma once

#include <cstdint>
#include <string>

namespace zelcmp {

inline constexpr uint16_t kDefaultTabWidth = 8;
inline constexpr uint16_t kDefaultSideWidth = 80;

struct Settings {
  char CmpMode = ' ';
  const char* ModeArgument = nullptr;
  const char* FileName1 = nullptr;
  const char* FileName2 = nullptr;
  // 'j' Japanese headings, 'p' paged listing, ' ' neither.
  char OutputStyle = ' ';
  char JapaneseLetter = ' ';
  char ParamLetter = ' ';
  uint16_t ParamValue = 0;
  char SubdirLetter = ' ';
  uint32_t StartLine = 0;
  int PageLength = 0;
  uint16_t SideWidth = kDefaultSideWidth;
  uint16_t TabWidth = kDefaultTabWidth;
  bool QuietLoad = false;
  std::string BaseNames[2];

  bool Japanese() const { return OutputStyle == 'j'; }
};

}  // namespace zelcmp
