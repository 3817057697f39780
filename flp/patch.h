// ZELFLP, the patch editor: its window, its state and its operations.
//
// The window stands at row R, column C (kPatchRow, kPatchColumn), 73
// columns by 21 rows: title, file line, column heading, sixteen data rows of
// 256 bytes, menu line and command line (also the message line). The file is
// read in blocks of 512 bytes at offsets that are multiples of 256, of which
// 256 bytes from the view index are shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/screen.h"

inline constexpr int kPatchRow = 2;
inline constexpr int kPatchColumn = 2;
inline constexpr int kPatchWidth = 73;
inline constexpr int kPatchHeight = 21;
inline constexpr int kPatchBlockBytes = 512;
inline constexpr int kPatchShownBytes = 256;
// The display name's width in the file line; a longer command-line name is
// refused with message 5.
inline constexpr int kPatchNameWidth = 34;

// Results of the command loop and the editor.
inline constexpr uint8_t PATCH_COMMAND = 0x01;
inline constexpr uint8_t PATCH_OPEN = 0x04;
inline constexpr uint8_t PATCH_SELECT = 0x08;
inline constexpr uint8_t PATCH_NEXT = 0x20;
inline constexpr uint8_t PATCH_PREV = 0x40;
inline constexpr uint8_t PATCH_EDIT = 0x80;
inline constexpr uint8_t PATCH_QUIT = 0xFF;

// What PatchReadLine stores in the first byte for the keys that end it.
inline constexpr unsigned char kLineUp = 0x81;
inline constexpr unsigned char kLineDown = 0x82;
inline constexpr unsigned char kLinePgUp = 0x83;
inline constexpr unsigned char kLinePgDn = 0x84;
inline constexpr unsigned char kLineF10 = 0x85;
inline constexpr unsigned char kLineF12 = 0x86;
// PatchReadLine, PatchAskOffset and PatchConfirmWrite: ended by F12.
inline constexpr uint8_t kPatchCancelled = 0xFF;

// The message numbers of PatchMessage.
enum PatchMessageNumber {
  kMsgOpenFailed = 1,
  kMsgWriteFailed = 2,
  kMsgReadFailed = 3,
  kMsgNotFound = 4,
  kMsgNameTooLong = 5,
  kMsgReadOnly = 6,
};

enum class OffsetFor { kRead, kWrite };
enum class WriteForm { kPlain, kSave };

// The editor's state, one instance for the run.
struct PatchState {
  FileHandle PatchFileHandle = 0;  // 0 when no file is open
  bool file_open = false;
  // The name shown in the file line, padded with blanks to 34 characters.
  std::string PatchDisplayName;
  // The block being shown and edited.
  uint8_t PatchBuffer[kPatchBlockBytes] = {};
  uint32_t PatchBlockOffset = 0;  // a multiple of 256
  uint16_t PatchBytesRead = 0;
  uint16_t PatchViewIndex = 0;  // 0, 16, ... 240
  // The file's size - 1: the last offset the editor reaches. 0 for an empty
  // file; offsets past 4 GiB are beyond the editor's 32-bit offsets, so for
  // a larger file it is 0xFFFFFFFF.
  uint32_t PatchLastOffset = 0;
  uint8_t PatchModified = 0;  // 0xFF after an edit
  uint8_t machine_mode = 1;
  VioCursorInfo normal_cursor = kCursorNormal;
  VioCursorInfo insert_cursor = kCursorNormal;
  // Set once no key can be had any more: every prompt then reads as F12 and
  // the editor leaves without asking, so it cannot wait for ever.
  bool input_ended = false;
  // Called before each wait for a key (tests look at the screen there).
  std::function<void()> before_key;
};

// --- Screen (window.cpp) ---------------------------------------------------

// Writes `length` characters at (row, column) of the window in `attr`.
void PatchPut(int row, int column, const char* text, int length, uint8_t attr);
// Draws rows R to R + 20 with blank data rows and the command menu.
void PatchDrawWindow(const PatchState& state);
// Redraws the file line with the display name and the block offset.
void PatchDrawFileLine(const PatchState& state);
// The command menu or the edit mode's function key menu.
void PatchDrawMenu(bool edit);
// The command line " COMMAND >".
void PatchDrawCommandLine();
// Blanks the sixteen data rows.
void PatchBlankData();
// Shows message `number` (1-6) with `code` on the message line, waits for a
// key and puts the line back.
void PatchMessage(PatchState& state, int number, uint16_t code);
// The cells under the window, saved at start-up and written back at the end;
// 0 or the failing video call's code.
uint16_t PatchSaveWindow(std::vector<uint8_t>* cells);
uint16_t PatchRestoreWindow(const std::vector<uint8_t>& cells);

// --- Keys and text input (read_line.cpp) -------------------------------------

// Waits for a key; false (and `state.input_ended` set) when none can be had.
bool PatchReadKey(PatchState& state, KeyInfo* key);
// Edits up to `max_length` characters at the cursor into `buffer` (room for
// max_length + 1). Enter ends it; Up, Down, PgUp, PgDn and F10 store their
// code in the first byte and end it; F12 stores kLineF12 and returns
// kPatchCancelled. Returns 0 otherwise.
uint8_t PatchReadLine(PatchState& state, int max_length, char* buffer);

// --- Bytes (data.cpp) ---------------------------------------------------------

// Draws the sixteen data rows from buffer index `view`.
void PatchShowData(const PatchState& state, uint16_t view);
// Reads the block at PatchBlockOffset, clears PatchModified and redraws the
// file line; message 3 on failure. Returns the system's code.
uint16_t PatchReadBlock(PatchState& state);
// Writes PatchBytesRead bytes of the block at PatchBlockOffset; message 2 on
// failure. Returns the system's code.
uint16_t PatchWriteBlock(PatchState& state);

// --- Editing (edit.cpp) ---------------------------------------------------------

// Edit mode in the hexadecimal and the character area. Returns PATCH_EDIT
// with PATCH_PREV or PATCH_NEXT for paging, or PATCH_COMMAND.
uint8_t PatchEdit(PatchState& state);

// --- Dialogs (dialogs.cpp) --------------------------------------------------------

// Asks for a block offset (in units of 256, below the block after the last
// byte) into `*offset`. Returns kPatchCancelled for F12, else 0.
uint8_t PatchAskOffset(PatchState& state, uint32_t* offset, OffsetFor use);
// The write question: the plain form for W, the save form before a changed
// block is left. Writes at the block's offset or at one the user gives.
// Returns kPatchCancelled when F12 ended one of its inputs, else 0.
uint8_t PatchConfirmWrite(PatchState& state, WriteForm form);

// --- The file (select_file.cpp) ------------------------------------------------------

// Opens the named file, or (name null, or the named file refused) the file
// chosen in the browser; returns 0xFF when a file was opened, 0 when the
// browser was left with F12.
uint8_t PatchSelectFile(PatchState& state, const char* name);
// Copies a command-line name into the display name, upper-cased; false
// (after message 5) for a name longer than 34 characters.
bool PatchSetName(PatchState& state, const char* name);
// True when the display name is found; message 4 otherwise.
bool PatchFileExists(PatchState& state);

// --- Command mode (command_loop.cpp) ------------------------------------------------

// Command mode: reads commands until one leaves it; returns its result flags.
uint8_t PatchCommandLoop(PatchState& state);
// Runs the editor on the open file until it is left with Q or F12.
void PatchMainLoop(PatchState& state);

// --- The program (zelflp.cpp) ---------------------------------------------------------

// Runs ZELFLP on the arguments after the program name, messages on `err`.
// Returns 0, or -1 (parameter error, no usable terminal), or the allocation's
// code after ZELFLP002.
int RunZelFlp(const std::vector<std::string>& args, std::FILE* err);
