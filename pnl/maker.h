// The panel maker's entry points, called by the full build: "IN" at start
// in maker mode, "FN" at the end, "GT" before a maker panel takes input, and
// the function a ".FNC" program names (its first two characters).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pnl/panel.h"
#include "pnl/run_program.h"
#include "pnl/shell.h"

// Runs the maker function `name`; its result goes to ChooseNextPanel (0, a
// negative code picking a selection entry, or a positive code).
uint16_t RunMakerFunction(PanelShell& shell, std::string_view name);

// The body text of the edited panel: 25 lines of up to 80 characters.
inline constexpr int kBodyLines = 25;
inline constexpr int kBodyColumns = 80;
// The edit image: 80 x 25 cells of character and attribute.
inline constexpr int kImageBytes = kBodyLines * kBodyColumns * 2;
// The maker's store: the body text followed by the edit image.
inline constexpr size_t kMakerSegment = kBodyLines * (kBodyColumns + 1) + kImageBytes;
// Where the maker writes the panel it tests, in the current directory.
inline constexpr char kWorkFile[] = "ZEL_MKWK.PNL";
// The results the maker's panels branch on (selection entries 2 and 3).
inline constexpr uint16_t kMakerFailed = 0xFFFF;     // -1
inline constexpr uint16_t kMakerUnsaved = 0xFFFE;    // -2

// The variables through which the maker's panels and the edited panel's
// control text meet, with the lengths of the fields that carry them.
struct ExchangeEntry {
  const char* name;
  int length;
};
inline constexpr int kExchangeCount = 41;
extern const ExchangeEntry kExchange[kExchangeCount];

// The panel being made: everything the maker functions read, set, test and
// write. One instance, alive from "IN" to "FN".
struct MakerState {
  bool active = false;  // between "IN" and "FN"
  std::string edited_file;
  // The file the edited panel was last read from.
  std::string read_file;
  uint16_t column = 0;
  uint16_t row = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t shadow = 0;
  // 0 for an empty position.
  std::array<uint8_t, kCodePositions> attr_codes{};
  std::array<uint8_t, kCodePositions> field_codes{};
  // The maker segment: body[line] is NUL-terminated text, then the cells.
  char* body_store = nullptr;
  char (*body)[kBodyColumns + 1] = nullptr;
  uint8_t* image = nullptr;
  // Scroll offsets of the editing screen, 0 to 7.
  int h = 0;
  int v = 0;
  bool modified = false;
  bool file_read = false;
  bool reload_for_sv = false;
  bool test_values = false;
  // Size of the work file as the last test write left it.
  uint64_t test_end = 0;
  // The exchange variables a maker function has put into the environment
  // block; the others read as empty, whatever the block inherited under
  // those names from the process environment (TERM, CC).
  std::array<bool, kExchangeCount> stored{};
};

// The maker's one state.
MakerState& Maker();

// Runs the maker function of the two-letter `code` and returns its result;
// in the shell's normal mode, or for an unknown code, nothing and 0.
uint16_t MakerCommand(PanelShell& shell, std::string_view code);

// The value of the exchange variable or environment entry `name` as the
// maker sees it; false when there is none.
bool MakerValue(const PanelShell& shell, const MakerState& maker, const std::string& name,
                std::string* value);
// Puts the (name, value) pairs into the environment block and remembers
// the exchange variables among them as stored; 0 or the code of a failure.
uint16_t StoreMakerValues(PanelShell& shell, MakerState& maker, const EnvPairs& pairs);

enum class WriteForm : uint8_t { kReal, kTest };

// Reads the edited file into the maker state and the exchange variables.
// 0; -1 (0xFFFF) when the control text does not fit; the code of a failed
// open or read (the state is then as it was).
uint16_t ReadEditedPanel(PanelShell& shell, MakerState& maker);
// Writes the edited panel to the edited file (kReal, with the values of the
// last test run) or to it in test form. The file is replaced only once the
// new contents are whole. 0 or the code of the failing step.
uint16_t WriteEditedPanel(PanelShell& shell, MakerState& maker, WriteForm form);
