// Putting a panel on the screen, its shadow, and the line editor of an
// input field.
#pragma once

#include <cstdint>
#include <string>

#include "pnl/shell.h"

// Key results of EditField and ConfirmPrompt.
inline constexpr uint16_t KEY_PF1 = 0x8001;  // F1; F(n) is KEY_PF1 + n - 1
inline constexpr uint16_t KEY_PREV = 0x800D;
inline constexpr uint16_t KEY_NEXT = 0x800E;
inline constexpr uint16_t KEY_ENTER = 0x800F;
// No key can be had any more (input at its end): the shell leaves as after
// EXIT.
inline constexpr uint16_t KEY_END_OF_INPUT = 0x8010;

inline constexpr uint8_t kShadowAttr = 0x08;
// The edit buffer holds a field's text and its NUL bytes.
inline constexpr size_t kEditBuffer = 82;

// Saves the screen when the save-screen flag asks for it, drops keys typed
// ahead, and draws the shadow and the panel's rows.
void DrawPanel(PanelShell& shell);
// Writes every field's value into its first cells, in the field's attribute.
void ShowFieldValues(PanelShell& shell);
// Lays attribute 0x08 over the cells of the shadow of the box at (column,
// row) of width x height; type 0 lower right, 1 upper right, 2 upper left,
// 3 lower left, anything else none.
void DrawShadow(int column, int row, int width, int height, int type);
// Edits `*value` (at most `length` bytes) in the field whose first cell has
// the cursor; returns the key result that ended the input.
uint16_t EditField(PanelShell& shell, std::string* value, int length);

// Bytes of the character at `position` of `text`: 2 for a Shift-JIS pair
// under code page 932, else 1.
int CharWidthAt(const PanelShell& shell, const char* text, int position);
// Bytes of the character that ends just before `position` (above 0).
int CharWidthBefore(const PanelShell& shell, const char* text, int position);
