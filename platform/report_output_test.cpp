#include "platform/report_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace
