/*
 * Starts the shell, turns panel names into paths and runs panel files one after another. RunZelPnl
 * reads the command line, opens the screen, sets up the environment and then calls RunPanelFile
 * while a next panel is named and no code has come back. Everything shared lives in the one
 * PanelShell: start mode of ResolvePanelPath sets the panel directory that open mode later relies
 * on. The exit steps need the screen still open, so they run before ScreenClose.
 */
#include "pnl/shell.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text.h"
#include "pnl/maker.h"
#include "pnl/navigation.h"
#include "pnl/panel_file.h"
#include "pnl/run_program.h"
#include "screen/cells.h"

extern char** environ;

namespace {

// A panel name of this length or more gets no default extension.
constexpr size_t kDefaultExtensionLimit = 123;

// Accepts upper-case letters only, so the name must have been upper-cased first.
bool IsDrive(const std::string& name) {
  return name.size() >= 2 && name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':';
}

bool IsToolMode(const VioModeInfo& mode) {
  return mode.type == 1 && mode.colors == 4 && mode.columns == kScreenColumns &&
         mode.rows == kScreenRows && mode.attributes == 1;
}

// Video mode, screen and cursor shapes for the panels.
void SetUpScreen(PanelShell& shell) {
  shell.saved_mode = VioModeInfo{};
  shell.saved_mode.length = kVioModeFullLength;
  uint16_t code = VioGetMode(&shell.saved_mode);
  if (code == 0 && !IsToolMode(shell.saved_mode)) {
    VioModeInfo mode;
    mode.length = kVioModeFullLength;
    mode.type = 1;
    mode.colors = 4;
    mode.columns = kScreenColumns;
    mode.rows = kScreenRows;
    mode.format = 0;
    mode.attributes = 1;
    code = VioSetMode(&mode);
    // A second try with the shorter structure length, made only when the old mode reported
    // attributes as 1.
    if (code != 0 && shell.saved_mode.attributes == 1) {
      mode.length = kVioModeShortLength;
      code = VioSetMode(&mode);
    }
    // Set even if both tries failed, so that ExitSteps puts the saved mode back in any case.
    shell.mode_changed = true;
  }
  if (code != 0) {
    ReportErrorF(shell, code, "ZELPNL002 : CANNOT SET THE TOOL'S VIDEO-MODE !! rc=%d\n", code);
  }
  shell.saved_screen.assign(kScreenCells * 2, 0);
  ClearScreen();
  VioGetCurType(&shell.cursor_normal);
  shell.cursor_insert = shell.cursor_normal;
  // The insert cursor starts halfway down the cell: with an end line of 7 it starts at 3.
  shell.cursor_insert.start = static_cast<uint16_t>(shell.cursor_normal.end / 2);
  shell.cursor_hidden = shell.cursor_normal;
  shell.cursor_hidden.attr = kCursorHidden;
  VioSetCurType(&shell.cursor_hidden);
}

void ExitSteps(PanelShell& shell) {
  shell.saved_screen.clear();
  shell.env = EnvBlock{};
  if (shell.mode_changed) VioSetMode(&shell.saved_mode);
  if (!shell.screen_clean) ClearScreen();
  VioSetCurType(&shell.cursor_normal);
}

}  // namespace

// A single argument is a panel name unless it starts with '-'; an empty one passes too. "-MAKE" in
// any case takes a panel name and optionally a third argument, which RunZelPnl picks up itself.
bool ParsePanelCommandLine(const std::vector<std::string>& args, RunMode* mode,
                           std::string* panel_name) {
  if (args.size() == 1 && (args[0].empty() || args[0][0] != '-')) {
    *mode = RunMode::kNormal;
    *panel_name = args[0];
    return true;
  }
  if (!kReducedBuild && (args.size() == 2 || args.size() == 3)) {
    std::string keyword = args[0];
    if (EqualsNoCase(keyword, "-MAKE")) {
      *mode = RunMode::kMaker;
      *panel_name = args[1];
      return true;
    }
  }
  return false;
}

// The name is upper-cased and '/' becomes '\' before anything else, as the later tests look for
// upper-case drives and backslashes only.
void ResolvePanelPath(PanelShell& shell, const std::string& name, std::string* out,
                      PathMode mode) {
  std::string n = name;
  UpperCaseAscii(&n);
  for (char& c : n) {
    if (c == '/') c = '\\';
  }
  std::string path;
  if (mode == PathMode::kOpen) {
    // A name starting with '\' is taken as it is, without a drive; other relative names go under
    // the panel directory.
    path = IsDrive(n) || (!n.empty() && n[0] == '\\') ? n : shell.panel_dir + n;
  } else {
    char drive = 'C';
    std::string rest = n;
    if (IsDrive(n)) {
      drive = n[0];
      rest = n.substr(2);
    } else {
      uint16_t number = kDriveC;
      uint32_t map = 0;
      DosQCurDisk(&number, &map);
      // Drives count from 1, so 3 gives 'C'.
      drive = static_cast<char>('A' + number - 1);
    }
    path = std::string(1, drive) + ":\\";
    if (!rest.empty() && rest[0] == '\\') {
      path += rest.substr(1);
    } else {
      std::string dir;
      DosQCurDir(static_cast<uint16_t>(drive - 'A' + 1), &dir);
      path += dir;
      // In the root the directory is empty and the path already ends in a backslash, so no second
      // one is added.
      if (!dir.empty()) path += '\\';
      path += rest;
    }
  }
  FoldDotComponents(&path);
  std::string result = path;
  if (mode == PathMode::kStart) {
    size_t last = path.rfind('\\');
    if (last == std::string::npos || last < 2) {
      shell.panel_dir = path.substr(0, 2) + "\\";
      result = path.size() > 2 ? path.substr(2) : "";
    } else {
      shell.panel_dir = path.substr(0, last + 1);
      result = path.substr(last + 1);
    }
  }
  size_t slash = result.rfind('\\');
  std::string last_component = slash == std::string::npos ? result : result.substr(slash + 1);
  // The limit applies to the whole path, even in start mode where the result is just the file
  // name. A dot in a directory name does not count as an extension.
  if (last_component.find('.') == std::string::npos && path.size() <= kDefaultExtensionLimit) {
    result += ".PNL";
  }
  *out = result;
}

// The file stays open while its panel is shown.
uint16_t RunPanelFile(PanelShell& shell) {
  std::string path;
  ResolvePanelPath(shell, shell.next_panel, &path, PathMode::kOpen);
  uint16_t action = 0;
  uint16_t code =
      DosOpen(path, &shell.file, &action, 0, 0, kExistOpen | kMissingFail, kAccessReadWrite | 0x40);
  if (code != 0) {
    ReportErrorF(shell, code, "ZELPNL004 : PANEL FILE OPEN ERROR !! rc=%d\n", code);
    WriteMessageLine(shell, " path:%s\n", path.c_str());
    return code;
  }
  shell.file_open = true;
  shell.file_path = path;
  uint16_t result = ParseControlText(shell);
  if (result == 0) result = ParsePanelBody(shell);
  if (result == 0) {
    // Cleared before the panel is shown, so the loop in RunZelPnl ends unless a new panel gets
    // chosen.
    shell.next_panel.clear();
    shell.redisplay = true;
    shell.save_screen = true;
    while (result == 0 && shell.redisplay) result = ShowPanel(shell);
  }
  if (shell.file_open) DosClose(shell.file);
  shell.file_open = false;
  return result;
}

int RunZelPnl(const std::vector<std::string>& args) {
  PanelShell shell;
  std::string name;
  if (!ParsePanelCommandLine(args, &shell.run_mode, &name)) {
    std::fprintf(stderr, "ZELPNL001 : ZELPNL Ver1.1 PARAMETER ERROR !!\n");
    std::fprintf(stderr, "ex1) ZELPNL [file name]\n");
    return kResultUsage;
  }
  if (shell.run_mode == RunMode::kMaker && args.size() == 3) shell.edited_file = args[2];
  shell.machine_mode = DosGetMachineMode();
  shell.code_page = DosGetCp();
  ScrSetHost(ScreenCopy::kPanelShell, shell.machine_mode, shell.code_page);
  // Without a terminal there is nothing to show a panel on.
  if (uint16_t code = ScreenOpen()) {
    std::fprintf(stderr, "ZELPNL002 : CANNOT SET THE TOOL'S VIDEO-MODE !! rc=%d\n", code);
    // Nothing has been changed yet, so the exit steps are skipped.
    return code;
  }
  SetUpScreen(shell);
  uint16_t result = SetUpEnvironment(shell, environ);
  if (result == 0) {
    ScrProbeAttrSupport();
    ResolvePanelPath(shell, name, &shell.next_panel, PathMode::kStart);
    if (shell.run_mode == RunMode::kMaker) result = RunMakerFunction(shell, "IN");
    while (result == 0 && !shell.next_panel.empty()) result = RunPanelFile(shell);
    // Runs after a failure as well, and its own result is dropped so that the first code remains
    // the exit code.
    if (shell.run_mode == RunMode::kMaker) RunMakerFunction(shell, "FN");
  }
  ExitSteps(shell);
  ScreenClose();
  // The terminal's own screen is back: what made the shell end stays on it.
  if (result != 0 && !shell.last_messages.empty()) {
    std::fputs(shell.last_messages.c_str(), stderr);
    std::fflush(stderr);
  }
  return result;
}
