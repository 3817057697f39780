// The key table of the terminal in use: the built-in sequences and what
// terminfo says the terminal sends. For the keyboard and screen files.
#pragma once

#include "platform/key_decoder.h"

// Reads the terminfo entry of $TERM for the terminal on `fd` unless one is
// read already; false when there is none.
bool SetUpTerminfo(int fd);
// Adds the terminfo strings of the current terminal (set up by setupterm or
// newterm) to `table`; does nothing when none is set up.
void AddTerminfoKeys(KeyTable* table);
