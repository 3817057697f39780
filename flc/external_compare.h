// Comparing a pair's contents with ZELCMP or ZELCVW, the child's report
// going into a numbered work file in the current directory.
#pragma once

#include <cstdint>
#include <string>

#include "flc/settings.h"
#include "platform/find.h"

// The work file of run number `number`: "ZELFLC_D.001" and onwards.
std::string FlcWorkFileName(uint32_t number);

// The program file and the command tail of the external run for the pair,
// e.g. "ZELCMP.EXE" and "-GJ -T8 C:\SRC\A.C D:\DST\A.C".
void FlcBuildCommand(const FlcRun& run, const std::string& name1, const std::string& name2,
                     std::string* program, std::string* tail);

// Runs the external compare of the pair with standard output switched to
// the work file numbered `run->work_file_number`. Returns 0, or the code of
// the step that failed (then its message is on standard error); a program
// that cannot be started leaves no work file. A child that ends with a
// non-zero exit code is reported with that code, its work file kept. A name holding a blank or a
// tab is not passed to a child (123, as for a program that cannot start),
// nor is a special file of no size by its search record `info1`, `info2`
// (5: the child would wait in its open for ever).
uint16_t FlcRunExternalCompare(FlcRun* run, const std::string& name1, const std::string& name2,
                               const FileStatus* info1 = nullptr,
                               const FileStatus* info2 = nullptr);
