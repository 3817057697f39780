// Mode P, second step: PAD charts drawn from the chart store. The compare
// view draws its framed charts with the same renderer through a row sink.
#pragma once
#include <cstddef>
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

// The page the chart lines go on: lines are counted and pages broken as the
// charts do it, so that what a row sink adds is counted with them.
class PadPage {
 public:
  // One line with "%s\n"; a full page ends with a form feed with OPT_PAGED.
  virtual void PrintLine(const char* text) = 0;
  virtual void PrintBlank(int n) = 0;
  // With OPT_PAGED, when `n` more lines do not fit on the page, the open
  // columns' strokes run on to its foot and a form feed follows.
  virtual void EnsureRoom(int n) = 0;
  // With OPT_PAGED, a form feed when the page holds a line.
  virtual void NewPage() = 0;

 protected:
  ~PadPage() = default;
};

// Receives every printed line of a chart; the compare view overrides it to
// add its change frames around the rows of changed records and its own
// headings.
class PadRowSink {
 public:
  virtual ~PadRowSink() = default;
  // Before the first chart (after the printer set-up).
  virtual void Begin() {}
  // The lines before the chart of the function whose header is record
  // `header`; false leaves the charts' own heading to be printed.
  virtual bool ChartHeading(size_t /*header*/) { return false; }
  // Just before and just after the header box of record `header`.
  virtual void BeforeHeader(size_t /*header*/) {}
  virtual void AfterHeader(size_t /*header*/) {}
  // One row group: `count` rows of `rows` over `columns` columns, and for
  // every row and column the chart record drawn there (-1 for none: a
  // continuation stroke or blanks).
  virtual void RowGroup(char (*rows)[kPadRowBytes + 1], int count,
                        const int (*row_records)[kPadSlots], int columns);

 protected:
  // The page of the charts being drawn.
  PadPage& page() const { return *page_; }

 private:
  friend int DrawPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink);
  PadPage* page_ = nullptr;
};

// Prints the chart of every function in `charts` on stdout, then the
// completion line on stderr. Returns 0.
int PrintPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink = nullptr);

// Prints the charts as PrintPadCharts does, without the completion line.
// Records marked drawn are passed over: those also marked hidden
// (kMarkHidden) divide the parts drawn before and after them by two lines of
// "-" across the page's columns. Returns 0.
int DrawPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink = nullptr);

}  // namespace cvw
