// The pop-up drive, directory and file browser: a DIRECTORY LIST and a FILE
// LIST side by side over one shared list of entries, a PATH line and a key
// menu. The panel shell fills an input field with it (BrowseForFile); the
// patch editor chooses its file with the same dialogue (BrowseDialogue).
// The two programs' browsers differ in placement, colours, capacity, cancel
// keys and the edges of a dialogue; a Browser carries its program's copy.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/cells.h"

// What the host program lends the panel shell's browser: its shadow routine
// (type 1 for the browser's boxes) and its wait for Enter.
struct BrowseHost {
  void (*drawShadow)(int column, int row, int width, int height, int type);
  void (*waitForEnter)();
};

// Runs the browse dialogue of the panel shell. When a file is chosen and its
// full path (current path, "\", name) fits, writes it NUL-terminated into
// `field`, which has room for `maxLength` characters and a NUL; a path that
// does not fit is refused with a message and leaves the shortened text in
// the field. The current drive and directory and the screen under the
// browser are put back; the directory of a successful choice is where the
// next call starts. Always returns 0.
int BrowseForFile(char* field, int maxLength, const BrowseHost& host);

// Results of BrowseList.
inline constexpr uint8_t BROWSE_SELECTED = 0xFF;
inline constexpr uint8_t BROWSE_CANCEL = 0;
// Backspace or Tab: the focus goes to the other list.
inline constexpr uint8_t BROWSE_SWITCH_SHELL = 0x08;
inline constexpr uint8_t BROWSE_SWITCH_PATCH = 0x12;

// List capacities of the two programs.
inline constexpr uint16_t kBrowseShellCapacity = 256;
inline constexpr uint16_t kBrowsePatchCapacity = 127;
// Entry rows of a list box.
inline constexpr int kBrowsePageRows = 10;

enum class BrowseKind { kDirectories, kFiles };
enum class BrowseShow { kInteractive, kDisplayOnly };
enum class BrowseFrame { kNone, kDraw };

// Where one program's browser stands and how it looks.
struct BrowseLook {
  int row;          // top row of both list boxes
  int dir_column;   // left column of the DIRECTORY LIST
  int file_column;  // left column of the FILE LIST
  int line_column;  // left column of the PATH line and the key menu
  uint8_t title_attr;
  uint8_t line_attr;  // position line, PATH line, key menu
  uint16_t capacity;
  uint8_t switch_status;
};
const BrowseLook& LookOf(ScreenCopy copy);

// The state of one browser: the shared list, its count and first-directory
// index, the current path string and the logical drive map.
struct Browser {
  explicit Browser(ScreenCopy copy, const BrowseHost* host = nullptr);

  ScreenCopy copy;
  const BrowseLook& look;
  const BrowseHost* host;  // the panel shell's operations; unused by the patch editor
  // Drive entries (" C:"), directory names or file names, as the file
  // system returns them.
  std::array<std::string, kBrowseShellCapacity> entries;
  uint16_t count = 0;
  // Drive entries at the head of the directory list.
  uint16_t drives = 0;
  uint16_t first_dir = 0;
  // "C:\" and the current directory, "C:\" alone for the root.
  std::string path;
  uint32_t drive_map = 0;
};

// Rebuilds the current path string and the drive map; returns its length.
uint16_t QueryCurPath(Browser& browser);
// Fills the list with a drive entry per logical drive and the current
// directory's subdirectories (".." kept, "." left out), up to the capacity;
// `*first_dir` becomes the index of the first subdirectory (0 when there is
// none). Returns the count.
uint16_t BuildDirList(Browser& browser, uint16_t* first_dir);
// Fills the list with the current directory's files (hidden, system and
// read-only ones too, no name that begins with "."), up to the capacity.
// Returns the count.
uint16_t BuildFileList(Browser& browser);
// Draws one list box over the first `count` entries with the page that shows
// `*selection` and, when interactive, lets the user move in it. Returns
// BROWSE_SELECTED with the chosen index in `*selection`, the copy's switch
// status, or BROWSE_CANCEL (cancel keys, the end of the keys, and every
// display-only call).
uint8_t BrowseList(Browser& browser, BrowseKind kind, BrowseShow show, BrowseFrame frame,
                   uint16_t count, uint16_t* selection);

// How a dialogue ended.
enum class BrowseEnd { kChosen, kCancelled, kPathTooLong };
// Runs the browse dialogue in the current directory, changing drive and
// directory as the user walks. kChosen leaves the file's name in `*chosen`
// and its directory in `browser.path`. `max_length` (the panel shell's
// field) ends the dialogue with the path-too-long message when a directory
// is entered whose path string is at least that long; 0 sets no limit. The
// patch editor's copy beeps and hides the cursor around it.
BrowseEnd BrowseDialogue(Browser& browser, int max_length, std::string* chosen);

// Forgets the panel shell's remembered location (for tests).
void BrowseForgetLocation();
