#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dirscan/scan_control.h"
#include "platform/paths.h"
#include "platform/result_codes.h"

namespace {

void WriteEntry(ScanControl* sc, char kind, const char* text, size_t length) {
  size_t n = length + 1;
  sc->out[0] = static_cast<unsigned char>(kind);
  sc->out[1] = static_cast<unsigned char>(n & 0xFF);
  sc->out[2] = static_cast<unsigned char>(n >> 8);
  std::memcpy(sc->out + 3, text, length);
  sc->out[3 + length] = '\0';
  sc->out += length + 4;
  sc->space -= static_cast<uint32_t>(length + 4);
}

// A directory of the walk that cannot be searched (5 for one that cannot be
// read) is named with the scan's not-found message and its code; the walk
// goes on. A call that walks the tree again from the start reports only what
// it gets past for the first time: the first call, or one that has counted
// more files than the earlier calls gave. A call that goes on from the last
// one's walk meets only directories no earlier call has read.
void ReportFailedSearch(const ScanControl* sc, const std::string& path, uint16_t code) {
  if (sc->skip != 0 && sc->index <= sc->skip) return;
  std::fprintf(stderr, "ZELDIRD01 : FILE NOT FOUND !!! rc=%d\n", code);
  std::fprintf(stderr, " path:%s\n", path.c_str());
  std::fflush(stderr);
}

void TakeBack(ScanControl* sc) {
  sc->full = true;
  if (sc->index > 0) --sc->index;
}

using Identity = std::pair<uint64_t, uint64_t>;

struct Subdir {
  std::string name;
  Identity id;
};

// One directory of the walk: its matching files and its subdirectories in
// search order, and how far the walk has got through them.
struct WalkLevel {
  std::string path;  // as the 'P' entries give it
  std::string host;  // the host directory it names
  bool has_id = false;
  Identity id;
  std::vector<std::string> files;
  std::vector<Subdir> subdirs;
  size_t next_file = 0;
  size_t next_subdir = 0;
  bool path_written = false;  // in this call
};

// A directory the walk has read, with what it held then.
struct ReadRecord {
  std::string host;
  DirectoryStamp stamp;
  uint64_t listing = 0;
  uint16_t failure = 0;  // the code of a search that failed
};

// What the walk of the last call leaves for the next one: the scan it
// belongs to, the count it gave back, the directories it is inside (their
// lists and places) and every directory read since the walk began.
struct WalkMemory {
  bool valid = false;
  std::string path;
  std::string host;
  std::string pattern;
  uint16_t attributes = 0;
  bool recurse = false;
  uint32_t count = 0;
  std::vector<WalkLevel> stack;
  std::vector<ReadRecord> read;
};

WalkMemory& Memory() {
  static WalkMemory memory;
  return memory;
}

uint32_t resumed_walks = 0;

// FNV-1a over what the walk takes from a directory, to tell a changed one.
void Mix(uint64_t* hash, std::string_view bytes) {
  for (char c : bytes) {
    *hash ^= static_cast<unsigned char>(c);
    *hash *= 0x100000001B3ull;
  }
  *hash ^= 0xFF;
  *hash *= 0x100000001B3ull;
}

// Reads the directory of `level` into its lists and records it in `memory`;
// a search that fails is reported and leaves the lists empty. With `listing`
// only the digest of what it holds (or the failure code) is given back there,
// nothing reported or recorded.
void ReadLevel(ScanControl* sc, WalkLevel* level, WalkMemory* memory, uint64_t* listing) {
  std::vector<FindEntry> entries;
  DirectoryStamp stamp;
  uint16_t code = ReadDirectory(level->host, sc->attributes | kAttrDirectory, &entries, &stamp);
  if (code != rc::kOk && code != rc::kNoMoreFiles) {
    if (listing != nullptr) {
      *listing = code;
      return;
    }
    ReportFailedSearch(sc, level->path, code);
    memory->read.push_back({level->host, stamp, 0, code});
    return;
  }
  std::string_view pattern = std::string_view(sc->pattern).substr(1);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (FindEntry& e : entries) {
    if ((e.attr & kAttrDirectory) != 0) {
      if (!sc->recurse) continue;
      Mix(&hash, "D");
      Mix(&hash, e.name);
      Mix(&hash, std::string_view(reinterpret_cast<const char*>(&e.inode), sizeof e.inode));
      level->subdirs.push_back({std::move(e.name), {e.device, e.inode}});
    } else if (MatchesPattern(pattern, e.name)) {
      Mix(&hash, e.name);
      level->files.push_back(std::move(e.name));
    }
  }
  if (listing != nullptr) {
    *listing = hash;
    return;
  }
  memory->read.push_back({level->host, stamp, hash});
}

// True when every directory the remembered walk has read still holds what it
// held: its stamp is unchanged and, where it had changed just before it was
// read, its entries are read again and found the same.
bool Unchanged(ScanControl* sc, WalkMemory* memory) {
  for (const ReadRecord& r : memory->read) {
    DirectoryStamp now;
    if (r.failure != 0) {
      // A directory that could not be searched must still fail the same way.
      std::vector<FindEntry> entries;
      if (ReadDirectory(r.host, sc->attributes | kAttrDirectory, &entries, &now) != r.failure) {
        return false;
      }
      continue;
    }
    if (StampDirectory(r.host, &now) != rc::kOk || !now.SameAs(r.stamp)) return false;
    if (r.stamp.recent) {
      WalkLevel again;
      again.host = r.host;
      uint64_t listing = 0;
      ReadLevel(sc, &again, memory, &listing);
      if (listing != r.listing) return false;
    }
  }
  return true;
}

bool SameScan(const ScanControl* sc, const WalkMemory& memory, const std::string& host) {
  return memory.valid && memory.count == sc->skip && memory.path == sc->path &&
         memory.host == host && memory.pattern == sc->pattern &&
         memory.attributes == sc->attributes && memory.recurse == sc->recurse;
}

bool InsideWalk(const std::vector<WalkLevel>& stack, const Identity& id) {
  return std::any_of(stack.begin(), stack.end(),
                     [&](const WalkLevel& l) { return l.has_id && l.id == id; });
}

// Delivers files from the top of the stack on, descending depth-first, until
// the buffer is full or the walk is done.
void Walk(ScanControl* sc, WalkMemory* memory) {
  std::vector<WalkLevel>& stack = memory->stack;
  while (!stack.empty()) {
    WalkLevel& level = stack.back();
    while (level.next_file < level.files.size()) {
      if (sc->index >= kMaxFilesPerScan) {
        sc->full = true;
        break;
      }
      // Files delivered by earlier calls are counted and passed over.
      ++sc->index;
      if (sc->index <= sc->skip) {
        ++level.next_file;
        continue;
      }
      if (!level.path_written) {
        if (!EmitPath(sc, level.path, 'P')) break;
        level.path_written = true;
      }
      if (!EmitFile(sc, level.files[level.next_file])) break;
      ++level.next_file;
    }
    if (sc->full) return;
    if (level.next_subdir == level.subdirs.size()) {
      stack.pop_back();
      continue;
    }
    const Subdir& subdir = level.subdirs[level.next_subdir++];
    if (InsideWalk(stack, subdir.id)) continue;
    WalkLevel child;
    child.path = level.path + '\\' + subdir.name;
    child.host = level.host;
    if (child.host.back() != '/') child.host += '/';
    child.host += subdir.name;
    child.has_id = true;
    child.id = subdir.id;
    stack.push_back(std::move(child));
    ReadLevel(sc, &stack.back(), memory, nullptr);
  }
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

bool EmitFile(ScanControl* sc, std::string_view name) {
  size_t c = name.size();
  if (c + 4 < sc->space) {
    WriteEntry(sc, 'F', name.data(), c);
    // A NUL behind the last entry ends the batch for readers that look for it.
    sc->out[0] = '\0';
    return true;
  }
  TakeBack(sc);
  return false;
}

void WalkDirectory(ScanControl* sc) {
  // The directory is read under its host name, found once per call (by the
  // scan): the typed part of the path is upper-cased and each of its
  // components would otherwise be looked for again at every directory of the
  // walk.
  const std::string& host = sc->host;
  uint16_t code = sc->host_code;
  WalkMemory& memory = Memory();
  if (code != rc::kOk) {
    memory.valid = false;
    ReportFailedSearch(sc, sc->path, code);
    return;
  }

  // A call that goes on from the last one's walk is told by its count: the
  // walk is taken up again where that call stopped, its directories read
  // then still as they were. Any other call walks from the top.
  bool resume = SameScan(sc, memory, host) && Unchanged(sc, &memory);
  memory.valid = false;
  if (resume) {
    ++resumed_walks;
    sc->index = sc->skip;
    for (WalkLevel& level : memory.stack) level.path_written = false;
  } else {
    memory.stack.clear();
    memory.read.clear();
    WalkLevel top;
    top.path = sc->path;
    top.host = host;
    top.has_id = sc->has_top_id;
    top.id = sc->top_id;
    memory.stack.push_back(std::move(top));
    ReadLevel(sc, &memory.stack.back(), &memory, nullptr);
  }
  Walk(sc, &memory);

  memory.valid = true;
  memory.path = sc->path;
  memory.host = host;
  memory.pattern = sc->pattern;
  memory.attributes = sc->attributes;
  memory.recurse = sc->recurse;
  memory.count = sc->index;
  // A finished walk needs none of its lists again.
  if (memory.stack.empty()) memory.stack.shrink_to_fit();
}

void ForgetWalk() {
  WalkMemory& memory = Memory();
  memory = WalkMemory();
}

uint32_t ResumedWalks() { return resumed_walks; }
