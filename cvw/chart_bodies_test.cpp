#include "cvw/chart_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace cvw {
namespace {

// Records of the given levels; those at the positions in `hidden` are
// marked hidden.
std::vector<ChartRecord> Records(const std::vector<int>& levels,
                                 const std::vector<size_t>& hidden = {}) {
  std::vector<ChartRecord> recs(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) recs[i].level = static_cast<uint8_t>(levels[i]);
  for (size_t i : hidden) recs[i].marks |= kMarkDrawn | kMarkHidden;
  return recs;
}

struct BodiesCase {
  std::vector<int> levels;
  std::vector<size_t> hidden;
  std::vector<size_t> end;
  std::vector<size_t> shallower;
  std::vector<size_t> shown;
  std::vector<uint32_t> jumps_before;
  std::vector<uint8_t> deepest;
};

TEST(ChartBodies, WhereEachBodyEndsAndWhatItHolds) {
  const BodiesCase kCases[] = {
      // A header, a statement with a body of two, one whose body is two
      // levels down (a jump in and a jump out), and a last one.
      {{0, 1, 2, 2, 1, 3, 1},
       {},
       {7, 4, 3, 4, 6, 6, 7, 7},
       {7, 7, 4, 4, 7, 6, 7, 7},
       {0, 1, 2, 3, 4, 5, 6, 7},
       {0, 0, 0, 0, 0, 0, 1, 2},
       {3, 2, 0, 0, 3, 0, 0}},
      // A hidden record is neither shown nor counted as the deepest or as
      // a jump; the jump out of it still counts for the record after it.
      {{0, 1, 2, 3, 1},
       {3},
       {5, 4, 4, 4, 5, 5},
       {5, 5, 4, 4, 5, 5},
       {0, 1, 2, 4, 4, 5},
       {0, 0, 0, 0, 0, 1},
       {2, 2, 0, 0, 0}},
      // A body whose first records are hidden shows its first one after them.
      {{0, 1, 2, 2, 2},
       {2, 3},
       {5, 5, 3, 4, 5, 5},
       {5, 5, 5, 5, 5, 5},
       {0, 1, 4, 4, 4, 5},
       {0, 0, 0, 0, 0, 0},
       {2, 2, 0, 0, 0}},
      // Two functions: a body ends at the next header.
      {{0, 1, 0, 1},
       {},
       {2, 2, 4, 4, 4},
       {4, 2, 4, 4, 4},
       {0, 1, 2, 3, 4},
       {0, 0, 0, 0, 0},
       {1, 0, 1, 0}},
      {{}, {}, {0}, {0}, {0}, {0}, {}},
  };
  for (const BodiesCase& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.levels));
    const ChartBodies bodies(Records(c.levels, c.hidden));
    EXPECT_EQ(bodies.end, c.end);
    EXPECT_EQ(bodies.shallower, c.shallower);
    EXPECT_EQ(bodies.shown, c.shown);
    EXPECT_EQ(bodies.jumps_before, c.jumps_before);
    EXPECT_EQ(bodies.deepest, c.deepest);
  }
}

TEST(ChartBodies, ADeepNestOfSwitchesAgreesWithWalkingEveryBody) {
  // The shape that made the drawing slow: every switch one level deeper
  // with its cases, up to the last level, where all the rest stays; some
  // records hidden.
  std::vector<int> levels = {0};
  for (int level = 1; level <= kChartLevelMax; ++level) {
    for (int k = 0; k < 4; ++k) levels.push_back(level);
  }
  for (int k = 0; k < 300; ++k) levels.push_back(kChartLevelMax);
  for (int level = kChartLevelMax - 1; level >= 1; level -= 7) levels.push_back(level);
  std::vector<size_t> hidden;
  for (size_t i = 3; i < levels.size(); i += 5) hidden.push_back(i);
  const std::vector<ChartRecord> recs = Records(levels, hidden);
  const ChartBodies bodies(recs);

  const size_t n = recs.size();
  const auto is_hidden = [&](size_t k) { return (recs[k].marks & kMarkHidden) != 0; };
  for (size_t i = 0; i < n; ++i) {
    size_t end = i + 1;
    uint8_t deepest = 0;
    uint32_t jumps = 0;
    for (; end < n && recs[end].level > recs[i].level; ++end) {
      if (is_hidden(end)) continue;
      deepest = std::max(deepest, recs[end].level);
      if (std::abs(recs[end].level - recs[end - 1].level) > 1) ++jumps;
    }
    size_t shallower = i + 1;
    while (shallower < n && recs[shallower].level >= recs[i].level) ++shallower;
    size_t shown = i;
    while (shown < n && is_hidden(shown)) ++shown;
    ASSERT_EQ(bodies.end[i], end) << i;
    ASSERT_EQ(bodies.deepest[i], deepest) << i;
    ASSERT_EQ(bodies.jumps_before[end] - bodies.jumps_before[i + 1], jumps) << i;
    ASSERT_EQ(bodies.shallower[i], shallower) << i;
    ASSERT_EQ(bodies.shown[i], shown) << i;
  }
}

}  // namespace
}  // namespace cvw
