// Writing the field values back into the value section of the panel file.
#pragma once

#include <cstdint>

#include "pnl/shell.h"

// Replaces the value section after "#END" (adding "#END" when the file has
// none) with one NAME=value line per field between two 0x1A marks. The file
// is rewritten whole through a copy, so a failed write leaves it as it was
// (ZELPNL305 and the code). 0 or the code of the failure.
uint16_t SavePanelValues(PanelShell& shell);
