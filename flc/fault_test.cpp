// ZELFLC meeting failures of the system: a read that fails in the middle of
// a file, a buffer that cannot be had, and a compare program that cannot be
// started or dies of a signal.
#include <gtest/gtest.h>

#include "flc/test_run.h"
#include "platform/fault_injection.h"
#include "platform/result_codes.h"

namespace {

struct Disarm {
  ~Disarm() { fault::DisarmAll(); }
};

TEST(FlcFaults, ReadFailingMidFileGivesTheReadMessage) {
  TempDir dir;
  dir.Write("A.BIN", std::string(10000, 'a'));
  dir.Write("B.BIN", std::string(10000, 'a'));
  Disarm disarm;
  fault::Arm(fault::Point::kRead, 5000, rc::kReadFault);
  FlcResult r = RunFlc({"A.BIN", "B.BIN"});
  EXPECT_NE(r.err.find("ZELFLC043 : FILE1 READ ERROR !! rc=30\n"), std::string::npos) << r.err;
  // The files are not said to hold the same data.
  EXPECT_EQ(r.out.find("SAME"), std::string::npos) << r.out;
}

TEST(FlcFaults, BufferThatCannotBeHadGivesTheMemoryMessage) {
  TempDir dir;
  dir.Write("A.BIN", "abc");
  dir.Write("B.BIN", "abd");
  Disarm disarm;
  fault::Arm(fault::Point::kAlloc, 0);
  FlcResult r = RunFlc({"A.BIN", "B.BIN"});
  EXPECT_NE(r.err.find("ZELCMP021 : MEMORY ALLOCATE ERROR\n"), std::string::npos) << r.err;
}

TEST(FlcFaults, CompareProgramThatCannotStartOrDiesLeavesNoWorkFile) {
  TempDir dir;
  dir.Write("A.C", "one\n");
  dir.Write("B.C", "two\n");
  Disarm disarm;
  fault::Arm(fault::Point::kExecStart, 0, rc::kBadExeFormat);
  FlcResult r = RunFlc({"-EG", "A.C", "B.C"});
  EXPECT_NE(r.err.find("ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=193\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/ZELFLC_D.001")) << r.out;
  fault::DisarmAll();

  // A child ended by a signal: the run is said to have failed; the work
  // file it wrote to stays.
  fault::Arm(fault::Point::kExecSignal, 0);
  r = RunFlc({"-EG", "A.C", "B.C"});
  EXPECT_NE(r.err.find("** The ZELCMP or ZELCMPR ended. **\n"
                       "ZELFLC043 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=31\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/ZELFLC_D.001"));
}

}  // namespace
