// Text screen services: one 80 x 25 screen of (character, attribute) cells,
// video handle 0. The attribute's high nibble is the background, its low
// nibble the foreground; bit 3 of each is "bright".
//
// Two back ends share these calls: the terminal (ncurses), which a program
// opens with ScreenOpen, and a screen in memory with scripted keys, which a
// test installs with a MemoryScreen object. Both keep the cells in the same
// grid, so every call behaves alike on both; only the terminal shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenCells = kScreenRows * kScreenColumns;
inline constexpr uint16_t kVioHandle = 0;

// Result codes of the video services, in the old numbering.
inline constexpr uint16_t kVioBadMode = 355;
inline constexpr uint16_t kVioBadRow = 358;
inline constexpr uint16_t kVioBadColumn = 359;
// A video handle other than 0, or no screen open.
inline constexpr uint16_t kVioBadHandle = 436;
inline constexpr uint16_t kVioBadLength = 438;

// The mode record. `length` says how much of it the caller gives or wants:
// 34 for all of it, 8 for type, colours, columns and rows alone.
struct VioModeInfo {
  uint16_t length = 34;
  uint8_t type = 0;       // bit 0: colour (not monochrome); bit 1: graphics
  uint8_t colors = 0;     // colour bits: 4 for 16 colours
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint16_t hres = 0;      // pixels across and down
  uint16_t vres = 0;
  uint8_t format = 0;     // attribute format
  uint8_t attributes = 0; // attribute bytes per cell
  uint32_t buffer_address = 0;
  uint32_t buffer_length = 0;
  uint32_t full_length = 0;
  uint32_t partial_length = 0;
  uint32_t ext_data_address = 0;
};
inline constexpr uint16_t kVioModeFullLength = 34;
inline constexpr uint16_t kVioModeShortLength = 8;
// A character cell is this many scan lines high (400 lines / 25 rows).
inline constexpr uint16_t kCellScanLines = 16;

// The cursor shape: scan lines `start` to `end` of the cell; `attr` 0xFFFF
// (-1) hides the cursor.
struct VioCursorInfo {
  uint16_t start = 0;
  uint16_t end = 0;
  uint16_t width = 1;
  uint16_t attr = 0;
};
inline constexpr uint16_t kCursorHidden = 0xFFFF;
// The shape a screen starts with: an underline on the last two scan lines.
inline constexpr VioCursorInfo kCursorNormal = {14, 15, 1, 0};

// How a shape is shown on a terminal.
enum class CursorLook { kHidden, kNormal, kBlock };
// Hidden for attribute -1; a block when the shape covers at least half the
// cell (end - start + 1 >= 8 lines, so the insert shape derived as start =
// end / 2 is one); else the normal cursor. A shape with start > end wraps
// round the cell and shows a block.
CursorLook LookOfCursor(const VioCursorInfo& shape);

// --- Mode ---------------------------------------------------------------

// Fills as much of the record as `mode->length` covers (at least 2 bytes, else
// 438): colour text, 4 colour bits, 80 x 25, 720 x 400 pixels, format 0, one
// attribute byte, a 4000-byte buffer.
uint16_t VioGetMode(VioModeInfo* mode, uint16_t handle = kVioHandle);
// Succeeds, changing nothing, for the mode VioGetMode reports (the fields the
// length covers must agree: type 1, 4 colour bits, 80 x 25, and with a length
// of 14 or more format 0 and one attribute byte; the pixel counts and buffer
// fields are not looked at). A record shorter than 3 bytes gives 438; any
// other mode gives 355.
uint16_t VioSetMode(const VioModeInfo* mode, uint16_t handle = kVioHandle);

// --- Cursor -------------------------------------------------------------

uint16_t VioGetCurPos(uint16_t* row, uint16_t* column, uint16_t handle = kVioHandle);
// Row 0-24 (else 358) and column 0-79 (else 359).
uint16_t VioSetCurPos(uint16_t row, uint16_t column, uint16_t handle = kVioHandle);
uint16_t VioGetCurType(VioCursorInfo* shape, uint16_t handle = kVioHandle);
// Sets the shape as given; see LookOfCursor for how it shows.
uint16_t VioSetCurType(const VioCursorInfo* shape, uint16_t handle = kVioHandle);

// --- Cells --------------------------------------------------------------
//
// Reads and writes start at (row, column) and run on past column 79 into the
// next row; a column of 80 or more therefore lands on a later row. They stop
// at the end of the screen (row 24, column 79). A row of 25 or more gives 358,
// a start past the end of the screen 359; nothing is read or written then.

// Reads up to `*length` bytes of cells (character, attribute, ...);
// `*length` becomes the number of bytes read.
uint16_t VioReadCellStr(void* cells, uint16_t* length, uint16_t row, uint16_t column,
                        uint16_t handle = kVioHandle);
// Reads up to `*length` characters; `*length` becomes the number read.
uint16_t VioReadCharStr(char* text, uint16_t* length, uint16_t row, uint16_t column,
                        uint16_t handle = kVioHandle);
// Writes `length` bytes of cells; an odd last byte sets a character alone.
uint16_t VioWrtCellStr(const void* cells, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle = kVioHandle);
// Writes `length` characters, leaving the attributes as they are.
uint16_t VioWrtCharStr(const char* text, uint16_t length, uint16_t row, uint16_t column,
                       uint16_t handle = kVioHandle);
// Writes `length` characters, each in the attribute `*attr`.
uint16_t VioWrtCharStrAtt(const char* text, uint16_t length, uint16_t row, uint16_t column,
                          const uint8_t* attr, uint16_t handle = kVioHandle);
// Sets the attribute of `count` cells to `*attr`, leaving their characters.
uint16_t VioWrtNAttr(const uint8_t* attr, uint16_t count, uint16_t row, uint16_t column,
                     uint16_t handle = kVioHandle);
// Moves the rectangle rows `top`..`bottom`, columns `left`..`right` up by
// `lines` rows and fills the rows freed at its bottom with the cell `*cell`
// (character, attribute). Bottom and right are cut to the screen (so 0xFFFF
// means the last row or column); `lines` of the rectangle's height or more
// (0xFFFF too) clear it; 0 moves nothing. A top or left off the screen gives
// 358 or 359; an empty rectangle changes nothing.
uint16_t VioScrollUp(uint16_t top, uint16_t left, uint16_t bottom, uint16_t right,
                     uint16_t lines, const uint8_t* cell, uint16_t handle = kVioHandle);

// --- The terminal screen --------------------------------------------------

// Opens the terminal for the full screen: the alternate screen, the 80 x 25
// grid cleared to blanks in attribute 0x07 at its top left, the cursor at
// (0, 0) in the normal shape, keys read one by one without echo (Ctrl-C
// still ends the program), the bell on DosBeep. The terminal is restored by
// ScreenClose, at exit, and on SIGINT, SIGTERM, SIGHUP, SIGQUIT and the crash
// signals. A terminal made smaller than 80 x 25 later shows a request for
// room until it is large enough again; the keys go on arriving. Returns 0; 0
// and nothing done when a screen (the test screen among them) is open
// already; kVioBadMode after a message on standard error when standard input
// and output are no terminal, TERM is unset or unknown, or the terminal is
// smaller than 80 x 25.
uint16_t ScreenOpen();
// Gives the terminal back as it was found. Does nothing when no terminal
// screen is open (a test screen stays installed).
void ScreenClose();
// True while a screen (terminal or test) is open.
bool ScreenIsOpen();
// Around a child program that runs on the terminal: Suspend puts the
// terminal in its normal modes (line input, echo, plain colours) with the
// cursor where the grid has it and the picture left as it is, so that the
// child writes over it as it did on the old screen; Resume takes the terminal
// back. What the child wrote stays on show until the program writes over it
// (the grid and VioReadCellStr do not see it); a scroll, or blanks written
// below it, may also clear it sooner, since the terminal is only told what
// the grid holds. Both do nothing without a terminal screen.
void ScreenSuspend();
void ScreenResume();

// --- The test screen ------------------------------------------------------

struct ScreenCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

struct BeepRecord {
  uint16_t hertz = 0;
  uint16_t milliseconds = 0;
  bool operator==(const BeepRecord&) const = default;
};

// While it lives, the screen is a grid in memory (blanks in attribute 0x07,
// cursor (0, 0) in the normal shape) and the keys come from its queue. When
// the queue is empty KbdCharIn gives kKbdEndOfInput, and after
// kKbdEndOfInputLimit such answers in a row it throws KeysExhausted (see
// keyboard.h). One at a time, and never over a terminal screen: constructing
// it while a screen is open throws std::logic_error. Construct it before the
// program opens its screen; ScreenOpen and ScreenClose then leave it alone.
class MemoryScreen {
 public:
  explicit MemoryScreen(std::vector<KeyInfo> keys = {});
  ~MemoryScreen();
  MemoryScreen(const MemoryScreen&) = delete;
  MemoryScreen& operator=(const MemoryScreen&) = delete;

  // Appends keys to the queue.
  void PushKeys(const std::vector<KeyInfo>& keys);
  size_t KeysLeft() const;
  // How often KbdFlushBuffer was called (it drops no scripted key).
  int Flushes() const;

  // A cell off the screen reads as a blank in attribute 0x07.
  ScreenCell Cell(int row, int column) const;
  // The 80 characters of a row, as bytes.
  std::string Row(int row) const;
  // The 80 attributes of a row, as bytes.
  std::string Attributes(int row) const;
  // The whole screen, 25 rows each ended by "\n", trailing blanks cut.
  std::string Text() const;

  uint16_t CursorRow() const;
  uint16_t CursorColumn() const;
  VioCursorInfo CursorShape() const;
  CursorLook Cursor() const;

  // Every DosBeep since the screen was installed, in order.
  const std::vector<BeepRecord>& Beeps() const;
};
