#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "dirscan/scan_control.h"
#include "platform/result_codes.h"

namespace {

void WriteEntry(ScanControl* sc, char kind, const char* text, size_t length) {
  size_t n = length + 1;
  sc->out[0] = static_cast<unsigned char>(kind);
  sc->out[1] = static_cast<unsigned char>(n & 0xFF);
  sc->out[2] = static_cast<unsigned char>(n >> 8);
  for (size_t i = 0; i < length; ++i) sc->out[3 + i] = static_cast<unsigned char>(text[i]);
  sc->out[3 + length] = '\0';
  sc->out += length + 4;
  sc->space -= static_cast<uint32_t>(length + 4);
}

// A directory of the walk that cannot be searched (5 for one that cannot be
// read) is named with the scan's not-found message and its code; the walk
// goes on. Every call walks the tree again from the start, so only the call
// that gets past the directory for the first time reports it: the first
// call, or one that has counted more files than the earlier calls gave.
void ReportFailedSearch(const ScanControl* sc, uint16_t code) {
  if (sc->skip != 0 && sc->index <= sc->skip) return;
  std::fprintf(stderr, "ZELDIRD01 : FILE NOT FOUND !!! rc=%d\n", code);
  std::fprintf(stderr, " path:%s\n", sc->path.c_str());
  std::fflush(stderr);
}

void TakeBack(ScanControl* sc) {
  sc->full = true;
  if (sc->index > 0) --sc->index;
}

}  // namespace

bool EmitPath(ScanControl* sc, const std::string& text, char kind) {
  if (sc->space > text.size() + 4) {
    WriteEntry(sc, kind, text.data(), text.size());
    return true;
  }
  TakeBack(sc);
  return false;
}

bool EmitFile(ScanControl* sc, const FindEntry& entry) {
  size_t c = entry.name.size();
  if (c + 4 < sc->space) {
    WriteEntry(sc, 'F', entry.name.data(), c);
    // A NUL behind the last entry ends the batch for readers that look for it.
    sc->out[0] = '\0';
    return true;
  }
  TakeBack(sc);
  return false;
}

uint16_t WalkDirectory(ScanControl* sc) {
  std::vector<FindEntry> found;
  try {
    found.resize(kFindBatch);
  } catch (const std::bad_alloc&) {
    return kWalkNoBuffer;
  }

  // One search of the directory gives both its files and its subdirectories:
  // the files are the entries without the directory bit that match the
  // pattern, in the order a search for the pattern alone returns them. Each
  // call walks the tree again up to where the last one stopped, so halving
  // the directory reads matters. The subdirectories are read to the end before
  // the walk descends, so the descent may reuse the search handle (the
  // real-mode system handle).
  size_t path_length = sc->path.size();
  std::string_view pattern = std::string_view(sc->pattern).substr(1);
  struct Subdir {
    std::string name;
    std::pair<uint64_t, uint64_t> id;
  };
  std::vector<Subdir> subdirs;
  uint16_t handle = sc->find_handle;
  uint16_t n = 0;
  uint16_t code =
      DosFindFirst(sc->path + "\\*.*", &handle, sc->attributes | kAttrDirectory, found, &n);
  if (code != rc::kOk && code != rc::kNoMoreFiles) ReportFailedSearch(sc, code);
  bool path_written = false;
  while (code == rc::kOk) {
    for (uint16_t i = 0; i < n; ++i) {
      const FindEntry& e = found[i];
      if ((e.attr & kAttrDirectory) != 0) {
        if (sc->recurse && e.name != "." && e.name != "..") subdirs.push_back({e.name, {e.device, e.inode}});
        continue;
      }
      if (sc->full || !MatchesPattern(pattern, e.name)) continue;
      if (sc->index >= kMaxFilesPerScan) {
        sc->full = true;
        continue;
      }
      // Files delivered by earlier calls are counted and passed over.
      ++sc->index;
      if (sc->index <= sc->skip) continue;
      if (!path_written) {
        if (!EmitPath(sc, sc->path, 'P')) continue;
        path_written = true;
      }
      EmitFile(sc, e);
    }
    if (sc->full) break;
    code = DosFindNext(handle, found, &n);
  }
  DosFindClose(handle);
  if (!sc->recurse || sc->full) return code;
  found.clear();
  found.shrink_to_fit();

  for (const Subdir& subdir : subdirs) {
    if (sc->full) break;
    if (std::find(sc->walk_ids.begin(), sc->walk_ids.end(), subdir.id) != sc->walk_ids.end()) {
      continue;
    }
    sc->path += '\\';
    sc->path += subdir.name;
    sc->walk_ids.push_back(subdir.id);
    code = WalkDirectory(sc);
    sc->walk_ids.pop_back();
    sc->path.resize(path_length);
  }
  return code;
}
