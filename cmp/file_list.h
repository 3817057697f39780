// The file listing of mode L: numbered lines, long lines folded, and with /P
// a pager that waits for a key after every 23 rows.
#pragma once

#include <cstdint>

#include "cmp/line_store.h"
#include "cmp/settings.h"

namespace zelcmp {

// Row widths: paged on the screen, and for a file or printer.
inline constexpr int kPagedRowWidth = 72;
inline constexpr int kListRowWidth = 128;
// Rows between two prompts, and how far Backspace goes back.
inline constexpr uint32_t kPageRows = 23;
inline constexpr uint32_t kBackLines = 46;

// Lists `name` from line `start_line` on `io.out`. Returns 0 or the open
// error code (after "ZELCMP201 : FILE 1 OPEN ERROR!!!").
uint16_t ListFile(const char* name, uint32_t start_line, const Settings& settings, const Io& io);

}  // namespace zelcmp
