// One panel as read from its panel file: geometry, code lines, keys,
// program line, options and input fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kCodePositions = 64;
inline constexpr int kFunctionKeys = 12;
inline constexpr int kSelections = 9;
inline constexpr int kMaxFields = 48;
// The next panel named by the NEXT option keeps this many characters.
inline constexpr size_t kNextNameLength = 8;
// An option value keeps this many characters.
inline constexpr size_t kOptionValueLength = 8;
// The texts of lines 4 to 7 share one area of this size (the last byte
// always a NUL).
inline constexpr size_t kControlTextArea = 1024;
// A name in the value section is compared on this many characters.
inline constexpr size_t kSavedNameLength = 80;

// The attribute of a code at position i of either code line.
extern const uint8_t kAttributeTable[kCodePositions];

enum class KeyAction : uint8_t { kUndefined, kExit, kLook, kCmd, kFile, kIgno, kPanel };

struct KeyEntry {
  KeyAction action = KeyAction::kUndefined;
  std::string name;  // the word as written (for kPanel, the panel's name)
};

enum class ProgramKind : uint8_t { kNone, kProgram, kCommandFile, kPanel, kMakerFunction };

struct PanelOptions {
  bool clear_screen = false;  // EXEC=CLEAR
  bool back_screen = false;   // EXEC=BACK
  bool wait = false;          // TERM=WAIT
  bool reply = false;         // TERM=REPLY
  bool next_active = false;   // NEXT other than EXIT
  bool next_by_name = false;  // NEXT=name
  bool next_by_code = false;  // NEXT=ENV_N
  std::string next_name;      // at most kNextNameLength characters
  bool no_save = false;       // DATA=NOSAVE
  bool goon_enter = false;    // GOON=ENTER, GOON=ANDPF
  bool goon_pf = false;       // GOON=ANDPF
  bool goon_nowait = false;   // GOON=NOWAIT
};

struct PanelField {
  uint16_t column = 0;  // screen position of the field's first cell
  uint16_t row = 0;
  uint16_t length = 0;  // cells
  uint8_t attr = 0x07;
  std::string text;     // what the panel body holds in the field's cells
  std::string name;
  std::string value;    // at most `length` bytes
};

struct PanelDef {
  // Geometry as the file gives it; `ParseControlKeywords` keeps the panel on
  // the screen (see there).
  uint16_t column = 0;
  uint16_t row = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t shadow = 0;

  // 0 for an empty position.
  std::array<uint8_t, kCodePositions> attr_codes{};
  std::array<uint8_t, kCodePositions> field_codes{};

  std::array<KeyEntry, kFunctionKeys> keys;
  std::array<KeyEntry, kSelections> selections;

  std::string program;
  ProgramKind kind = ProgramKind::kNone;
  std::string params;
  // Redirection file names; empty when the handle is not redirected.
  std::string std_in;
  std::string std_out;
  std::string std_err;
  // The option text of line 7 before `ParseControlKeywords` reads it.
  std::string option_text;
  PanelOptions options;

  // Cells (character, attribute) of width x height, rows packed.
  std::vector<uint8_t> image;
  std::vector<PanelField> fields;
  bool has_fields = false;
  int selection_field = -1;  // index of the field named "N"

  // Offset just after the "#END" line; 0 with no_end set when there is none.
  uint64_t body_end = 0;
  bool no_end = false;
};
