#include "cmp/dir_scan.h"

#if ZEL_REAL_MODE && ZEL_CMP_LINKED_DIRSCAN
#include "dirscan/zeldir.h"
#endif

namespace zelcmp {
namespace {
ZeldirProc stand_in = nullptr;
}  // namespace

void DirScan::SetStandIn(ZeldirProc proc) { stand_in = proc; }

DirScan::~DirScan() {
  if (module_ != nullptr) DosFreeModule(module_);
}

uint16_t DirScan::Bind() {
  if (stand_in != nullptr) {
    proc_ = stand_in;
    return 0;
  }
#if ZEL_REAL_MODE && ZEL_CMP_LINKED_DIRSCAN
  proc_ = &ZELDIR;
  return 0;
#else
  ModuleHandle module = nullptr;
  if (uint16_t code = DosLoadModule("ZELDIR", &module)) return code;
  void* proc = nullptr;
  if (uint16_t code = DosGetProcAddr(module, "ZELDIR", &proc)) {
    // The destructor frees only module_, which is not set yet, so the handle must be released
    // here.
    DosFreeModule(module);
    return code;
  }
  module_ = module;
  proc_ = reinterpret_cast<ZeldirProc>(proc);
  return 0;
#endif
}

}  // namespace zelcmp
