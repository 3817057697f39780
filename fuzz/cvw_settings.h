// Viewer settings for the cvw fuzz targets, taken from the input's first
// byte and limited to what the command line lets each mode have.
#pragma once

#include <string_view>

#include "cvw/settings.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

// Bits of the first byte: the option flags (Japanese, defines, paged,
// printer, the digit) and, in the second byte, the tab width, high density
// and (bits 5 to 7) the scale of Amplified for the source (see
// SourceScale).
inline cvw::Settings ViewerSettings(char mode, std::string_view* input) {
  cvw::Settings s;
  s.run_mode = mode;
  s.keyword_limit = mode == 'L' ? cvw::kKeywordLimitListing : cvw::kKeywordLimitOther;
  unsigned flags = TakeFlags(input);
  unsigned more = TakeFlags(input);
  // The listing and the module list take no page or digit options; the
  // charts take the digits 0 and 2 only.
  unsigned allowed = mode == 'L' || mode == 'M' ? 0xC1u : 0xFFu;
  s.option_flags = static_cast<uint8_t>(flags & allowed);
  if (mode == 'P') s.option_flags &= static_cast<uint8_t>(~cvw::kDigitPerFile);
  if (s.Defines()) s.defines = {"DEBUG", "UNIX", "MSDOS", "VER2"};
  s.tab_width = static_cast<uint16_t>((more & 0x0F) + 1);
  s.high_density = (more & 0x10) != 0;
  s.file_name = "FUZZ.C";
  s.base_name = "FUZZ.C";
  return s;
}

// The scale that the second byte of an input gives (read before
// ViewerSettings takes it).
inline unsigned SourceScale(std::string_view input) {
  return input.size() > 1 ? (static_cast<unsigned char>(input[1]) >> 5) & 7u : 0u;
}

}  // namespace fuzz
