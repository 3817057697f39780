// The step counter: the lines of one file counted as C, assembler and text,
// and the count table printed.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "cmp/step_count.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  unsigned flags = fuzz::TakeFlags(&input);
  // Bits 1 to 3 of the first byte: the scale of the file.
  std::string name = fuzz::WriteFile("STEP.C", fuzz::Amplified(input, (flags >> 1) & 7));
  auto d = std::make_unique<zelcmp::CompareData>();
  d->ranges.newStart[0] = 1;
  d->ranges.newEnd[0] = zelcmp::kWholeFile;
  zelcmp::Settings settings;
  settings.OutputStyle = flags & 1 ? 'j' : ' ';
  settings.TabWidth = static_cast<uint16_t>(1 + (flags >> 4));
  zelcmp::Io io;
  io.out = fuzz::NullFile();
  io.err = fuzz::NullFile();
  if (zelcmp::LoadFile(name.c_str(), 1, d.get(), io, zelcmp::StackLine::kQuiet) == 0) {
    for (zelcmp::FileClass c :
         {zelcmp::FileClass::kText, zelcmp::FileClass::kC, zelcmp::FileClass::kAssembler}) {
      zelcmp::StepCounts counts;
      zelcmp::CountSteps(*d, c, &counts, settings, io.out);
      // Comment and blank lines are lines of the file.
      if (counts.values[1] + counts.values[2] > counts.values[3]) __builtin_trap();
    }
    zelcmp::CountSteps(*d, zelcmp::ClassOfLetter('C'), nullptr, settings, io.out);
  }
  zelcmp::ReleaseStore(1, d.get());
  return 0;
}
