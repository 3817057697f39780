// ZELCVW meeting failures of the system: a read that fails in the middle of
// the source and a store that cannot be had.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "cvw/test_support.h"
#include "cvw/viewer.h"
#include "platform/fault_injection.h"
#include "platform/result_codes.h"

namespace cvw {
namespace {

struct Disarm {
  ~Disarm() { fault::DisarmAll(); }
};

struct ViewerRun {
  int status;
  std::string out;
  std::string err;
};

ViewerRun RunCaught(const std::vector<std::string>& args) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ViewerRun r;
  r.status = RunViewer(args);
  std::fflush(stdout);
  r.out = ::testing::internal::GetCapturedStdout();
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(CvwFaults, ReadOrMemoryFailureEndsTheRunWithItsMessageAndCode) {
  std::string dir = test::TempDir("faults");
  std::string source;
  for (int i = 0; i < 2000; ++i) source += "int f" + std::to_string(i) + "(void) { return 0; }\n";
  test::WriteFile(dir + "/PROG.C", source);
  struct Case {
    fault::Point point;
    uint64_t after;
    uint16_t code;
    const char* message;
  };
  const Case cases[] = {
      {fault::Point::kRead, 10000, rc::kReadFault, "ZELCVW004 : DATA READ ERROR !! rc=30\n"},
      {fault::Point::kAlloc, 0, 0, "ZELCVW003 : MEMORY ALLOCATE ERROR !! rc=8\n"},
  };
  Disarm disarm;
  for (const char* mode : {"-L", "-P", "-S"}) {
    for (const Case& c : cases) {
      fault::Arm(c.point, c.after, c.code);
      ViewerRun r = RunCaught({mode, dir + "/PROG.C"});
      fault::DisarmAll();
      EXPECT_NE(r.err.find(c.message), std::string::npos) << mode << "\n" << r.err;
      EXPECT_EQ(r.status, c.code == 0 ? rc::kNotEnoughMemory : c.code) << mode;
      EXPECT_EQ(r.out, "") << mode;
    }
  }
}

TEST(CvwFaults, AResponseFileThatCannotBeReadIsNoEndOfTheList) {
  // The module names come from the response file, read afresh on every
  // call: a read that fails there must not pass for the list's end.
  std::string dir = test::TempDir("lnkfault");
  test::WriteFile(dir + "/PROG.LNK", "MAIN+UTIL\n");
  test::WriteFile(dir + "/MAIN.C", "int main(void) { util(); return 0; }\n");
  test::WriteFile(dir + "/UTIL.C", "void util(void) { }\n");
  std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  Disarm disarm;
  fault::Arm(fault::Point::kRead, 5, rc::kReadFault);
  ViewerRun r = RunCaught({"-S", "PROG.LNK"});
  fault::DisarmAll();
  std::filesystem::current_path(back);
  EXPECT_NE(r.err.find("ZELCVW004 : DATA READ ERROR !! rc=30\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.status, rc::kReadFault);
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace cvw
