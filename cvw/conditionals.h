// Conditional compilation: the directive table, the skip flag and the stack
// of open conditionals, followed only when -D names were given.
#pragma once
#include <cstdint>
#include <string_view>

#include "cvw/settings.h"

namespace cvw {

// Open conditionals followed at once; deeper ones are only counted.
inline constexpr int kCondStackSize = 8;

struct CondEntry {
  bool saved_skip = false;
  bool taken = false;
};

struct CondState {
  bool skip = false;  // SkipFlag: the lines being read are switched off
  CondEntry stack[kCondStackSize];
  int depth = 0;
  // Conditionals opened while the stack was full; their branches follow the
  // enclosing one and their endif only counts down.
  int overflow = 0;
};

// Evaluates the rest of a "#" line (`rest`, the text after the "#"): define
// adds a name, if/ifdef/ifndef/elif/else/endif move the skip state. Sets
// `*flags` to exactly kLfPreproc once a directive word is recognised.
void EvalDirective(std::string_view rest, CondState* state, Settings* settings, uint16_t* flags);

// True when `word` equals one of the defined names (case counts).
bool IsDefined(const Settings& settings, std::string_view word);

}  // namespace cvw
