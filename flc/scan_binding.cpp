/*
 * Fills a ScanBinding with the callable scan routine and empties it again; after a failed
 * procedure look-up the module is freed and its handle nulled, so a later ReleaseScan does not
 * free it a second time.
 */
#include "flc/scan_binding.h"

uint16_t BindScan(ScanBinding* binding) {
#if ZEL_REAL_MODE
  binding->proc = ZELDIR;
  return 0;
#else
  uint16_t code = DosLoadModule("ZELDIR", &binding->module);
  if (code != 0) return code;
  void* proc = nullptr;
  code = DosGetProcAddr(binding->module, "ZELDIR", &proc);
  if (code != 0) {
    DosFreeModule(binding->module);
    binding->module = nullptr;
    return code;
  }
  binding->proc = reinterpret_cast<ZeldirProc>(proc);
  return 0;
#endif
}

void ReleaseScan(ScanBinding* binding) {
  if (binding->module != nullptr) DosFreeModule(binding->module);
  binding->module = nullptr;
  binding->proc = nullptr;
}
