// The built program's ending when its report cannot be written.
#include "cmp/zelcmp.h"

#include <gtest/gtest.h>

#include "platform/test_output_run.h"

namespace {

TEST(CmpProgram, ReportThatCannotBeWrittenIsReported) {
  TempDir dir;
  dir.Write("a", "a\nb\n");
  dir.Write("b", "a\nc\n");
  ExpectBrokenOutputHandled(BuiltProgram("ZELCMP"), {"-C", "a", "b"},
                            "ZELCMP006 : stdout WRITE ERROR !! rc=112\n");
}

}  // namespace
