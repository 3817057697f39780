// The directory listing and tree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dir/state.h"
#include "platform/find.h"

// Width of the name field of an entry line, indentation included.
inline constexpr size_t kNameFieldWidth = 43;
// Characters of the path per header line.
inline constexpr size_t kPathPieceWidth = 67;
// Lines between two path headers.
inline constexpr int kLinesPerHeader = 60;
// Tree levels drawn before the indentation starts again from the left.
inline constexpr int kLevelsPerMarker = 16;
// Entries asked for per directory search call.
inline constexpr uint16_t kEntriesPerSearch = 48;

// Lists the directory `*path` (drive and colon, absolute path; the state's
// system path names the same directory) with the state's pattern and, with
// subdirectories on, every directory below it at `level` + 1. Both paths
// are the same again on return. Returns the code of the last directory
// search; at level 0, the code of the first directory that could not be
// searched, if any: such a directory is reported and passed over.
// Modes A, O and D change no entry met as a link and nothing below a linked
// directory.
uint16_t DirListTree(DirState* state, std::string* path, int level);

// Prints one entry line (and continuation lines for a name longer than the
// field) at `display_level`; a file line carries `number`. Counts the
// entry and the lines. Mode F counts without printing.
void DirPrintEntry(DirState* state, const FindEntry& entry, int display_level, int number);

// Prints `path` as a directory header in pieces of 67 characters. Mode F
// prints nothing.
void DirPrintPathHeader(DirState* state, std::string_view path);
