// The report texts of ZELFLC in both languages.
#pragma once

#include <cstdint>

enum class FlcText {
  kFileName,
  kSize,
  kAttribute,
  kDateTime,
  kFileNotFound,
  kInfoDiffers,
  kDifferentData,
  kSameData,
  kOmitted,
  kWorkFileLine,
};

// The text of `id` for FlcLanguage `language` (0 Japanese, 1 English).
const char* FlcTextOf(FlcText id, uint8_t language);
