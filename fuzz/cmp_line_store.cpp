// The line store: one file loaded in the ranges the first bytes give (or
// whole), its chains walked and every record's text checked to lie in the
// file.
#include <cstddef>
#include <cstdint>

#include "cmp/line_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned ranges = fuzz::TakeFlags(&input) % 5;
  auto data_ = std::make_unique<zelcmp::CompareData>();
  zelcmp::CompareData& d = *data_;
  if (ranges == 0) {
    d.ranges.newStart[0] = 1;
    d.ranges.newEnd[0] = zelcmp::kWholeFile;
  }
  for (unsigned i = 0; i < ranges; ++i) {
    unsigned start = fuzz::TakeFlags(&input);
    unsigned end = fuzz::TakeFlags(&input);
    d.ranges.newStart[i] = start;
    d.ranges.newEnd[i] = end < start ? start + end : end;
  }
  std::string name = fuzz::WriteFile("FILE.C", input);
  zelcmp::Io io;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  if (zelcmp::LoadFile(name.c_str(), 1, &d, io, zelcmp::StackLine::kPrint) == 0) {
    const zelcmp::LineStore& store = d.stores[1];
    for (uint32_t head : d.ListHeads[1]) {
      for (uint32_t r = head; r != zelcmp::kNone; r = store.Next(r)) {
        const zelcmp::LineRecord& rec = store[r];
        if (rec.length == 0 || rec.text + rec.length - 1 > input.size()) __builtin_trap();
        // The first and the last byte of the text are read.
        volatile unsigned char first = *store.Text(rec);
        volatile unsigned char last = store.Text(rec)[rec.length - 1];
        (void)first;
        (void)last;
      }
    }
  }
  zelcmp::ReleaseStore(1, &d);
  return 0;
}
