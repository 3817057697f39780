// Machine mode, code page, time, sound, exit and file-system information.
#pragma once

#include <cstdint>
#include <string>

// 1 in the normal builds, 0 in the real-mode builds (program name + "R");
// which one comes from the mode library the program links.
uint8_t DosGetMachineMode();

// 932 when the locale in force (LC_ALL, else LC_CTYPE, else LANG) begins with
// "ja", else 437.
uint16_t DosGetCp();

void DosSleep(uint32_t milliseconds);
// Rings the bell: through the screen when one is open, else on a terminal.
void DosBeep(uint16_t hertz, uint16_t milliseconds);
// Flushes the C streams and ends the process with the low 8 bits of `code`.
[[noreturn]] void DosExit(int code);

struct FsInfo {
  // Level 1: allocation.
  uint32_t sectors_per_unit = 0;
  uint64_t units = 0;
  uint64_t units_available = 0;
  uint32_t bytes_per_sector = 0;
  // Level 2: the volume label; there is none on this system.
  std::string label;
};

// Level 1 fills the allocation figures of the root file system, level 2 the
// (empty) label. Drive 0 is the current drive; a drive other than C gives 15,
// another level 87.
uint16_t DosQFSInfo(uint16_t drive, uint16_t level, FsInfo* info);

// The screen back end installs the bell it rings; nullptr restores the
// default (a BEL on a terminal standard error).
using BeepHook = void (*)(uint16_t hertz, uint16_t milliseconds);
void SetBeepHook(BeepHook hook);
