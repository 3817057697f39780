#include "platform/report_output.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/test_support.h"

namespace {

// What EndReport says about `out` after `text` was written to it, and the
// message it wrote.
struct Ending {
  uint16_t code;
  std::string message;
};

Ending EndAfter(std::FILE* out, const char* text) {
  char* said = nullptr;
  size_t size = 0;
  std::FILE* err = open_memstream(&said, &size);
  std::fputs(text, out);
  Ending ending;
  ending.code = EndReport(out, err, "TEST001 : stdout WRITE ERROR !! rc=%d\n");
  std::fclose(err);
  ending.message.assign(said, size);
  std::free(said);
  return ending;
}

TEST(EndReport, AReportThatArrivedIsZeroAndSilent) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  Ending ending = EndAfter(out, "report\n");
  EXPECT_EQ(ending.code, 0);
  EXPECT_EQ(ending.message, "");
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "report\n");
  std::free(text);
}

TEST(EndReport, AFullDeviceGivesDiskFullOnce) {
  std::FILE* out = std::fopen("/dev/full", "w");
  ASSERT_NE(out, nullptr);
  Ending ending = EndAfter(out, "report\n");
  EXPECT_EQ(ending.code, 112);
  EXPECT_EQ(ending.message, "TEST001 : stdout WRITE ERROR !! rc=112\n");
  std::fclose(out);
}

// A child process makes its stdout the report stream on `path`, writes
// `before`, a block, and "c", and ends with EndReport's code.
int ReportInChild(const char* path, const char* before) {
  const pid_t child = fork();
  if (child == 0) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(99);
    UseReportStream();
    std::fputs(before, stdout);
    WriteReportBlock(stdout, "block", 5);
    std::fputs("c", stdout);
    std::FILE* err = std::fopen("/dev/null", "w");
    _exit(EndReport(stdout, err, "TEST001 : %d\n"));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WriteReportBlock, GoesBetweenTheStreamsBytesAndItsFailureIsTold) {
  TempDir dir;
  const std::string path = dir.Write("report", "");
  EXPECT_EQ(ReportInChild(path.c_str(), "a"), 0);
  EXPECT_EQ(ReadFileText(path), "ablockc");
  // The block is the first write, and the one that fails.
  EXPECT_EQ(ReportInChild("/dev/full", ""), 112);

  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  std::fputs("a", out);
  WriteReportBlock(out, "block", 5);
  std::fclose(out);
  EXPECT_EQ(std::string(text, size), "ablock");
  std::free(text);
}

}  // namespace
