/*
 * Runs the patch editor from command line to exit: it records the screen state, sets up a text
 * mode the editor can use, opens a file, runs the main loop and undoes the setup. Machine mode 1
 * saves the window's cells and restores them at the end; otherwise the screen is cleared and the
 * starting drive and directory are put back. Both paths meet again for the mode, the cursor and
 * ScreenClose.
 */
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "flp/patch.h"
#include "platform/dos.h"
#include "screen/cells.h"

namespace {

// The text mode the editor needs: colour, 80 x 25, one attribute byte.
bool IsEditorMode(const VioModeInfo& mode) {
  return mode.type == 1 && mode.columns == kScreenColumns && mode.rows == kScreenRows &&
         mode.attributes == 1;
}

void ClearScreen() {
  const uint8_t blank[2] = {' ', 0x07};
  // 0xFFFF for the lower corner and the line count blanks the whole screen.
  VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, blank);
}

}  // namespace

int RunZelFlp(const std::vector<std::string>& args, std::FILE* err) {
  if (!args.empty() && !args[0].empty() && args[0][0] == '-') {
    std::fprintf(err, "ZELFLP001 : ZELFLP Ver1.2 PARAMETER ERROR !!\n");
    std::fprintf(err, "ex) ZELFLP {file name}\n");
    return -1;
  }
  PatchState state;
  state.machine_mode = DosGetMachineMode();
  // The terminal says itself why it cannot be used.
  if (ScreenOpen() != 0) return -1;

  VioModeInfo old_mode;
  // The length has to be set before the call, since it tells VioGetMode how much of the structure
  // to fill.
  old_mode.length = kVioModeFullLength;
  VioGetMode(&old_mode);
  uint16_t cursor_row = 0;
  uint16_t cursor_column = 0;
  VioGetCurPos(&cursor_row, &cursor_column);

  const bool protected_mode = state.machine_mode == 1;
  std::vector<uint8_t> saved;
  uint16_t start_drive = 0;
  std::string start_dir;
  if (protected_mode) {
    // Room for every cell of the screen with its attribute bytes.
    const size_t bytes = static_cast<size_t>(old_mode.attributes) * kScreenCells + kScreenCells;
    try {
      saved.resize(bytes);
    } catch (const std::bad_alloc&) {
      ScreenClose();
      std::fprintf(err, "ZELFLP002 : MEMORY ALLOCATE ERROR !! rc=%d\n", 8);
      return 8;
    }
    const uint16_t rc = PatchSaveWindow(&saved);
    if (rc != 0) {
      ScreenClose();
      std::fprintf(err, "ZELFLP003 : VioReadCellStr ERROR !! rc=%d\n", rc);
      return -1;
    }
  } else {
    ClearScreen();
    uint32_t map = 0;
    DosQCurDisk(&start_drive, &map);
    std::string dir;
    DosQCurDir(0, &dir);
    // DosQCurDir leaves out the leading backslash; in the root directory the result is just "\".
    start_dir = "\\" + dir;
  }

  bool mode_changed = false;
  if (!IsEditorMode(old_mode)) {
    VioModeInfo mode = old_mode;
    mode.type = 1;
    mode.colors = 4;
    mode.columns = kScreenColumns;
    mode.rows = kScreenRows;
    mode.attributes = 1;
    mode.format = 0;
    mode_changed = VioSetMode(&mode) == 0;
  }

  VioGetCurType(&state.normal_cursor);
  state.insert_cursor = state.normal_cursor;
  // Starts the insert cursor halfway down: an end line of 12 gives a start of 6.
  state.insert_cursor.start = static_cast<uint16_t>(state.normal_cursor.end / 2);
  ScrSetHost(ScreenCopy::kPatchEditor, state.machine_mode, 0);
  ScrProbeAttrSupport();

  PatchDrawWindow(state);
  if (PatchSelectFile(state, args.empty() ? nullptr : args[0].c_str()) != 0) {
    PatchMainLoop(state);
  }

  if (state.file_open) DosClose(state.PatchFileHandle);
  uint16_t restore_rc = 0;
  if (protected_mode) {
    restore_rc = PatchRestoreWindow(saved);
  } else {
    ClearScreen();
    DosSelectDisk(start_drive);
    DosChDir(start_dir);
    cursor_row = 0;
    cursor_column = 0;
  }
  if (mode_changed) VioSetMode(&old_mode);
  // The mode goes back first, because a saved row such as 40 does not exist on a 25-row screen.
  VioSetCurPos(cursor_row, cursor_column);
  VioSetCurType(&state.normal_cursor);
  ScreenClose();
  // Printed after ScreenClose, like the errors above; the return value is still 0.
  if (restore_rc != 0) std::fprintf(err, "ZELFLP004 : VioWrtCellStr ERROR !! rc=%d\n", restore_rc);
  return 0;
}
