// A stand-in for the scan routine ZELDIR that hands its callers batches cut
// from the fuzz input, for the two readers of its packed entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"

namespace fuzz {

// The batches still to be handed out: per batch, its first byte is what the
// call returns (files in the batch), the rest the bytes of the buffer.
inline std::deque<std::string>& Batches() {
  static std::deque<std::string> batches;
  return batches;
}

// Path separators and the drive colon in entries become "_": every name
// then stays inside the work folder (a real scan gives no other), however
// the bytes fall.
inline void QueueBatches(std::string_view input, size_t max) {
  Batches().clear();
  for (std::string_view part : SplitParts(input, max)) {
    std::string batch(part);
    for (size_t i = 1; i < batch.size(); ++i) {
      if (batch[i] == '/' || batch[i] == '\\' || batch[i] == ':') batch[i] = '_';
    }
    Batches().push_back(batch);
  }
}

inline uint16_t ScanStandIn(uint16_t* count, char* /*path_name*/, uint16_t /*mode*/,
                            unsigned char* buffer, uint16_t size) {
  if (Batches().empty()) return 0;
  std::string batch = std::move(Batches().front());
  Batches().pop_front();
  if (batch.empty()) return 0;
  uint16_t files = static_cast<unsigned char>(batch[0]);
  size_t n = std::min<size_t>(batch.size() - 1, size);
  std::memset(buffer, 0, size);
  std::memcpy(buffer, batch.data() + 1, n);
  *count = static_cast<uint16_t>(*count + files);
  return files;
}

// A directory "D" with a C source, an assembler source and a text file in
// it, and its twin "E", for entries to name.
inline void MakeTree() {
  static bool made = false;
  if (made) return;
  made = true;
  for (const char* dir : {"D", "E"}) {
    std::filesystem::create_directories(WorkDir() + "/" + dir);
    WriteFile(std::string(dir) + "/A.C", "int main(void)\n{\n  /* one */\n  return 0;\n}\n");
    WriteFile(std::string(dir) + "/B.ASM", "; start\n\tmov ax,1\n\n");
    WriteFile(std::string(dir) + "/C.TXT", dir[0] == 'D' ? "text\n" : "other text\n");
  }
}

}  // namespace fuzz
