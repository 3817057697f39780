// The path being listed: drive, absolute path and file pattern.
#pragma once

#include <cstdint>
#include <string>

// The pattern of a listing that names no wildcard.
inline constexpr const char* kAllFiles = "\\*.*";

struct WorkPath {
  char drive = 'C';
  // Drive letter, colon and absolute path with "\" separators; a root is the
  // drive and colon alone once the pattern has been split off.
  std::string path;
  // A backslash and the wildcard name of the listing.
  std::string pattern;
  bool pattern_set = false;
};

// Drive number of a drive letter for the system services (A = 1).
inline uint16_t DriveNumber(char drive) { return static_cast<uint16_t>(drive - 'A' + 1); }

// Makes `typed` a work path: upper case, "/" as "\", the drive (else the
// current one), the drive's current directory in front of a relative path,
// dot components folded and trailing backslashes dropped. An empty path is
// the current directory.
WorkPath DirPreparePath(std::string typed);

// True when `work` names a drive root ("X:" or "X:\").
bool IsRoot(const WorkPath& work);

// `path` (a work path that exists) with every name in the case the file
// system has it, found by a search per component on `search_handle`; a
// component that cannot be found stays as it is.
std::string DirRealCasePath(const std::string& path, uint16_t search_handle);

// Moves a last component holding "*" or "?" into the pattern; makes a root
// the drive and colon alone with the pattern "\*.*".
void DirSplitPattern(WorkPath* work);
