// Mode P: where the body of every chart record ends and what it holds,
// worked out once from the records' levels and hidden marks, which stay as
// they are while the charts are drawn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cvw/analysis.h"

namespace cvw {

// A record's body is the run of records after it on deeper levels.
struct ChartBodies {
  // Built from `records`; every vector but `deepest` has one entry more,
  // for the position after the last record.
  explicit ChartBodies(const std::vector<ChartRecord>& records);

  // The record after the body of record `i`: the first later one on the
  // same or a shallower level (the record count when none).
  std::vector<size_t> end;
  // The first later record on a shallower level (the record count when
  // none).
  std::vector<size_t> shallower;
  // The first record from `i` on that is not hidden (kMarkHidden).
  std::vector<size_t> shown;
  // The records before `i` not hidden that stand more than one level from
  // the record before them.
  std::vector<uint32_t> jumps_before;
  // The deepest level of a record in the body of `i` that is not hidden (0
  // for none).
  std::vector<uint8_t> deepest;
};

}  // namespace cvw
