// The directory-scan routine ZELDIR: linked into the real-mode build, loaded
// from the ZELDIR module at run time in the protected-mode build.
#pragma once

#include <cstdint>

#include "platform/modules.h"

namespace zelcmp {

// ZELDIR(count, pathName, mode, buffer, size) -> files delivered by the call.
using ZeldirProc = uint16_t (*)(uint16_t* count, char* path_name, uint16_t mode,
                                unsigned char* buffer, uint16_t size);

// The scan mode word: low byte the walk letter, high byte the file letter.
constexpr uint16_t ScanMode(char walk, char files) {
  return static_cast<uint16_t>(static_cast<unsigned char>(walk) | static_cast<unsigned char>(files)
                                                                      << 8);
}

class DirScan {
 public:
  DirScan() = default;
  DirScan(const DirScan&) = delete;
  DirScan& operator=(const DirScan&) = delete;
  // Frees the module if one was loaded.
  ~DirScan();

  // Makes the routine callable. Returns 0, or the load or lookup code (the
  // caller prints the load-error message).
  uint16_t Bind();
  // Makes every later Bind take `proc` in place of the routine, so that a
  // test or fuzz target hands the step count batches of its own; nullptr
  // gives the routine back.
  static void SetStandIn(ZeldirProc proc);
  // One call of the routine; Bind must have succeeded.
  uint16_t Scan(uint16_t* count, char* path_name, uint16_t mode, unsigned char* buffer,
                uint16_t size) const {
    return proc_(count, path_name, mode, buffer, size);
  }

 private:
  ModuleHandle module_ = nullptr;
  ZeldirProc proc_ = nullptr;
};

}  // namespace zelcmp
