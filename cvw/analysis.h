// Mode P, first step: the chart store, one record per PAD box (each function
// header and each statement of its body), built from the scanned lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cvw/settings.h"
#include "cvw/source_store.h"

namespace cvw {

// Kind flags beyond the keyword flags.
inline constexpr uint16_t kKindCall = 0x0008;  // a call, or the header of a function
inline constexpr uint16_t kKindOperator = 0x0010;
// Expression flags.
inline constexpr uint8_t kExprAssign = 0x80;  // "+", "-" or "="
inline constexpr uint8_t kExprLabel = 0x40;   // ":" closing a label or case
inline constexpr uint8_t kExprDo = 0x20;
inline constexpr uint8_t kExprQuestion = 0x04;  // a "?" waits for its ":"

// A record's header and text together may not pass one segment's room.
inline constexpr size_t kChartHeaderSize = 20;
inline constexpr size_t kChartRecordMax = 4087;
// Chart levels followed; deeper nesting stays on the last one.
inline constexpr int kChartLevelMax = 250;

struct ChartRecord {
  uint32_t first_line = 0;
  uint32_t last_line = 0;
  uint16_t kind = 0;
  uint8_t level = 0;
  uint8_t expr = 0;
  std::string text;
  // Drawing marks and working fields of the chart renderer.
  uint16_t connector_no = 0;
  uint16_t branch_pos = 0;
  uint8_t marks = 0;
};

// Drawing marks.
inline constexpr uint8_t kMarkDrawn = 0x01;  // drawn, or not to be drawn
inline constexpr uint8_t kMarkChanged = 0x02;
// Not to be drawn in a partial chart (set with kMarkDrawn).
inline constexpr uint8_t kMarkHidden = 0x04;
inline constexpr uint8_t kMarkCaseDeferred = 0x08;
inline constexpr uint8_t kMarkDoWhile = 0x10;

struct ChartStore {
  std::vector<ChartRecord> records;
  void Release() { std::vector<ChartRecord>().swap(records); }
};

// Builds `charts` from `lines`. Returns 0, or -1 after ZELCVW301 when a
// statement is too long for one record (the records made so far stay).
int AnalyseByCRole(const LineStore& lines, const Settings& settings, ChartStore* charts);

// Position of `word` among all 31 keywords (31 when none) and its flag.
int KeywordIndex(std::string_view word, uint16_t* flag);

}  // namespace cvw
