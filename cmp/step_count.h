// Step counting: command, comment and blank lines of C, assembler or text
// files, one table per directory, over a path or a tree.
#pragma once

#include <cstdint>
#include <string>

#include "cmp/line_store.h"
#include "cmp/settings.h"

namespace zelcmp {

enum class FileClass : int { kText = 0, kC = 1, kAssembler = 2 };

// Command (text lines for class 0), comment, blank, total.
struct StepCounts {
  uint32_t values[4] = {};
};

enum class TableKind : int {
  kHeader = 0,
  kFileRow = 1,
  kDirectoryTotal = 2,
  kClosingRule = 3,
  kGrandHeader = 4,
  kGrandTotal = 5,
};

// The class that mode N takes from its letter: A assembler, C C source,
// anything else text.
FileClass ClassOfLetter(char letter);
// Classifies the lines of the file loaded in slot 1. With `counts` stores
// the four counts there; without, prints "\n" and the two-line count table.
void CountSteps(const CompareData& data, FileClass file_class, StepCounts* counts,
                const Settings& settings, FILE* out);
// Prints one piece of the step table (see TableKind); `name` is the
// 12-character file name of a row, `number` its number in the directory.
void PrintStepTable(TableKind kind, FileClass file_class, const std::string& name,
                    const uint32_t values[4], uint32_t number, const Settings& settings, FILE* out);
// The whole of mode N over `path_name`.
void StepTree(const char* path_name, char class_letter, char subdir_letter, CompareData* data,
              Settings* settings, const Io& io);

}  // namespace zelcmp
