// Mode C: the compare program's list of two versions of a source, read back
// and printed half by half, with the functions that hold each change named
// and charted, the changed statements framed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cvw/analysis.h"
#include "cvw/settings.h"

namespace cvw {

// The work file the compare program writes its list into, in the current
// directory.
inline constexpr char kCompareWorkFile[] = "ZELCVW.WOK";

// The texts of the view, chosen by OPT_JAPANESE.
struct CompareTexts {
  const char* old_heading;
  const char* new_heading;
  const char* file_label;
  const char* module_label;
  const char* label_end;      // ends a label field
  const char* top_marker;     // begins a box's top line in the list
  const char* bottom_marker;  // begins a box's bottom line
  const char* gap_marker;
  const char* frame_rule;   // 32 bytes, above and below a framed column
  const char* frame_side;   // 2 bytes, beside a framed column
  const char* header_rule;  // 62 bytes, above and below a changed header box
};
const CompareTexts& CompareTextsFor(const Settings& settings);

// One entry of the change table: a module entry for each module-label line
// of the list, a range entry for each changed range (a box) or gap. A module
// entry directly followed by a box or a gap holds that range itself.
struct ChangeEntry {
  static constexpr uint64_t kRangeEntry = ~uint64_t{0};
  uint64_t position = kRangeEntry;  // of the module-label line in the work file
  int header = -1;                  // the function that holds the range, or -1
  int first_record = -1;            // the range's first and last changed record
  int last_record = -1;
  uint32_t first_line = 0;  // lines seen in the module block
  uint32_t last_line = 0;
  uint32_t range_first = 0;  // the changed lines; for a gap, the line before it
  uint32_t range_last = 0;
  char marker = 0;  // 'A', 'D' or 'C' from the list; 0 when the entry holds no range
  bool gap = false;

  bool IsModule() const { return position != kRangeEntry; }
  bool HasRange() const { return marker != 0; }
};
using ChangeTable = std::vector<ChangeEntry>;

// The half of the list being shown: its heading texts as the list gave them.
struct CompareHalf {
  int number = 1;         // 1 for the old file, 2 for the new one
  std::string file_name;  // from the list's heading
};

// The compare program for the machine mode and its command tail: "-G " or
// "-GJ ", "-T%02d " when the tab width is not 8, and the two names.
void BuildCompareCommand(const Settings& settings, std::string* program, std::string* tail);

// Runs the compare program with its output in the work file, reads the list
// back and prints each half; deletes the work file (but where it could not
// be reopened). Returns 0, the failing call's code, or -1 for an invalid list.
int CompareView(Settings* settings);

// The second step alone, on a work file already written: reads the list,
// prints both halves and deletes the work file.
int ShowCompareList(Settings* settings);

// Marks the chart records that hold changed lines (a record belongs to the
// first range it overlaps) and fills in each range's records and function.
void MatchChanges(ChartStore* charts, ChangeTable* table);

// The function names of the module entry at `module` in `table`: the
// functions of its ranges, each once, joined by ","; "-" when none.
std::string ModuleFunctionNames(const ChartStore& charts, const ChangeTable& table, size_t module);

// Leaves drawable the changed records, their enclosing statements up to the
// function header, an else's if chain back to its if, the case label of a
// statement in a switch and a do with its closing while; every other record
// is marked drawn and hidden. Connector numbers are cleared.
void ChooseShownRecords(ChartStore* charts);

// Prints the charts of the functions with drawable records: the heading, each
// function's module line and its partial chart with the changed statements
// framed, then the end of the half.
void PrintChangedCharts(ChartStore* charts, const ChangeTable& table, const CompareHalf& half,
                        const Settings& settings);

}  // namespace cvw
