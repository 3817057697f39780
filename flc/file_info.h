// One pair of files: the name and information lines, the difference line,
// and the content comparison that follows.
#pragma once

#include <string>
#include <string_view>

#include "flc/settings.h"
#include "platform/find.h"

// Pass values: pairs from tree 1 (and single pairs), and pairs from tree 2.
inline constexpr int kFlcPassTree1 = 1;
inline constexpr int kFlcPassTree2 = 0;

// Looks both files up and prints the pair block; in pass 1 compares the
// contents of a pair of which both files exist. A search error other than
// not-found abandons the pair with its message.
void FlcCompareFileInfo(FlcRun* run, const std::string& name1, const std::string& name2, int pass);
// The same, the files looked up and read under `path1` and `path2`: other
// spellings of the two names (host paths of their directories) that spare
// the system the case-blind search of every typed component.
void FlcCompareFileInfo(FlcRun* run, const std::string& name1, const std::string& name2, int pass,
                        const std::string& path1, const std::string& path2);

// One file of a pair: the name it is shown by, the path it is looked up and
// read under, and, where the walk holds the folder that should hold it open,
// that folder and the file's name in it (looked up there first).
struct FlcPairFile {
  const std::string& shown;
  const std::string& path;
  const LookupFolder* folder = nullptr;
  std::string_view leaf;
};

// FlcCompareFileInfo for two files given as above.
void FlcComparePair(FlcRun* run, const FlcPairFile& file1, const FlcPairFile& file2, int pass);

// "FILE NAME n: " and the name in 64-character pieces, one line each.
void FlcPrintNameLine(const FlcRun& run, const std::string& name, int number);

// The size, attribute and last-write line of a found file.
void FlcPrintInfoLine(const FlcRun& run, const FileStatus& info);
