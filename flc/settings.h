// What the ZELFLC command line sets, and the state of one run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "dirscan/zeldir.h"

// Values of FlcLanguage: the Japanese text of a pair comes first.
inline constexpr uint8_t kFlcJapanese = 0;
inline constexpr uint8_t kFlcEnglish = 1;

// Values of FlcExternalMode.
inline constexpr uint16_t kFlcCompareBytes = 0;
inline constexpr uint16_t kFlcExternalList = 1;        // -EG: ZELCMP -G
inline constexpr uint16_t kFlcExternalSideBySide = 2;  // -EZ: ZELCMP -Z
inline constexpr uint16_t kFlcExternalView = 3;        // -EC: ZELCVW -CP

struct FlcSettings {
  uint8_t language = kFlcEnglish;
  bool subdirs = false;
  uint16_t external_mode = kFlcCompareBytes;
  char tab_digit = '8';
  bool offsets_given = false;
  uint32_t start_offset1 = 0;
  uint32_t start_offset2 = 0;
  std::string path1;
  std::string path2;
};

struct FlcRun {
  FlcSettings settings;
  // DosFindFirst handle: a new one in protected mode, the system one in real mode.
  uint16_t find_handle = 0xFFFF;
  // Raised by one before each external run; the first work file is 001.
  // 32 bits wide: a 16-bit number would come round to 000 and 001 after
  // 65,535 runs and delete the work files of the first ones.
  uint32_t work_file_number = 0;
  // The report, and the messages and progress lines.
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  // The scan routine, linked in or loaded from the ZELDIR module.
  ZeldirProc scan = nullptr;
};
