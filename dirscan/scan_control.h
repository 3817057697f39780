// The working record of one ZELDIR call and the pieces of the scan.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/find.h"

// Kind of a call: list the files, or only describe the path (mode 'B').
inline constexpr uint8_t kKindList = 8;
inline constexpr uint8_t kKindDescribe = 1;

// Search attributes for files: normal, with hidden, with hidden and system.
inline constexpr uint16_t kFilesNormal = 0x21;
inline constexpr uint16_t kFilesHidden = 0x23;
inline constexpr uint16_t kFilesHiddenSystem = 0x27;

// The count word is 16 bits wide: one scan counts at most this many files.
inline constexpr uint32_t kMaxFilesPerScan = 0xFFFF;

struct ScanControl {
  uint16_t find_handle = kNewSearchHandle;
  // Files delivered by earlier calls, and files counted so far in this walk.
  uint32_t skip = 0;
  uint32_t index = 0;
  uint16_t attributes = kFilesNormal;
  uint8_t kind = kKindList;
  bool recurse = false;
  unsigned char* out = nullptr;
  uint32_t space = 0;
  char drive[3] = {'C', ':', '\0'};
  // The full path of the scan: the directory walked, or the file.
  std::string path;
  // Its host path and the code of finding it (0: found).
  std::string host;
  uint16_t host_code = 0;
  // Set once an entry did not fit, or the count word is used up.
  bool full = false;
  bool wildcard = false;
  // "\" and the file pattern.
  std::string pattern = "\\*.*";
  // Identity (device, inode) of the directory walked, when it is not a root:
  // a linked directory that leads back into the walk is not entered again.
  bool has_top_id = false;
  std::pair<uint64_t, uint64_t> top_id;
};

// Builds the full path of a typed (already upper-cased) name: drive, current
// directory for a relative name, "/" turned into "\". Sets `sc->drive`.
std::string FullPath(const char* name, ScanControl* sc);

// Splits a last component holding "*" or "?" off `path` into `sc->pattern`
// (with its leading "\") and sets `sc->wildcard`; otherwise clears it.
void SplitWildcard(std::string* path, ScanControl* sc);

// Writes an entry of `kind` holding `text`; on no room sets `full` and takes
// back the file that needed it. False when it did not fit.
bool EmitPath(ScanControl* sc, const std::string& text, char kind);
// Writes the 'F' entry of a found file (and a NUL behind it); on no room sets
// `full` and takes back the file. False when it did not fit.
bool EmitFile(ScanControl* sc, std::string_view name);

// Lists the matching files of `sc->path` (read under `sc->host`, which the
// scan found; `sc->host_code` its code), then (when recursing) walks its
// subdirectories depth-first, skipping the files of earlier calls. Within one
// process a call that continues the previous call's scan (same path, pattern,
// attributes and walk, and the count that call gave back) goes on from where
// that walk stopped, unless a directory it read has changed since: then, as
// for any other call, the walk starts again from the top. A directory whose
// search fails is reported on standard error by its path, once per scan, and
// passed over.
void WalkDirectory(ScanControl* sc);

// Drops what the walk remembers, so that the next call walks from the top.
void ForgetWalk();
// The calls so far that went on from the previous call's walk.
uint32_t ResumedWalks();
