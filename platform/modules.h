// Run-time loaded modules: DosLoadModule, DosGetProcAddr, DosFreeModule.
#pragma once

#include <cstdint>
#include <string_view>

using ModuleHandle = void*;

// Loads lib<name in lower case>.so from the folder of the running program,
// then ../lib beside it, then the standard library search. 2 when not found.
uint16_t DosLoadModule(std::string_view name, ModuleHandle* module);
// Looks up the exported C function `name`; 127 when there is none.
uint16_t DosGetProcAddr(ModuleHandle module, std::string_view name, void** proc);
uint16_t DosFreeModule(ModuleHandle module);
