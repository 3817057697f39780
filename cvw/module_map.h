// Modes M and S: the module name list and the module relational map, drawn
// from the module table once every file has been collected.
#pragma once
#include "cvw/modules.h"
#include "cvw/settings.h"

namespace cvw {

// Longest recursion path followed while calls are checked for recursion.
inline constexpr int kRecursionPathMax = 128;

// Numbers the definitions; in mode S also resolves the calls, links the
// module list, cuts recursive calls and works out call depths, counts and
// file ranges. Returns the index of the list head, or -1.
int PrepareModules(ModuleTable* table, char mode);

// Mode M on stdout. Returns 0, or -1 when the table is empty.
int PrintModuleList(ModuleTable* table, const Settings& settings);

// Mode S on stdout. Returns 0, or -1 when the table is empty.
int PrintModuleMap(ModuleTable* table, const Settings& settings);

}  // namespace cvw
