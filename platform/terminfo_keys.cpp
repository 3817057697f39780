/*
 * Feeds a key table with the strings terminfo holds for the current terminal; without a terminal
 * set up first, nothing is added.
 */
#include "platform/terminfo_keys.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

bool SetUpTerminfo(int fd) {
  if (cur_term != nullptr) return true;
  int error = 0;
  return setupterm(nullptr, fd, &error) == OK;
}

void AddTerminfoKeys(KeyTable* table) {
  if (cur_term == nullptr) return;
  for (size_t i = 0; i < kTerminfoKeyCount; ++i) {
    char* bytes = tigetstr(const_cast<char*>(kTerminfoKeys[i].capability));
    // Null marks an absent string, -1 a name that is no string capability.
    if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1)) continue;
    AddKeySequence(table, bytes, kTerminfoKeys[i].key);
  }
}
