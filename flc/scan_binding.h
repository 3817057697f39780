// How this build reaches the scan routine ZELDIR: linked in (the real-mode
// build) or loaded from the ZELDIR module at run time.
#pragma once

#include "dirscan/zeldir.h"
#include "platform/modules.h"

struct ScanBinding {
  ZeldirProc proc = nullptr;
  ModuleHandle module = nullptr;
};

// Makes the routine callable. Returns 0, or the code of the module load or
// procedure look-up that failed (then nothing is bound).
uint16_t BindScan(ScanBinding* binding);
// Releases a loaded module; nothing for the linked-in routine.
void ReleaseScan(ScanBinding* binding);
