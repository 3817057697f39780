// The video services: checks, then the grid, then the back end shows it.
#include "platform/screen.h"

#include <algorithm>
#include <memory>

#include "platform/result_codes.h"
#include "platform/screen_device.h"
#include "platform/system.h"

namespace {

// Not owned: the back end that attached the device deletes it after Detach. It is set and cleared
// together with g_grid, and Present relies on that when it uses the grid after testing the device
// alone.
ScreenDevice* g_device = nullptr;
std::unique_ptr<CellGrid> g_grid;

void BeepOnScreen(uint16_t hertz, uint16_t milliseconds) {
  if (g_device != nullptr) g_device->Beep(hertz, milliseconds);
}

// The grid for a call on `handle`; nullptr (and `*rc` set) when the call
// cannot be served.
CellGrid* GridFor(uint16_t handle, uint16_t* rc) {
  if (handle != kVioHandle || g_grid == nullptr) {
    *rc = kVioBadHandle;
    return nullptr;
  }
  return g_grid.get();
}

// Runs a change on the grid and shows its effect.
template <typename Change>
uint16_t Changed(uint16_t handle, Change change) {
  uint16_t rc = 0;
  CellGrid* grid = GridFor(handle, &rc);
  if (grid == nullptr) return rc;
  // Present runs whatever code the change returned, and that code still reaches the caller.
  rc = change(*grid);
  active_screen::Present();
  return rc;
}

}  // namespace

namespace active_screen {

// The grid is new each time, so no text or cursor position carries over from an earlier screen. An
// open screen would be replaced without a Detach, so callers check ScreenIsOpen first.
void Attach(ScreenDevice* device) {
  g_device = device;
  g_grid = std::make_unique<CellGrid>();
  SetBeepHook(BeepOnScreen);
}

void Detach(ScreenDevice* device) {
  // A device that is not the open one is ignored, so it cannot close a screen that belongs to
  // another.
  if (g_device != device) return;
  g_device = nullptr;
  g_grid.reset();
  SetBeepHook(nullptr);
}

ScreenDevice* Device() { return g_device; }
CellGrid* Grid() { return g_grid.get(); }

void Present() {
  if (g_device == nullptr) return;
  int first = 0;
  int last = 0;
  if (g_grid->TakeChangedRows(&first, &last)) g_device->ShowRows(*g_grid, first, last);
  // The cursor comes after the rows because ShowCursor also brings the picture up to date. It is
  // called even when no row changed, so that a cursor move alone is shown.
  g_device->ShowCursor(*g_grid);
}

}  // namespace active_screen

CursorLook LookOfCursor(const VioCursorInfo& shape) {
  if (shape.attr == kCursorHidden) return CursorLook::kHidden;
  // This must come before the height is worked out: a wrapped shape such as 14 to 3 would give -10
  // lines and pass for the normal cursor.
  if (shape.start > shape.end) return CursorLook::kBlock;
  return 2 * (shape.end - shape.start + 1) >= kCellScanLines ? CursorLook::kBlock
                                                             : CursorLook::kNormal;
}

bool ScreenIsOpen() { return g_device != nullptr; }

uint16_t VioGetMode(VioModeInfo* mode, uint16_t handle) {
  // Only the handle is tested, not the grid, so the mode can be asked for before a screen is open.
  if (handle != kVioHandle) return kVioBadHandle;
  if (mode->length < 2) return kVioBadLength;
  // The whole answer is built here first, then copied field by field. The two address fields keep
  // their default of 0.
  VioModeInfo full;
  full.type = 1;
  full.colors = 4;
  full.columns = kScreenColumns;
  full.rows = kScreenRows;
  full.hres = 720;
  full.vres = 400;
  full.format = 0;
  full.attributes = 1;
  full.buffer_length = 2 * kScreenCells;
  full.full_length = 2 * kScreenCells;
  full.partial_length = 2 * kScreenCells;
  // Only the fields the caller's length covers are filled, as the record's
  // layout packs them: type at byte 2, colours 3, columns 4, rows 6, pixels 8
  // and 10, format 12, attributes 13, then five 4-byte fields from 14.
  uint16_t length = std::min(mode->length, kVioModeFullLength);
  // Each test asks whether the field's last byte is covered: columns fills bytes 4 and 5, so it
  // needs a length above 5. A field covered only in part is left untouched, and a length of 8
  // stops after rows. The caller's length is not changed.
  if (length > 2) mode->type = full.type;
  if (length > 3) mode->colors = full.colors;
  if (length > 5) mode->columns = full.columns;
  if (length > 7) mode->rows = full.rows;
  if (length > 9) mode->hres = full.hres;
  if (length > 11) mode->vres = full.vres;
  if (length > 12) mode->format = full.format;
  if (length > 13) mode->attributes = full.attributes;
  if (length > 17) mode->buffer_address = full.buffer_address;
  if (length > 21) mode->buffer_length = full.buffer_length;
  if (length > 25) mode->full_length = full.full_length;
  if (length > 29) mode->partial_length = full.partial_length;
  if (length > 33) mode->ext_data_address = full.ext_data_address;
  return 0;
}

uint16_t VioSetMode(const VioModeInfo* mode, uint16_t handle) {
  if (handle != kVioHandle) return kVioBadHandle;
  uint16_t length = mode->length;
  // Three bytes is the least that reaches the type at byte 2, which is compared in every case.
  if (length < 3) return kVioBadLength;
  bool same = mode->type == 1;
  if (length > 3) same = same && mode->colors == 4;
  if (length > 5) same = same && mode->columns == kScreenColumns;
  if (length > 7) same = same && mode->rows == kScreenRows;
  // These two are compared as a pair, so a length of 13, which covers the format alone, checks
  // neither.
  if (length > 13) same = same && mode->format == 0 && mode->attributes == 1;
  return same ? 0 : kVioBadMode;
}

uint16_t VioGetCurPos(uint16_t* row, uint16_t* column, uint16_t handle) {
  uint16_t rc = 0;
  CellGrid* grid = GridFor(handle, &rc);
  // On failure the caller's row and column keep their old values.
  if (grid == nullptr) return rc;
  *row = grid->cursor_row();
  *column = grid->cursor_column();
  return 0;
}

uint16_t VioSetCurPos(uint16_t row, uint16_t column, uint16_t handle) {
  // Capturing by reference is enough, since Changed runs the change before it returns.
  return Changed(handle, [&](CellGrid& grid) { return grid.SetCursor(row, column); });
}

uint16_t VioGetCurType(VioCursorInfo* shape, uint16_t handle) {
  uint16_t rc = 0;
  CellGrid* grid = GridFor(handle, &rc);
  if (grid == nullptr) return rc;
  *shape = grid->shape();
  return 0;
}

uint16_t VioSetCurType(const VioCursorInfo* shape, uint16_t handle) {
  return Changed(handle, [&](CellGrid& grid) {
    grid.SetShape(*shape);
    // Changed stores what the change returns, so this one has to end with a success code.
    return uint16_t{0};
  });
}

uint16_t VioReadCellStr(void* cells, uint16_t* length, uint16_t row, uint16_t column,
                        uint16_t handle) {
  // Reads use GridFor directly instead of Changed, as they leave nothing new to show.
  uint16_t rc = 0;
  CellGrid* grid = GridFor(handle, &rc);
  if (grid == nullptr) return rc;
  return grid->ReadCells(cells, length, row, column);
}

uint16_t VioReadCharStr(char* text, uint16_t* length, uint16_t row, uint16_t column,
                        uint16_t handle) {
  uint16_t rc = 0;
  CellGrid* grid = GridFor(handle, &rc);
  if (grid == nullptr) return rc;
  return grid->ReadChars(text, length, row, column);
}

uint16_t VioWrtCellStr(const void* cells, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle) {
  return Changed(handle,
                 [&](CellGrid& grid) { return grid.WriteCells(cells, length, row, column); });
}

uint16_t VioWrtCharStr(const char* text, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle) {
  return Changed(handle,
                 [&](CellGrid& grid) { return grid.WriteChars(text, length, row, column); });
}

uint16_t VioWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t column,
                          const uint8_t* attr, uint16_t handle) {
  return Changed(handle, [&](CellGrid& grid) {
    // The attribute is fetched inside the change, so attr is not read when the handle is refused.
    return grid.WriteCharsAttr(text, length, row, column, *attr);
  });
}

uint16_t VioWrtNAttr(const uint8_t* attr, uint16_t count, uint16_t row, uint16_t column,
                     uint16_t handle) {
  return Changed(handle,
                 [&](CellGrid& grid) { return grid.WriteAttr(*attr, count, row, column); });
}

uint16_t VioScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                     uint16_t lines, const uint8_t* cell, uint16_t handle) {
  return Changed(handle, [&](CellGrid& grid) {
    // Both bytes of the fill cell are read before the scroll starts, so cell must point to two
    // bytes even when lines is 0.
    return grid.ScrollUp(top, left, bottom, right, lines, cell[0], cell[1]);
  });
}
