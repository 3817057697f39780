// One pair of files: the name and information lines, the difference line,
// and the content comparison that follows.
#pragma once

#include <string>

#include "flc/settings.h"
#include "platform/find.h"

// Pass values: pairs from tree 1 (and single pairs), and pairs from tree 2.
inline constexpr int kFlcPassTree1 = 1;
inline constexpr int kFlcPassTree2 = 0;

// Looks both files up and prints the pair block; in pass 1 compares the
// contents of a pair of which both files exist. A search error other than
// not-found abandons the pair with its message.
void FlcCompareFileInfo(FlcRun* run, const std::string& name1, const std::string& name2,
                        int pass);

// "FILE NAME n: " and the name in 64-character pieces, one line each.
void FlcPrintNameLine(const FlcRun& run, const std::string& name, int number);

// The size, attribute and last-write line of a found file.
void FlcPrintInfoLine(const FlcRun& run, const FileStatus& info);
