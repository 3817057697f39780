/*
 * Checks the two string builders of the external compare, so no child program is started and no
 * work file is written; the tests walk tables of cases and compare the whole text.
 */
#include "flc/external_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FlcWorkFileName, NumberedFromOneWithThreeDigitsAtLeast) {
  struct Case {
    uint32_t number;
    const char* name;
  } cases[] = {
      {1, "ZELFLC_D.001"},
      {42, "ZELFLC_D.042"},
      {999, "ZELFLC_D.999"},
      {1000, "ZELFLC_D.1000"},
      // Past 16 bits the numbers go on: no earlier work file is reused.
      {65536, "ZELFLC_D.65536"},
  };
  for (const Case& c : cases) EXPECT_EQ(FlcWorkFileName(c.number), c.name);
}

// The expected program names have no R before .EXE, so the table holds only where
// DosGetMachineMode returns non-zero. The J joins the mode option without a blank: -G in Japanese
// gives -GJ.
TEST(FlcBuildCommand, ProgramFileAndTail) {
  struct Case {
    uint16_t mode;
    uint8_t language;
    char tab;
    const char* program;
    const char* tail;
  } cases[] = {
      {kFlcExternalList, kFlcJapanese, '8', "ZELCMP.EXE", "-GJ -T8 C:\\SRC\\A.C D:\\DST\\A.C"},
      {kFlcExternalSideBySide, kFlcEnglish, '8', "ZELCMP.EXE", "-Z -T8 C:\\SRC\\A.C D:\\DST\\A.C"},
      {kFlcExternalView, kFlcJapanese, '4', "ZELCVW.EXE", "-CPJ -T4 C:\\SRC\\A.C D:\\DST\\A.C"},
  };
  for (const Case& c : cases) {
    FlcRun run;
    run.settings.external_mode = c.mode;
    run.settings.language = c.language;
    run.settings.tab_digit = c.tab;
    std::string program;
    std::string tail;
    FlcBuildCommand(run, "C:\\SRC\\A.C", "D:\\DST\\A.C", &program, &tail);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(tail, c.tail);
  }
}

}  // namespace
