/*
 * Sets up the report stream before comparing, then exits with CmpMain's result.
 */
#include "cmp/zelcmp.h"
#include "platform/report_output.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  UseReportStream();
  DosExit(zelcmp::CmpMain(argc, argv));
}
