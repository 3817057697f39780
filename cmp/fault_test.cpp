// ZELCMP meeting failures of the system: a read that fails in the middle of
// a file and a buffer that cannot be had.
#include <gtest/gtest.h>

#include "cmp/test_support.h"
#include "platform/fault_injection.h"
#include "platform/result_codes.h"

namespace zelcmp {
namespace {

using testing::RunCmp;
using testing::RunResult;
using testing::TempDir;

// Destroyed before the TempDir declared ahead of it, so no fault is still armed when the directory
// goes or the next test begins, even after an early return.
struct Disarm {
  ~Disarm() { fault::DisarmAll(); }
};

TEST(CmpFaults, ReadFailingMidFileEndsTheCompareWithoutAReport) {
  TempDir dir;
  std::string big = testing::NumberLines(3000);
  std::string a = dir.Write("A.C", big);
  std::string b = dir.Write("B.C", big + "more\n");
  Disarm disarm;
  fault::Arm(fault::Point::kRead, big.size() / 2, rc::kReadFault);
  RunResult r = RunCmp({"-C", a, b});
  // LoadFile can still print its ENDED DATA STACK line after a read error, so the message is
  // searched for, not matched as the whole output.
  EXPECT_EQ(r.err.find("ZELCMP004 : DATA READ ERROR\n") != std::string::npos, true) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.find("ENDED DATA COMPARE"), std::string::npos);
}

TEST(CmpFaults, ReadFailingMidFileStopsTheListingWithTheReadMessage) {
  TempDir dir;
  std::string text = testing::NumberLines(2000);
  std::string a = dir.Write("A.C", text);
  Disarm disarm;
  fault::Arm(fault::Point::kRead, 4096 + 10, rc::kReadFault);
  RunResult r = RunCmp({"-L", a});
  EXPECT_EQ(r.err, "INPUT PARAMETER -> -L\nFILE NAME 1     -> " + a +
                       "\nZELCMP004 : DATA READ ERROR\n");
  // The lines before the failure are listed.
  EXPECT_NE(r.out.find("00001  1\n"), std::string::npos);
  EXPECT_EQ(r.out.find("02000  2000\n"), std::string::npos);
}

TEST(CmpFaults, BufferThatCannotBeHadGivesTheMemoryMessage) {
  TempDir dir;
  std::string a = dir.Write("A.C", "one\ntwo\n");
  std::string b = dir.Write("B.C", "one\nthree\n");
  Disarm disarm;
  for (const char* mode : {"-C", "-S", "-L"}) {
    // Armed anew for each mode, so every run meets the fault whatever the run before used up.
    fault::Arm(fault::Point::kAlloc, 0);
    RunResult r = mode[1] == 'L' ? RunCmp({mode, a}) : RunCmp({mode, a, b});
    EXPECT_NE(r.err.find("ZELCMP003 : MEMORY ALLOCATE ERROR\n"), std::string::npos) << mode;
    EXPECT_EQ(r.out, "") << mode;
    // The run gives 0 although ListPass returns rc::kNotEnoughMemory.
    EXPECT_EQ(r.code, 0) << mode;
  }
}

}  // namespace
}  // namespace zelcmp
