/*
 * Keeps the screen as one run of byte pairs, character then attribute, row after row, so a write
 * that passes a row's end goes on in the next row and is cut at the last cell. Reads and writes
 * first turn their position into a cell index with Start. Changes widen a single range of rows,
 * which TakeChangedRows hands over and empties.
 */
#include "platform/cell_grid.h"

#include <algorithm>
#include <cstring>

CellGrid::CellGrid() {
  for (int i = 0; i < kScreenCells; ++i) {
    bytes_[2 * i] = ' ';
    bytes_[2 * i + 1] = 0x07;
  }
  MarkAllChanged();
}

// A column past the row's end is carried into later rows: row 4, column 85 is cell 405, which is
// row 5, column 5. Only a cell past the grid is refused, such as row 24, column 80 (cell 2000). On
// failure `index` is left alone.
uint16_t CellGrid::Start(uint16_t row, uint16_t column, int* index) {
  if (row >= kScreenRows) return kVioBadRow;
  int cell = row * kScreenColumns + column;
  if (cell >= kScreenCells) return kVioBadColumn;
  *index = cell;
  return 0;
}

// Keeps one span, so untouched rows between two changes count as changed too. Three cells from
// cell 399 end at cell 401 and mark rows 4 and 5.
void CellGrid::MarkChanged(int first_cell, int cell_count) {
  if (cell_count <= 0) return;
  first_changed_ = std::min(first_changed_, first_cell / kScreenColumns);
  last_changed_ = std::max(last_changed_, (first_cell + cell_count - 1) / kScreenColumns);
}

void CellGrid::MarkAllChanged() {
  first_changed_ = 0;
  last_changed_ = kScreenRows - 1;
}

bool CellGrid::TakeChangedRows(int* first, int* last) {
  if (last_changed_ < first_changed_) return false;
  *first = first_changed_;
  *last = last_changed_;
  // The empty range is first 25, last -1, so the next change sets both ends through min and max.
  first_changed_ = kScreenRows;
  last_changed_ = -1;
  return true;
}

uint16_t CellGrid::ReadCells(void* cells, uint16_t* length, uint16_t row,
                             uint16_t column) const {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) {
    *length = 0;
    return rc;
  }
  // Here `length` counts bytes, two a cell, while ReadChars counts characters.
  size_t count = std::min<size_t>(*length, bytes_.size() - 2 * cell);
  std::memcpy(cells, &bytes_[2 * cell], count);
  *length = static_cast<uint16_t>(count);
  return 0;
}

uint16_t CellGrid::ReadChars(char* text, uint16_t* length, uint16_t row,
                             uint16_t column) const {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) {
    *length = 0;
    return rc;
  }
  int count = std::min<int>(*length, kScreenCells - cell);
  for (int i = 0; i < count; ++i) text[i] = static_cast<char>(bytes_[2 * (cell + i)]);
  *length = static_cast<uint16_t>(count);
  return 0;
}

uint16_t CellGrid::WriteCells(const void* cells, uint16_t length, uint16_t row,
                              uint16_t column) {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) return rc;
  size_t count = std::min<size_t>(length, bytes_.size() - 2 * cell);
  std::memcpy(&bytes_[2 * cell], cells, count);
  // An odd byte count ends on a character without its attribute; rounding up still marks that
  // cell's row.
  MarkChanged(cell, static_cast<int>((count + 1) / 2));
  return 0;
}

uint16_t CellGrid::WriteChars(const char* text, uint16_t length, uint16_t row,
                              uint16_t column) {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) return rc;
  int count = std::min<int>(length, kScreenCells - cell);
  for (int i = 0; i < count; ++i) bytes_[2 * (cell + i)] = static_cast<uint8_t>(text[i]);
  MarkChanged(cell, count);
  return 0;
}

uint16_t CellGrid::WriteCharsAttr(const char* text, uint16_t length, uint16_t row,
                                  uint16_t column, uint8_t attr) {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) return rc;
  int count = std::min<int>(length, kScreenCells - cell);
  for (int i = 0; i < count; ++i) {
    bytes_[2 * (cell + i)] = static_cast<uint8_t>(text[i]);
    bytes_[2 * (cell + i) + 1] = attr;
  }
  MarkChanged(cell, count);
  return 0;
}

uint16_t CellGrid::WriteAttr(uint8_t attr, uint16_t count, uint16_t row, uint16_t column) {
  int cell = 0;
  if (uint16_t rc = Start(row, column, &cell)) return rc;
  int n = std::min<int>(count, kScreenCells - cell);
  for (int i = 0; i < n; ++i) bytes_[2 * (cell + i) + 1] = attr;
  MarkChanged(cell, n);
  return 0;
}

uint16_t CellGrid::ScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                            uint16_t lines, uint8_t ch, uint8_t attr) {
  if (top >= kScreenRows) return kVioBadRow;
  if (left >= kScreenColumns) return kVioBadColumn;
  int last_row = std::min<int>(bottom, kScreenRows - 1);
  int last_column = std::min<int>(right, kScreenColumns - 1);
  // Leaves before MarkChanged, so a scroll that moves nothing causes no redraw.
  if (last_row < top || last_column < left || lines == 0) return 0;
  int height = last_row - top + 1;
  // Scrolling by the full height or more blanks the whole window.
  int shift = std::min<int>(lines, height);
  size_t width_bytes = 2 * static_cast<size_t>(last_column - left + 1);
  // Going from the top down, each row is copied up before its own cells are overwritten.
  for (int row = top; row <= last_row; ++row) {
    uint8_t* to = &bytes_[2 * (row * kScreenColumns + left)];
    if (row + shift <= last_row) {
      std::memcpy(to, &bytes_[2 * ((row + shift) * kScreenColumns + left)], width_bytes);
    } else {
      for (size_t i = 0; i < width_bytes; i += 2) {
        to[i] = ch;
        to[i + 1] = attr;
      }
    }
  }
  // Whole rows are marked even for a narrow window, since changes are tracked by row only.
  MarkChanged(top * kScreenColumns, height * kScreenColumns);
  return 0;
}

// Unlike Start, this does not carry a column into the next row. No row is marked, as no cell
// changes.
uint16_t CellGrid::SetCursor(uint16_t row, uint16_t column) {
  if (row >= kScreenRows) return kVioBadRow;
  if (column >= kScreenColumns) return kVioBadColumn;
  cursor_row_ = row;
  cursor_column_ = column;
  return 0;
}

ScreenCell CellGrid::At(int row, int column) const {
  if (row < 0 || row >= kScreenRows || column < 0 || column >= kScreenColumns) return {};
  int cell = row * kScreenColumns + column;
  return ScreenCell{bytes_[2 * cell], bytes_[2 * cell + 1]};
}
