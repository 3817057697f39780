#include "cvw/chart_bodies.h"

#include <algorithm>
#include <cstdlib>

namespace cvw {

ChartBodies::ChartBodies(const std::vector<ChartRecord>& records) {
  const size_t n = records.size();
  end.assign(n + 1, n);
  shallower.assign(n + 1, n);
  shown.assign(n + 1, n);
  jumps_before.assign(n + 1, 0);
  deepest.assign(n, 0);
  const auto hidden = [&](size_t i) { return (records[i].marks & kMarkHidden) != 0; };
  // From the last record back. The records directly in the body of record
  // i (its children) are reached from i + 1 by passing over each one's own
  // body, and every record is the child of one record at most, so the
  // walks together take one step a record.
  for (size_t i = n; i-- > 0;) {
    const uint8_t level = records[i].level;
    uint8_t deep = 0;
    size_t c = i + 1;
    for (; c < n && records[c].level > level; c = end[c]) {
      if (!hidden(c)) deep = std::max(deep, records[c].level);
      deep = std::max(deep, deepest[c]);
    }
    end[i] = c;
    deepest[i] = deep;
    // Past the body stands a record on the same level (whose own shallower
    // record is this one's too) or on a shallower one.
    shallower[i] = c < n && records[c].level == level ? shallower[c] : c;
    shown[i] = hidden(i) ? shown[i + 1] : i;
  }
  for (size_t i = 1; i < n; ++i) {
    const bool jump = !hidden(i) && std::abs(records[i].level - records[i - 1].level) > 1;
    jumps_before[i + 1] = jumps_before[i] + (jump ? 1 : 0);
  }
}

}  // namespace cvw
