// The panel shell: its process-wide state, start-up, the loop over panel
// files, messages and the exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/screen.h"
#include "pnl/panel.h"

enum class RunMode : uint8_t { kNormal = 1, kMaker = 2 };
enum class PathMode : uint8_t { kStart, kOpen };

// True in the build without the panel maker: one-argument command line only,
// and a ".FNC" program is loaded as a panel.
#if defined(ZEL_REDUCED_BUILD) && ZEL_REDUCED_BUILD
inline constexpr bool kReducedBuild = true;
#else
inline constexpr bool kReducedBuild = false;
#endif

inline constexpr int kPanelPathLength = 128;
inline constexpr uint16_t kResultUsage = 0xFFFF;

// The environment handed to child programs: entries "NAME=value\0" and a
// closing NUL in `current`; `spare` is where the next one is built.
struct EnvBlock {
  std::vector<char> current;
  std::vector<char> spare;
  size_t used = 0;
};

// A standard handle pointed at a file for one run.
struct StdRedirect {
  bool has_copy = false;
  FileHandle copy = 0;  // the handle as it was before the run
  bool has_file = false;
  FileHandle file = 0;
};

struct PanelShell {
  RunMode run_mode = RunMode::kNormal;
  // Maker mode: the panel file named to be edited, or empty.
  std::string edited_file;
  uint8_t machine_mode = 1;
  uint16_t code_page = 437;
  VioModeInfo saved_mode;
  bool mode_changed = false;
  bool screen_clean = true;
  VioCursorInfo cursor_normal = kCursorNormal;
  VioCursorInfo cursor_insert = kCursorNormal;
  VioCursorInfo cursor_hidden = kCursorNormal;
  // The screen as it was before the panel was drawn: 25 x 80 cells.
  std::vector<uint8_t> saved_screen;
  EnvBlock env;
  // Ends with a backslash once start-up has set it.
  std::string panel_dir;
  std::string next_panel;  // empty: none
  bool redisplay = false;
  bool save_screen = false;

  // The panel file being shown, open read-write.
  FileHandle file = 0;
  bool file_open = false;
  std::string file_path;
  // The field that has the cursor.
  int current_field = 0;
  PanelDef panel;

  StdRedirect redirects[3];

  // The messages written since the last panel was drawn: a failure that
  // ends the shell is shown again once the screen is closed.
  std::string last_messages;

  // Where messages go (standard error; tests give a file of their own).
  FILE* err = stderr;
};

// Runs the whole shell on the command-line arguments (program name not
// included); the result is the exit code (0, the code of the failure that
// ended it, or 65535 for a usage error).
int RunZelPnl(const std::vector<std::string>& args);

// Reads the command line into the run mode and panel name. False for a usage
// error (nothing written).
bool ParsePanelCommandLine(const std::vector<std::string>& args, RunMode* mode,
                           std::string* panel_name);

// Start mode: sets shell.panel_dir from `name` and gives the file name in
// `*out`. Open mode: the full path of the panel `name` in `*out`.
void ResolvePanelPath(PanelShell& shell, const std::string& name, std::string* out,
                      PathMode mode);

// Loads the next panel file and shows it until it is left; 0 to go on, else
// the code that ends the shell.
uint16_t RunPanelFile(PanelShell& shell);

// Writes `text` as a message (see the algorithm); `code` 0 for a warning.
void ReportError(PanelShell& shell, const char* text, uint16_t code);
// ReportError of a printf format.
void ReportErrorF(PanelShell& shell, uint16_t code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Writes text straight to the message stream, as the second line of a
// message (no screen handling).
void WriteMessageLine(PanelShell& shell, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Clears the screen to blanks in 0x07 with the cursor at row 1, column 0.
void ClearScreen();
