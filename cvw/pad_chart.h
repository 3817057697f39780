// Mode P, second step: PAD charts drawn from the chart store. The compare
// view draws its framed charts with the same renderer through a row sink.
#pragma once
#include <cstdint>
#include <string>

#include "cvw/analysis.h"
#include "cvw/settings.h"

namespace cvw {

inline constexpr int kPadRowsMax = 22;
// Column slots of a row: the page's columns (at most 5) and one for the
// connector of a body cut in the last column.
inline constexpr int kPadSlots = 6;
// A row: the 6-byte margin and 30 bytes for every slot.
inline constexpr int kPadRowBytes = 6 + 30 * kPadSlots;

// Receives every printed line of a chart; the compare view overrides it to
// add its change frames around the rows of changed records.
class PadRowSink {
 public:
  virtual ~PadRowSink() = default;
  // One row group: `count` rows of `rows` over `columns` columns, and for
  // every row and column the chart record drawn there (-1 for none: a
  // continuation stroke or blanks).
  virtual void RowGroup(char (*rows)[kPadRowBytes + 1], int count,
                        const int (*row_records)[kPadSlots], int columns);
};

// Prints the chart of every function in `charts` on stdout, then the
// completion line on stderr. Returns 0.
int PrintPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink = nullptr);

}  // namespace cvw
