// The built program's ending when its report cannot be written.
#include "cvw/viewer.h"

#include <gtest/gtest.h>

#include "platform/test_output_run.h"

namespace {

TEST(ViewerProgram, ReportThatCannotBeWrittenIsReported) {
  TempDir dir;
  dir.Write("x.c", "int main(void)\n{\n  f();\n}\n");
  ExpectBrokenOutputHandled(BuiltProgram("ZELCVW"), {"-L", "x.c"},
                            "ZELCVW005 : stdout WRITE ERROR !!! rc=112\n");
}

}  // namespace
