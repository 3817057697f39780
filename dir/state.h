// The settings and counters of one ZELDIR run, shared by the listing and
// the changes it makes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dir/options.h"
#include "platform/find.h"

struct DirState {
  DirOptions options;
  // Files listed (also the running number of mode F).
  int file_count = 0;
  // Subdirectory lines listed.
  int subdir_count = 0;
  // Lines printed since the start; every 60th brings the path header back.
  int line_count = 0;
  // A tree spacer line has been printed since the last entry line.
  bool spacer_done = false;
  // A new handle per search, or the one system handle in real mode.
  uint16_t search_handle = kNewSearchHandle;
  // A backslash and the pattern of the file pass.
  std::string pattern;
  // The directory being listed (the path DirListTree and DirApplyChange are
  // given) with every name in its real case, for the system calls: the
  // shown path is upper case, and resolving that again for every search
  // and every file would read each parent directory over and over.
  std::string system_path;
  // Identities (device, inode) of the directories the walk is inside, so that
  // a linked directory leading back into one of them is listed but not
  // entered again.
  std::vector<std::pair<uint64_t, uint64_t>> walk_ids;
  // Linked directories the walk is inside: what lies below a link is listed
  // but never changed.
  int linked_depth = 0;
  // The code of the first directory of the walk that could not be searched
  // (0 while every search succeeded); it becomes the exit status.
  uint16_t search_failure = 0;
  std::FILE* out = stdout;
  std::FILE* err = stderr;
};
