// The panel maker's entry points, called by the full build: "IN" at start
// in maker mode, "FN" at the end, "GT" before a maker panel takes input, and
// the function a ".FNC" program names (its first two characters).
#pragma once

#include <cstdint>
#include <string_view>

#include "pnl/shell.h"

// Runs the maker function `name`; its result goes to ChooseNextPanel (0, a
// negative code picking a selection entry, or a positive code).
uint16_t RunMakerFunction(PanelShell& shell, std::string_view name);
