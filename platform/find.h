// Directory search: DosFindFirst, DosFindNext, DosFindClose.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint16_t kAttrReadOnly = 0x01;
inline constexpr uint16_t kAttrHidden = 0x02;
inline constexpr uint16_t kAttrSystem = 0x04;
inline constexpr uint16_t kAttrDirectory = 0x10;
inline constexpr uint16_t kAttrArchive = 0x20;

// Asks DosFindFirst for a new search handle; handle 1 is the reusable default.
inline constexpr uint16_t kNewSearchHandle = 0xFFFF;
inline constexpr uint16_t kSystemSearchHandle = 1;

// Dates and times in FAT form (local time; seconds in 2-second units), sizes
// and attribute of a file. Also the level-1 file information record.
struct FileStatus {
  uint16_t create_date = 0;
  uint16_t create_time = 0;
  uint16_t access_date = 0;
  uint16_t access_time = 0;
  uint16_t write_date = 0;
  uint16_t write_time = 0;
  uint64_t size = 0;
  uint64_t alloc_size = 0;
  uint16_t attr = 0;
};

// One entry of a directory search: the file's status and its real name.
struct FindEntry : FileStatus {
  std::string name;
  // Identity of the file (device and inode of its target), so that a walk
  // can tell when a linked directory leads back into one it is inside.
  uint64_t device = 0;
  uint64_t inode = 0;
  // The entry is a symbolic link (its status is that of its target), so
  // that a walk that changes files can leave what it leads to alone.
  bool link = false;
};

// Starts a search for `search_path` (a directory path and a last component that may
// hold "*" and "?"), returning entries whose attributes pass `attr`. `*handle`
// is kNewSearchHandle for a new handle (the handle is written back) or 1.
// Fills up to `entries.size()` entries; `*count` says how many came. Returns 0,
// 18 when nothing matches, 3 for a missing directory, 5 for a directory that
// cannot be read, 15 for another drive. Names that hold a backslash are
// passed over: no path of this system can name them.
uint16_t DosFindFirst(std::string_view search_path, uint16_t* handle, uint16_t attr,
                      std::span<FindEntry> entries, uint16_t* count);
// The next entries of a search; 18 when there are none, 6 for a bad handle.
uint16_t DosFindNext(uint16_t handle, std::span<FindEntry> entries, uint16_t* count);
// Ends a search; 6 for a handle that is not open.
uint16_t DosFindClose(uint16_t handle);

// The identity and change times of a host directory, to tell whether it
// changed between two reads. `recent` when it had changed so shortly before
// it was read that a further change could leave the same times behind.
struct DirectoryStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t change_sec = 0;
  int64_t modify_sec = 0;
  uint32_t change_nsec = 0;
  uint32_t modify_nsec = 0;
  bool recent = false;
  // Same directory, same times (`recent` is not compared).
  bool SameAs(const DirectoryStamp& other) const;
};

// The stamp of host directory `host_dir` as it stands; 0, or the code of a
// directory that is missing (3) or cannot be searched (5).
uint16_t StampDirectory(const std::string& host_dir, DirectoryStamp* stamp);

// Reads host directory `host_dir` for a walk: the entries, "." and ".."
// left out, that a search of it for "*.*" with `attr` returns, in the same
// order and with the same codes (18 when there are none). Only what the walk
// needs is looked up: each entry's name, its directory bit and link flag, and
// the identity of a directory; the other attribute bits only where `attr`
// needs them to pass the entry over, sizes and dates not at all. `stamp`
// gets the directory's stamp taken before its entries were read.
uint16_t ReadDirectory(const std::string& host_dir, uint16_t attr, std::vector<FindEntry>* entries,
                       DirectoryStamp* stamp);

// A host folder held open, so that the names in it are looked up without
// their whole path (FindInFolder). A program holds one while it works through
// the files of one folder, and closes it.
struct LookupFolder {
  int fd = -1;
  std::string host;  // its host path
  bool IsOpen() const { return fd >= 0; }
  // Its names and the kinds of their entries in the search order, read at
  // the first question they answer: whether a name is there (kPresence), or
  // whether a name not there as written is there in another case. The names
  // are kept one after another in `names`. `listing` 0: not read yet, 1
  // read, 2 unreadable; `stamp` the folder's when they were read.
  struct Listed {
    uint32_t at = 0;
    uint32_t size = 0;
    unsigned char type = 0;  // as the directory gives it (DT_REG, ...)
  };
  mutable int listing = 0;
  mutable std::string names;
  mutable std::vector<Listed> listed;
  mutable size_t next = 0;  // where the last name was looked for in them
  mutable DirectoryStamp stamp;
  std::string_view NameOf(const Listed& l) const {
    return std::string_view(names).substr(l.at, l.size);
  }
};

// Opens the folder that `dos_dir` names when it exists as written (each
// component as it stands, no "." or ".." among them), as DosFindFirst finds
// it for the names in it at once. Any other folder gives its code and leaves
// `folder` closed: its names are searched for by DosFindFirst.
uint16_t OpenLookupFolder(std::string_view dos_dir, LookupFolder* folder);
void CloseLookupFolder(LookupFolder* folder);

// What FindInFolder reads of an entry.
enum class FindDepth {
  // Whether the search finds it: the name, and of the attribute the bits
  // that decide it (the stored bits only where the search attribute leaves
  // hidden or system entries out); no dates or sizes. Where the search takes
  // hidden and system entries, a file in the folder's listing (read once
  // while the folder is held) is there without a look at the file itself.
  kPresence,
  // The whole record, as the search gives it.
  kRecord,
  // The whole record, and a regular file opened for reading (its stored bits
  // read from the open file).
  kRecordAndOpen,
};

// FileHandle of files.h; kNotOpened where FindInFolder opened nothing.
using FileHandle = uint16_t;
inline constexpr FileHandle kNotOpened = 0xFFFF;

// DosFindFirst of `name` (no pattern) in `folder` with `attr`, for a name
// that is in the folder as written: 0 and its record (and with
// kRecordAndOpen, in `*opened`, the regular file opened for reading when it
// can be, else kNotOpened), or 18 when it is there but does not pass `attr`,
// as the search says, or when it is not there in any case. Every other case
// gives 2 and is DosFindFirst's: a name there only in another case, a failed
// look-up (the search gives its code), a closed folder.
uint16_t FindInFolder(const LookupFolder& folder, std::string_view name, uint16_t attr,
                      FindDepth depth, FindEntry* entry, FileHandle* opened = nullptr);

// True when `name` matches `pattern`: "*" any run, "?" one character, ASCII
// case ignored; "*.*" matches every name.
bool MatchesPattern(std::string_view pattern, std::string_view name);

// FAT date and time of a host time stamp, clamped to 1980-01-01 00:00:00 and
// 2107-12-31 23:59:58; odd seconds round down.
void FatFromTime(int64_t seconds, uint16_t* date, uint16_t* time);
// Host time stamp (local time) of a FAT date and time.
int64_t TimeFromFat(uint16_t date, uint16_t time);
