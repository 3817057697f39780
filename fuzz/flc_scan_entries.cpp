// ZELFLC's pairing: the two describing scans and the walks of the two trees
// read packed entries from the scan routine's batches (the input's parts);
// the pairs they give are looked up and compared.
#include <cstddef>
#include <cstdint>

#include "flc/pairing.h"
#include "fuzz/scan_batches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  fuzz::MakeTree();
  fuzz::QueueBatches(input, 8);
  FlcRun run;
  run.out = fuzz::NullFile();
  run.err = fuzz::NullFile();
  run.scan = &fuzz::ScanStandIn;
  run.settings.path1 = "D\\*.*";
  run.settings.path2 = "E";
  run.settings.subdirs = (flags & 1) != 0;
  run.settings.language = flags & 2 ? kFlcJapanese : kFlcEnglish;
  FlcResolveAndPair(&run);
  return 0;
}
