// Pieces of the platform layer shared between its files; not for programs.
#pragma once

#include <string>
#include <string_view>

namespace host {

// ASCII case-insensitive equality and ordering (a-z folded to A-Z).
bool EqualFolded(std::string_view a, std::string_view b);
// The search order: names by their folded form, ties by bytes.
bool NameBefore(std::string_view a, std::string_view b);

// The name in directory `dir` equal to `name` but for ASCII case, first in
// the search order; "" when there is none.
std::string FindFolded(const std::string& dir, std::string_view name);

// Joins a host folder and a name.
std::string Join(const std::string& dir, std::string_view name);

// True when `path` exists (symbolic links followed or not).
bool Exists(const std::string& path);

}  // namespace host
