// Which rows a change marks for the terminal to draw again: a row left out
// would stay stale on the terminal.
#include "platform/cell_grid.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case gets a fresh grid and takes its initial mark first, so the range read afterwards comes
// from that case's change alone. For example, 200 attributes from row 2, column 0 cover cells 160
// to 359 and so end in row 4.
TEST(CellGrid, ChangesMarkTheRowsTheyTouch) {
  // Two cells in four bytes; written at row 24, column 78 they fill the grid exactly to its last
  // cell.
  const uint8_t cells[4] = {'a', 0x07, 'b', 0x07};
  const struct {
    const char* name;
    std::function<void(CellGrid&)> change;
    bool any;
    int first;
    int last;
  } kCases[] = {
      {"chars on one row", [](CellGrid& g) { g.WriteChars("abc", 3, 4, 10); }, true, 4, 4},
      {"chars into the next row", [](CellGrid& g) { g.WriteChars("abc", 3, 4, 79); }, true, 4, 5},
      {"column past the row end", [](CellGrid& g) { g.WriteChars("a", 1, 4, 85); }, true, 5, 5},
      {"attributes", [](CellGrid& g) { g.WriteAttr(0x1F, 200, 2, 0); }, true, 2, 4},
      {"cells", [&](CellGrid& g) { g.WriteCells(cells, 4, 24, 78); }, true, 24, 24},
      {"scroll", [](CellGrid& g) { g.ScrollUp(3, 0, 7, 10, 1, ' ', 7); }, true, 3, 7},
      {"scroll cut to the screen",
       [](CellGrid& g) { g.ScrollUp(20, 0, 0xFFFF, 0xFFFF, 0xFFFF, ' ', 7); }, true, 20, 24},
      {"nothing written", [](CellGrid& g) { g.WriteChars("", 0, 3, 0); }, false, 0, 0},
      {"off the screen", [](CellGrid& g) { g.WriteChars("a", 1, 25, 0); }, false, 0, 0},
      {"scroll of no lines", [](CellGrid& g) { g.ScrollUp(0, 0, 24, 79, 0, ' ', 7); }, false, 0, 0},
      {"cursor only", [](CellGrid& g) { g.SetCursor(3, 3); }, false, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CellGrid grid;
    int first = -1;
    int last = -1;
    ASSERT_TRUE(grid.TakeChangedRows(&first, &last));  // a new grid is all new
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 24);
    c.change(grid);
    ASSERT_EQ(grid.TakeChangedRows(&first, &last), c.any);
    // The row numbers of a case without a change are placeholders and are not compared.
    if (c.any) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
    // Taking the range must also empty it.
    EXPECT_FALSE(grid.TakeChangedRows(&first, &last));
  }
}

// The second write lies above the first, so the range has to grow upwards as well; rows 3 to 8 are
// included though nothing wrote to them.
TEST(CellGrid, ChangesAddUpUntilTaken) {
  CellGrid grid;
  int first = 0;
  int last = 0;
  // Without this the new grid's mark, rows 0 to 24, would hide both writes.
  grid.TakeChangedRows(&first, &last);
  grid.WriteChars("x", 1, 9, 0);
  grid.WriteChars("y", 1, 2, 0);
  ASSERT_TRUE(grid.TakeChangedRows(&first, &last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 9);
}

}  // namespace
