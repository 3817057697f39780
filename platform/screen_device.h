// What a screen back end supplies behind the video and keyboard services; for
// the platform layer's own files, not for programs.
#pragma once

#include <cstdint>

#include "platform/cell_grid.h"
#include "platform/keyboard.h"

class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;
  // Shows rows `first` to `last` of the grid.
  virtual void ShowRows(const CellGrid& grid, int first, int last) = 0;
  // Shows the cursor of the grid (position and shape) and brings the picture
  // up to date.
  virtual void ShowCursor(const CellGrid& grid) = 0;
  // Waits for a key; kKbdEndOfInput when there is none to be had.
  virtual uint16_t ReadKey(KeyInfo* key) = 0;
  virtual void FlushKeys() = 0;
  virtual void Beep(uint16_t hertz, uint16_t milliseconds) = 0;
};

namespace active_screen {

// Makes `device` the open screen on a fresh grid and routes DosBeep to it.
void Attach(ScreenDevice* device);
// Closes the open screen (if it is `device`) and gives DosBeep back.
void Detach(ScreenDevice* device);
// The open screen's device and grid; nullptr when none is open.
ScreenDevice* Device();
CellGrid* Grid();
// Shows what changed since the last call, and the cursor.
void Present();

}  // namespace active_screen
