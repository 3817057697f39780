// The 80 x 25 grid of (character, attribute) cells with its cursor: every
// video service's effect on the screen, kept apart from any terminal so that
// the terminal and the test screen behave alike.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

class CellGrid {
 public:
  // Blanks in attribute 0x07, the cursor at (0, 0) in the normal shape.
  CellGrid();

  // The video services on the grid, with their arguments and results (see
  // screen.h).
  uint16_t ReadCells(void* cells, uint16_t* length, uint16_t row, uint16_t column) const;
  uint16_t ReadChars(char* text, uint16_t* length, uint16_t row, uint16_t column) const;
  uint16_t WriteCells(const void* cells, uint16_t length, uint16_t row, uint16_t column);
  uint16_t WriteChars(const char* text, uint16_t length, uint16_t row, uint16_t column);
  uint16_t WriteCharsAttr(const char* text, uint16_t length, uint16_t row, uint16_t column,
                          uint8_t attr);
  uint16_t WriteAttr(uint8_t attr, uint16_t count, uint16_t row, uint16_t column);
  uint16_t ScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                    uint16_t lines, uint8_t ch, uint8_t attr);
  uint16_t SetCursor(uint16_t row, uint16_t column);
  void SetShape(const VioCursorInfo& shape) { shape_ = shape; }

  // A cell off the grid reads as a blank in attribute 0x07.
  ScreenCell At(int row, int column) const;
  uint16_t cursor_row() const { return cursor_row_; }
  uint16_t cursor_column() const { return cursor_column_; }
  const VioCursorInfo& shape() const { return shape_; }

  // The rows changed since the last call, first to last; false when none.
  bool TakeChangedRows(int* first, int* last);
  // Marks every row changed (after the terminal lost its picture).
  void MarkAllChanged();

 private:
  // The cell index of (row, column) for a read or write; a result code
  // (358, 359) when it lies off the screen.
  static uint16_t Start(uint16_t row, uint16_t column, int* index);
  void MarkChanged(int first_cell, int cell_count);

  std::array<uint8_t, 2 * kScreenCells> bytes_;
  uint16_t cursor_row_ = 0;
  uint16_t cursor_column_ = 0;
  VioCursorInfo shape_ = kCursorNormal;
  int first_changed_ = kScreenRows;
  int last_changed_ = -1;
};
