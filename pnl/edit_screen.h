// The maker's editing screen: the body text rendered with its codes in
// effect, a window on it with a ruler and line numbers, the code strips, and
// the body editor.
#pragma once

#include "pnl/maker.h"
#include "pnl/shell.h"

// RenderEditImage modes.
inline constexpr int kRenderAll = 0;        // clear the image, every row
inline constexpr int kRenderChanged = 127;  // from a row until one is unchanged
inline constexpr int kRenderToEnd = 255;    // from a row to the last

// The window on the edit image: 73 columns from screen column 7, 18 rows
// from screen row 4.
inline constexpr int kWindowColumns = 73;
inline constexpr int kWindowRows = 18;
inline constexpr int kWindowLeft = 7;
inline constexpr int kWindowTop = 4;
// Scroll offsets never pass this.
inline constexpr int kMaxOffset = 7;

// Renders the body text into the edit image (see the modes); returns the
// last row rendered.
int RenderEditImage(const PanelShell& shell, MakerState& maker, int mode, int from);
// Ruler, line numbers, window and size display at the current offsets (cut
// to 7 each).
void DrawEditScreen(MakerState& maker);
// The attribute and field codes of the edited panel on rows 22 and 23.
void DrawCodeStrips(const MakerState& maker);
// The body editor: keys until F7.
void EditBody(PanelShell& shell, MakerState& maker);
