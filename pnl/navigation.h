// One display cycle of a panel: keys, the selection field, the actions of
// the function keys, the confirm prompt and what follows a run.
#pragma once

#include <cstdint>

#include "pnl/shell.h"

enum class PromptShown : uint8_t { kNo, kYes };

// Draws the panel, takes a key and acts on it; 0 to go on, else the code
// that ends the shell.
uint16_t ShowPanel(PanelShell& shell);
// Waits for Enter (or, with `function_keys`, a function key), the prompt
// shown at row 1, column 60 when asked for; returns the key result.
uint16_t ConfirmPrompt(PanelShell& shell, PromptShown show, bool function_keys);
// Reads the NEXT option after a run with result `run_result`: may set the
// next panel; returns the new redisplay flag.
bool ChooseNextPanel(PanelShell& shell, uint16_t run_result);
