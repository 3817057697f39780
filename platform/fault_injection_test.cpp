/*
 * Arms each fault point in turn and checks that the platform call behind it reports the failure as
 * a real one would, with the right byte counts and codes. The limits are chosen so that something
 * still succeeds before most failures.
 */
#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exec.h"
#include "platform/files.h"
#include "platform/find.h"
#include "platform/result_codes.h"
#include "platform/test_support.h"

namespace {

// The fault table outlives a test, so the destructor clears it on every way out. Declared after
// the TempDir, it runs before the folder object is destroyed.
struct Disarm {
  ~Disarm() { fault::DisarmAll(); }
};

FileHandle OpenFile(const std::string& name, uint16_t flag, uint16_t mode) {
  FileHandle h = 0;
  uint16_t action = 0;
  EXPECT_EQ(DosOpen(name, &h, &action, 0, 0, flag, mode), 0);
  return h;
}

}  // namespace

TEST(FaultInjection, ReadFailsPartWayWithTheBytesBeforeIt) {
  TempDir dir;
  dir.Write("data", std::string(10000, 'x'));
  Disarm disarm;
  FileHandle h = OpenFile("data", kExistOpen, kAccessRead);
  fault::Arm(fault::Point::kRead, 6000, rc::kReadFault);
  std::vector<char> buffer(8192);
  uint32_t done = 0;
  EXPECT_EQ(DosRead(h, buffer.data(), 4096, &done), 0);
  EXPECT_EQ(done, 4096u);
  EXPECT_EQ(DosRead(h, buffer.data(), 4096, &done), rc::kReadFault);
  // The first read used 4096 of the 6000 bytes, leaving 6000 - 4096 = 1904 for this one.
  EXPECT_EQ(done, 1904u);
  EXPECT_EQ(DosRead(h, buffer.data(), 4096, &done), rc::kReadFault);
  EXPECT_EQ(done, 0u);
  DosClose(h);
}

TEST(FaultInjection, FullDiskWritesTheBytesThatFitAndFails) {
  TempDir dir;
  Disarm disarm;
  FileHandle h = OpenFile("out", kExistReplace | kMissingCreate, kAccessWrite);
  fault::Arm(fault::Point::kWrite, 100, rc::kDiskFull);
  std::string bytes(300, 'y');
  uint32_t done = 0;
  // DosWrite first passes 100 bytes; its next round finds none left and returns the code with that
  // count.
  EXPECT_EQ(DosWrite(h, bytes.data(), 300, &done), rc::kDiskFull);
  EXPECT_EQ(done, 100u);
  DosClose(h);
  EXPECT_EQ(ReadFileText(dir.path() + "/out"), std::string(100, 'y'));
}

TEST(FaultInjection, AllocationChildAndSearchFailures) {
  TempDir dir;
  dir.MakeDir("sub");
  Disarm disarm;
  fault::Arm(fault::Point::kAlloc, 1);
  void* first = AllocFileBuffer(100);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(AllocFileBuffer(100), nullptr);
  // Both allocators draw on the same point, so the single allowed call is already spent.
  EXPECT_EQ(AllocLargeBuffer(kLargePageSize), nullptr);
  FreeFileBuffer(first);

  ResultCodes codes;
  std::string name;
  fault::Arm(fault::Point::kExecStart, 0, rc::kBadExeFormat);
  EXPECT_EQ(DosExecPgm("/bin/true", "", nullptr, &codes, &name), rc::kBadExeFormat);
  EXPECT_EQ(name, "/bin/true");
  // DosExecPgm asks kExecStart first; left armed, it would hide the signal fault armed next.
  fault::DisarmAll();
  fault::Arm(fault::Point::kExecSignal, 0);
  EXPECT_EQ(DosExecPgm("/bin/true", "", nullptr, &codes), 0);
  EXPECT_EQ(codes.termination, 2);

  // One search is let through, so the listing of the top folder works and the one inside sub
  // fails, as if it had vanished during a walk.
  fault::Arm(fault::Point::kFindFirst, 1, rc::kPathNotFound);
  FindEntry entry;
  uint16_t handle = kNewSearchHandle;
  uint16_t count = 0;
  EXPECT_EQ(DosFindFirst("*", &handle, kAttrDirectory, std::span<FindEntry>(&entry, 1), &count),
            0);
  DosFindClose(handle);
  handle = kNewSearchHandle;
  EXPECT_EQ(DosFindFirst("sub\\*", &handle, 0, std::span<FindEntry>(&entry, 1), &count),
            rc::kPathNotFound);
}
