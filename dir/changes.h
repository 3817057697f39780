// The change made to every listed file in modes A, O and D, and the full
// name line of mode F.
#pragma once

#include <cstdint>
#include <string_view>

#include "dir/state.h"
#include "platform/find.h"

// Applies the run's mode to `entry` of directory `dir_path` (the state's
// system path names the same directory and is the one the changes use): sets and
// clears attribute bits (A, O), sets the last-write date and/or time (D), or
// prints the numbered full name (F). Failures are reported on the state's
// error stream; returns the last system code.
uint16_t DirApplyChange(DirState* state, std::string_view dir_path, const FindEntry& entry);
