// Run settings of the viewer: filled in by the command-line parser, read by
// every report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace cvw {

// OptionFlags bits.
inline constexpr uint8_t kOptJapanese = 0x80;
inline constexpr uint8_t kOptDefines = 0x40;
inline constexpr uint8_t kOptPaged = 0x20;
inline constexpr uint8_t kOptPrinter = 0x10;
inline constexpr uint8_t kOptDigitMask = 0x0F;
inline constexpr uint8_t kDigitPerFile = 0x01;
inline constexpr uint8_t kDigitDetail = 0x02;

// The defined-name list: 64 names of at most 11 characters.
inline constexpr size_t kDefineSlots = 64;
inline constexpr size_t kDefineNameMax = 11;

// Keyword entries the line scanner matches: 12 in mode L (sizeof reads as a
// call there), 13 in the others.
inline constexpr int kKeywordLimitListing = 12;
inline constexpr int kKeywordLimitOther = 13;

// Longest base name kept from a path.
inline constexpr size_t kBaseNameMax = 12;

struct Settings {
  char run_mode = ' ';
  uint8_t option_flags = 0;
  std::vector<std::string> defines;  // DefineList; size() is DefineCount
  uint16_t tab_width = 8;
  bool high_density = false;
  uint8_t machine_mode = 1;
  int keyword_limit = kKeywordLimitOther;
  // Whether the scanner marks the lines that call a function (kLfCall).
  // The listing reads no such mark: mode L leaves them out.
  bool mark_calls = true;
  std::string base_name;
  std::string file_name;
  std::string file_name2;
  bool has_file_name2 = false;
  std::string mode_argument;

  bool Japanese() const { return (option_flags & kOptJapanese) != 0; }
  bool Defines() const { return (option_flags & kOptDefines) != 0; }
  bool Paged() const { return (option_flags & kOptPaged) != 0; }
  bool Printer() const { return (option_flags & kOptPrinter) != 0; }
};

}  // namespace cvw
