// The step count over a tree: the packed entries of the scan routine's
// batches (the input's parts), the files they name counted and the tables
// printed. The first batch begins with the folder "D".
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cmp/dir_scan.h"
#include "cmp/step_count.h"
#include "fuzz/scan_batches.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  fuzz::MakeTree();
  fuzz::QueueBatches(input, 8);
  if (!fuzz::Batches().empty() && !fuzz::Batches().front().empty()) {
    fuzz::Batches().front().insert(1, std::string("P\x02\x00" "D\x00", 5));
  }
  zelcmp::DirScan::SetStandIn(&fuzz::ScanStandIn);
  auto d = std::make_unique<zelcmp::CompareData>();
  d->ranges.newStart[0] = 1;
  d->ranges.newEnd[0] = zelcmp::kWholeFile;
  zelcmp::Settings settings;
  settings.OutputStyle = flags & 1 ? 'j' : ' ';
  zelcmp::Io io;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  const char letters[] = {'A', 'C', 'T', ' '};
  zelcmp::StepTree("D", letters[(flags >> 1) & 3], flags & 8 ? 'S' : ' ', d.get(), &settings, io);
  return 0;
}
