#include "platform/find.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "platform/fault_injection.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/result_codes.h"

namespace host {

namespace {

// The stored bits from the text of the extended attribute, `n` bytes long.
bool ParseStoredBits(char* text, ssize_t n, uint16_t* bits) {
  if (n <= 0) return false;
  text[n] = '\0';
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, 0);
  if (end == text) return false;
  *bits = static_cast<uint16_t>(value & 0xFFFF);
  return true;
}

}  // namespace

bool ReadStoredBits(const std::string& path, uint16_t* bits) {
  char text[32];
  return ParseStoredBits(text, getxattr(path.c_str(), kAttrName, text, sizeof text - 1), bits);
}

bool ReadStoredBitsOf(int fd, uint16_t* bits) {
  char text[32];
  return ParseStoredBits(text, fgetxattr(fd, kAttrName, text, sizeof text - 1), bits);
}

bool WriteStoredBits(const std::string& path, uint16_t bits) {
  char text[16];
  int n = std::snprintf(text, sizeof text, "0x%02x", bits);
  return setxattr(path.c_str(), kAttrName, text, static_cast<size_t>(n), 0) == 0;
}

void FillStatus(const struct statx& sx, FileStatus* status) {
  FatFromTime(sx.stx_mtime.tv_sec, &status->write_date, &status->write_time);
  FatFromTime(sx.stx_atime.tv_sec, &status->access_date, &status->access_time);
  if (sx.stx_mask & STATX_BTIME) {
    FatFromTime(sx.stx_btime.tv_sec, &status->create_date, &status->create_time);
  } else {
    status->create_date = status->write_date;
    status->create_time = status->write_time;
  }
  status->size = sx.stx_size;
  status->alloc_size = sx.stx_blocks * 512;
}

uint16_t AttributeOfType(std::string_view name, mode_t mode) {
  uint16_t attr = 0;
  if (S_ISDIR(mode)) {
    attr |= kAttrDirectory;
  } else if (!S_ISREG(mode)) {
    attr |= kAttrSystem;
  }
  if ((mode & S_IWUSR) == 0) attr |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attr |= kAttrHidden;
  return attr;
}

uint16_t WithStoredBits(uint16_t attr, mode_t mode, bool have, uint16_t stored) {
  if (have) {
    attr |= stored & (kAttrHidden | kAttrSystem | kAttrArchive);
  } else if (S_ISREG(mode)) {
    attr |= kAttrArchive;
  }
  return attr;
}

uint16_t AttributeOf(const std::string& path, std::string_view name, mode_t mode) {
  uint16_t stored = 0;
  bool have = ReadStoredBits(path, &stored);
  return WithStoredBits(AttributeOfType(name, mode), mode, have, stored);
}

}  // namespace host

namespace {
void FatFromLocalTime(int64_t seconds, uint16_t* date, uint16_t* time);
}  // namespace

void FatFromTime(int64_t seconds, uint16_t* date, uint16_t* time) {
  // The files of a tree mostly share their times: the last few are kept,
  // so that the local time is worked out once for a run of equal ones (each
  // file brings three: written, read and created).
  struct Converted {
    int64_t seconds = INT64_MIN;
    uint16_t date = 0;
    uint16_t time = 0;
  };
  static thread_local Converted recent[4];
  static thread_local unsigned next = 0;
  for (const Converted& c : recent) {
    if (c.seconds == seconds) {
      *date = c.date;
      *time = c.time;
      return;
    }
  }
  Converted& c = recent[next++ % 4];
  FatFromLocalTime(seconds, &c.date, &c.time);
  c.seconds = seconds;
  *date = c.date;
  *time = c.time;
}

namespace {
void FatFromLocalTime(int64_t seconds, uint16_t* date, uint16_t* time) {
  time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr || local.tm_year < 80) {
    *date = (1 << 5) | 1;
    *time = 0;
    return;
  }
  if (local.tm_year > 207) {
    *date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    *time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  *date = static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                local.tm_mday);
  *time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}
}  // namespace

int64_t TimeFromFat(uint16_t date, uint16_t time) {
  struct tm local = {};
  local.tm_year = ((date >> 9) & 0x7F) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = (time >> 11) & 0x1F;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&local));
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*") return true;
  const auto fold = host::FoldAscii;
  // Greedy match with one backtrack point for the last "*" seen.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

struct Search {
  std::vector<FindEntry> entries;
  size_t next = 0;
};

std::map<uint16_t, Search>& Searches() {
  static std::map<uint16_t, Search> searches;
  return searches;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// An entry with hidden, system or directory set is returned only when the
// search attribute has each of those bits.
bool Passes(uint16_t entry_attr, uint16_t search_attr) {
  uint16_t exclusive = entry_attr & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (exclusive & ~search_attr) == 0;
}

// Fills `entry` for `name` in the open directory `dir_fd` at host folder
// `dir`. Returns 0, 18 when the name does not exist, or the code of a folder
// that cannot be searched (5 when its permissions forbid it).
// `dir_fd` may be AT_FDCWD, when the name is looked up by its full path.
// `depth` says how much is read (`search_attr` decides whether the stored
// bits are needed for kPresence); with kRecordAndOpen `*opened` gets the
// regular file opened for reading, or kNotOpened.
uint16_t Describe(int dir_fd, const std::string& dir, std::string_view name, FindEntry* entry,
                  FindDepth depth = FindDepth::kRecord, uint16_t search_attr = 0,
                  FileHandle* opened = nullptr) {
  if (opened != nullptr) *opened = kNotOpened;
  entry->name.assign(name);
  // The full path only where it is looked up by, or needed for the stored
  // bits or a code.
  std::string path;
  if (dir_fd == AT_FDCWD) path = host::Join(dir, name);
  const char* lookup = dir_fd == AT_FDCWD ? path.c_str() : entry->name.c_str();
  constexpr unsigned kFields = STATX_BASIC_STATS | STATX_BTIME;
  struct statx sx;
  if (statx(dir_fd, lookup, AT_SYMLINK_NOFOLLOW, kFields, &sx) != 0) {
    int err = errno;
    if (err == ENOENT || err == ENOTDIR) return rc::kNoMoreFiles;
    if (path.empty()) path = host::Join(dir, name);
    return CodeFromErrno(err, path.c_str());
  }
  // A link shows its target; one that leads nowhere is an empty file.
  const bool link = S_ISLNK(sx.stx_mode);
  bool dangling = false;
  if (link) {
    struct statx target;
    if (statx(dir_fd, lookup, 0, kFields, &target) == 0) {
      sx = target;
    } else {
      dangling = true;
    }
  }
  mode_t mode = dangling ? (S_IFREG | 0666) : sx.stx_mode;
  uint16_t attr = host::AttributeOfType(name, mode);
  constexpr uint16_t kHiddenSystem = kAttrHidden | kAttrSystem;
  bool stored_needed =
      depth != FindDepth::kPresence || (search_attr & kHiddenSystem) != kHiddenSystem;
  if (depth == FindDepth::kRecordAndOpen && S_ISREG(mode) && !dangling) {
    // Not waiting for a writer or taking a terminal, should the entry have
    // become a pipe or device since it was looked at.
    int fd = openat(dir_fd, lookup, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd > 0xFFFE) {
      close(fd);
    } else if (fd >= 0) {
      *opened = static_cast<FileHandle>(fd);
      uint16_t stored = 0;
      bool have = host::ReadStoredBitsOf(fd, &stored);
      attr = host::WithStoredBits(attr, mode, have, stored);
      stored_needed = false;
    }
  }
  if (stored_needed) {
    if (path.empty()) path = host::Join(dir, name);
    uint16_t stored = 0;
    bool have = host::ReadStoredBits(path, &stored);
    attr = host::WithStoredBits(attr, mode, have, stored);
  }
  entry->attr = attr;
  if (depth != FindDepth::kPresence) host::FillStatus(sx, entry);
  entry->device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  entry->inode = sx.stx_ino;
  entry->link = link;
  if (dangling) {
    entry->size = 0;
    entry->alloc_size = 0;
  }
  return rc::kOk;
}

// A host name holding a backslash cannot be written in a path here, where
// the backslash separates components: a search passes such an entry over.
bool Nameable(std::string_view name) { return name.find('\\') == std::string_view::npos; }

// Sorts entries into the search order (host::NameBefore), moving each entry
// once: the order is found on their positions, then the entries are put in
// place cycle by cycle, with no second list of them. A folder of very many
// entries is sorted in place, so that its listing needs nothing beside it.
void SortByName(std::vector<FindEntry>* entries) {
  std::vector<FindEntry>& e = *entries;
  const size_t n = e.size();
  if (n < 2) return;
  constexpr size_t kOrderedInPlace = 4096;
  if (n > kOrderedInPlace) {
    std::sort(e.begin(), e.end(),
              [](const FindEntry& a, const FindEntry& b) { return host::NameBefore(a.name, b.name); });
    return;
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return host::NameBefore(e[a].name, e[b].name); });
  // Position i takes the entry at order[i]; a position done is marked by
  // pointing at itself.
  for (size_t i = 0; i < n; ++i) {
    if (order[i] == i) continue;
    FindEntry held = std::move(e[i]);
    size_t at = i;
    while (order[at] != i) {
      size_t from = order[at];
      e[at] = std::move(e[from]);
      order[at] = static_cast<uint32_t>(at);
      at = from;
    }
    e[at] = std::move(held);
    order[at] = static_cast<uint32_t>(at);
  }
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint16_t Collect(std::string_view search_path, uint16_t attr, std::vector<FindEntry>* out) {
  size_t sep = std::string_view::npos;
  for (size_t i = search_path.size(); i-- > 0;) {
    if (host::IsSeparator(search_path[i])) {
      sep = i;
      break;
    }
  }
  std::string dos_dir;
  std::string_view pattern;
  if (sep != std::string_view::npos) {
    dos_dir = std::string(search_path.substr(0, sep + 1));
    pattern = search_path.substr(sep + 1);
  } else if (search_path.size() >= 2 && search_path[1] == ':') {
    dos_dir = std::string(search_path.substr(0, 2));
    pattern = search_path.substr(2);
  } else {
    dos_dir = "C:";
    pattern = search_path;
  }
  if (!HasWildcard(pattern) && !pattern.empty() && !host::HasDotComponent(search_path)) {
    // The common case of one name: the path exists as written, and its
    // folder need not be looked for first.
    std::string literal;
    FindEntry entry;
    if (host::LiteralPath(dos_dir, &literal) == rc::kOk &&
        Describe(AT_FDCWD, literal, pattern, &entry) == rc::kOk) {
      if (!Passes(entry.attr, attr)) return rc::kNoMoreFiles;
      out->push_back(std::move(entry));
      return rc::kOk;
    }
  }
  std::string dir;
  if (uint16_t code = ResolvePath(dos_dir, &dir)) return code;
  if (!HasWildcard(pattern)) {
    // One name: looked up by its full path, the folder read only when the
    // name is not there as written.
    if (pattern.empty()) return IsDirectory(dir) ? rc::kNoMoreFiles : rc::kPathNotFound;
    std::string name(pattern);
    FindEntry entry;
    uint16_t code = Describe(AT_FDCWD, dir, name, &entry);
    if (code == rc::kNoMoreFiles) {
      if (!IsDirectory(dir)) return rc::kPathNotFound;
      if (name == "." || name == "..") return rc::kNoMoreFiles;
      int error = 0;
      std::string folded = host::FindFolded(dir, name, &error);
      if (!folded.empty()) {
        code = Describe(AT_FDCWD, dir, folded, &entry);
      } else if (error != 0) {
        code = CodeFromErrno(error);
      }
    }
    if (code != rc::kOk) return code;
    if (!Passes(entry.attr, attr)) return rc::kNoMoreFiles;
    out->push_back(std::move(entry));
    return rc::kOk;
  }

  DIR* d = opendir(dir.c_str());
  if (d == nullptr) {
    int err = errno;
    return err == ENOENT || err == ENOTDIR ? rc::kPathNotFound : CodeFromErrno(err);
  }
  int fd = dirfd(d);
  bool root = dir == "/";

  // A folder that can be read but not searched (no execute permission)
  // describes none of its entries: the search fails as a whole.
  uint16_t failure = rc::kOk;
  std::vector<FindEntry> found;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    if (!Nameable(name) || !MatchesPattern(pattern, name)) continue;
    FindEntry entry;
    uint16_t code = Describe(fd, dir, name, &entry);
    if (code == rc::kNoMoreFiles) continue;  // gone since it was read
    if (code != rc::kOk) {
      failure = code;
      break;
    }
    if (Passes(entry.attr, attr)) found.push_back(std::move(entry));
  }
  if (failure == rc::kOk && !root && (attr & kAttrDirectory)) {
    for (const char* dots : {".", ".."}) {
      if (!MatchesPattern(pattern, dots)) continue;
      FindEntry entry;
      uint16_t code = Describe(fd, dir, dots, &entry);
      if (code == rc::kOk) {
        entry.attr &= static_cast<uint16_t>(~kAttrHidden);
        out->push_back(std::move(entry));
      } else if (code != rc::kNoMoreFiles) {
        failure = code;
        break;
      }
    }
  }
  closedir(d);
  if (failure != rc::kOk) {
    out->clear();
    return failure;
  }
  SortByName(&found);
  for (FindEntry& entry : found) out->push_back(std::move(entry));
  return out->empty() ? rc::kNoMoreFiles : rc::kOk;
}

uint16_t Deliver(Search* search, std::span<FindEntry> entries, uint16_t* count) {
  size_t n = 0;
  while (n < entries.size() && search->next < search->entries.size()) {
    entries[n++] = std::move(search->entries[search->next++]);
  }
  *count = static_cast<uint16_t>(n);
  return n == 0 ? rc::kNoMoreFiles : rc::kOk;
}

}  // namespace

uint16_t DosFindFirst(std::string_view search_path, uint16_t* handle, uint16_t attr,
                      std::span<FindEntry> entries, uint16_t* count) {
  *count = 0;
  if (entries.empty()) return rc::kInvalidParameter;
  uint16_t fault_code = 0;
  if (fault::FailsNow(fault::Point::kFindFirst, &fault_code)) return fault_code;
  auto& searches = Searches();
  uint16_t h = *handle;
  if (h == kNewSearchHandle) {
    h = 2;
    while (searches.count(h) != 0) ++h;
  } else if (h != kSystemSearchHandle && searches.count(h) == 0) {
    return rc::kInvalidHandle;
  }
  searches.erase(h);
  Search search;
  uint16_t code = Collect(search_path, attr, &search.entries);
  if (code != rc::kOk) return code;
  code = Deliver(&search, entries, count);
  searches[h] = std::move(search);
  *handle = h;
  return code;
}

uint16_t DosFindNext(uint16_t handle, std::span<FindEntry> entries, uint16_t* count) {
  *count = 0;
  auto it = Searches().find(handle);
  if (it == Searches().end()) return rc::kInvalidHandle;
  if (entries.empty()) return rc::kInvalidParameter;
  return Deliver(&it->second, entries, count);
}

uint16_t DosFindClose(uint16_t handle) {
  if (Searches().erase(handle) == 0) {
    return handle == kSystemSearchHandle ? rc::kOk : rc::kInvalidHandle;
  }
  return rc::kOk;
}

namespace {

void FillStamp(const struct statx& sx, DirectoryStamp* stamp) {
  stamp->device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  stamp->inode = sx.stx_ino;
  stamp->change_sec = sx.stx_ctime.tv_sec;
  stamp->change_nsec = sx.stx_ctime.tv_nsec;
  stamp->modify_sec = sx.stx_mtime.tv_sec;
  stamp->modify_nsec = sx.stx_mtime.tv_nsec;
}

}  // namespace

namespace host {

namespace {

// A directory changed within this long before it was read may change again
// and keep its times: file systems stamp changes with a coarse clock (a few
// milliseconds, whole seconds or two on some), so such a directory counts as
// recent and is read again where a change matters.
constexpr int64_t kRecentNs = 3'000'000'000;

// The file systems that stamp changes with the system's coarse clock to the
// nanosecond: there a change shows in the times once a few ticks of that
// clock have passed.
bool StampsWithTheClock(const struct statfs& fs) {
  switch (static_cast<uint64_t>(fs.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0xF2F52010:  // f2fs
      return true;
    default:
      return false;
  }
}

// How long a change of a directory on the device of `sx` (open as `fd`) may
// keep its times: known once per device.
int64_t RecentWindow(const struct statx& sx, int fd) {
  struct Known {
    uint64_t device = 0;
    int64_t window = 0;
  };
  static Known known[8];
  static unsigned next = 0;
  const uint64_t device = (static_cast<uint64_t>(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
  for (const Known& k : known) {
    if (k.window != 0 && k.device == device) return k.window;
  }
  int64_t window = kRecentNs;
  struct statfs fs;
  struct timespec tick;
  if (fstatfs(fd, &fs) == 0 && StampsWithTheClock(fs) &&
      clock_getres(CLOCK_REALTIME_COARSE, &tick) == 0) {
    // Three ticks, and at least 10 ms.
    window = std::max<int64_t>(3 * (tick.tv_sec * 1'000'000'000 + tick.tv_nsec), 10'000'000);
  }
  known[next++ % 8] = {device, window};
  return window;
}

}  // namespace

bool ChangedRecently(const struct statx& sx, int fd, const struct timespec& now) {
  int64_t window = RecentWindow(sx, fd);
  // Times kept in whole seconds are as coarse as the slowest clock.
  if (sx.stx_ctime.tv_nsec == 0 && sx.stx_mtime.tv_nsec == 0) window = kRecentNs;
  auto ns = [](int64_t sec, int64_t nsec) { return sec * 1'000'000'000 + nsec; };
  const int64_t latest = std::max(ns(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec),
                                  ns(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec));
  return latest >= ns(now.tv_sec, now.tv_nsec) - window;
}

bool FolderEntries::Next(std::string_view* name, unsigned char* type) {
  while (at_ >= end_) {
    if (buffer_ == nullptr) buffer_.reset(new char[kBufferSize]);
    ssize_t n = getdents64(fd_, buffer_.get(), kBufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at_ = 0;
    end_ = static_cast<size_t>(n);
  }
  const auto* e = reinterpret_cast<const struct dirent64*>(buffer_.get() + at_);
  at_ += e->d_reclen;
  *name = e->d_name;
  *type = e->d_type;
  return true;
}

bool StampOpenDirectory(int fd, DirectoryStamp* stamp) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct statx sx;
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS, &sx) != 0) return false;
  FillStamp(sx, stamp);
  stamp->recent = ChangedRecently(sx, fd, now);
  return true;
}

}  // namespace host

bool DirectoryStamp::SameAs(const DirectoryStamp& other) const {
  return device == other.device && inode == other.inode && change_sec == other.change_sec &&
         change_nsec == other.change_nsec && modify_sec == other.modify_sec &&
         modify_nsec == other.modify_nsec;
}

uint16_t StampDirectory(const std::string& host_dir, DirectoryStamp* stamp) {
  struct statx sx;
  if (statx(AT_FDCWD, host_dir.c_str(), 0, STATX_BASIC_STATS, &sx) != 0) {
    int err = errno;
    return err == ENOENT || err == ENOTDIR ? rc::kPathNotFound : CodeFromErrno(err);
  }
  if (!S_ISDIR(sx.stx_mode)) return rc::kPathNotFound;
  FillStamp(sx, stamp);
  return rc::kOk;
}

uint16_t ReadDirectory(const std::string& host_dir, uint16_t attr, std::vector<FindEntry>* entries,
                       DirectoryStamp* stamp) {
  entries->clear();
  int fd = open(host_dir.empty() ? "/" : host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return err == ENOENT || err == ENOTDIR ? rc::kPathNotFound : CodeFromErrno(err);
  }
  // The stamp comes before the entries, so that a change made while they are
  // read shows in the next stamp. Describing "." also fails, as a search
  // does, when the folder can be read but not searched.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  struct statx sx;
  if (statx(fd, ".", 0, STATX_BASIC_STATS, &sx) != 0) {
    uint16_t code = CodeFromErrno(errno);
    close(fd);
    return code;
  }
  FillStamp(sx, stamp);
  stamp->recent = host::ChangedRecently(sx, fd, now);

  // Hidden and system bits decide only when the search leaves such entries
  // out; then the stored bits are read for the entries not already out.
  const bool needs_stored = (attr & kAttrHidden) == 0 || (attr & kAttrSystem) == 0;
  constexpr unsigned kIdentity = STATX_TYPE | STATX_INO;
  host::FolderEntries listing(fd);
  std::string_view name;
  unsigned char d_type = 0;
  while (listing.Next(&name, &d_type)) {
    const char* c_name = name.data();  // ends in its NUL
    if (name == "." || name == ".." || !Nameable(name)) continue;
    FindEntry entry;
    mode_t type = 0;
    bool have_identity = false;
    if (d_type == DT_DIR) {
      type = S_IFDIR;
    } else if (d_type == DT_REG) {
      type = S_IFREG;
    } else if (d_type == DT_LNK || d_type == DT_UNKNOWN) {
      // A link shows its target; one that leads nowhere is an empty file.
      struct statx own;
      if (statx(fd, c_name, AT_SYMLINK_NOFOLLOW, kIdentity, &own) != 0) continue;
      entry.link = S_ISLNK(own.stx_mode);
      struct statx target;
      if (!entry.link) {
        target = own;
      } else if (statx(fd, c_name, 0, kIdentity, &target) != 0) {
        target.stx_mode = S_IFREG;
      }
      type = target.stx_mode & S_IFMT;
      if (S_ISDIR(target.stx_mode)) {
        entry.device = (static_cast<uint64_t>(target.stx_dev_major) << 32) | target.stx_dev_minor;
        entry.inode = target.stx_ino;
        have_identity = true;
      }
    } else {
      type = S_IFIFO;  // fifos, sockets and devices are all system entries
    }
    uint16_t bits = 0;
    if (S_ISDIR(type)) {
      bits |= kAttrDirectory;
    } else if (!S_ISREG(type)) {
      bits |= kAttrSystem;
    }
    if (name[0] == '.') bits |= kAttrHidden;
    if (!Passes(bits, attr)) continue;
    if (needs_stored) {
      uint16_t stored = 0;
      if (host::ReadStoredBits(host::Join(host_dir, name), &stored)) {
        bits |= stored & (kAttrHidden | kAttrSystem);
      }
      if (!Passes(bits, attr)) continue;
    }
    if (S_ISDIR(type) && !have_identity) {
      struct statx own;
      if (statx(fd, c_name, 0, kIdentity, &own) != 0) continue;  // gone since it was read
      entry.device = (static_cast<uint64_t>(own.stx_dev_major) << 32) | own.stx_dev_minor;
      entry.inode = own.stx_ino;
    }
    entry.attr = bits;
    entry.name = name;
    entries->push_back(std::move(entry));
  }
  close(fd);
  SortByName(entries);
  return entries->empty() ? rc::kNoMoreFiles : rc::kOk;
}

uint16_t OpenLookupFolder(std::string_view dos_dir, LookupFolder* folder) {
  CloseLookupFolder(folder);
  // As the search takes its folder at once: written as it exists.
  if (host::HasDotComponent(dos_dir)) return rc::kPathNotFound;
  std::string literal;
  if (uint16_t code = host::LiteralPath(dos_dir, &literal)) return code;
  int fd = open(literal.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    int err = errno;
    return err == ENOENT ? rc::kPathNotFound : CodeFromErrno(err, literal.c_str());
  }
  folder->fd = fd;
  folder->host = std::move(literal);
  return rc::kOk;
}

void CloseLookupFolder(LookupFolder* folder) {
  if (folder->fd >= 0) close(folder->fd);
  folder->fd = -1;
  folder->host.clear();
  folder->listing = 0;
  folder->names.clear();
  folder->names.shrink_to_fit();
  folder->listed.clear();
  folder->listed.shrink_to_fit();
  folder->next = 0;
}

namespace {

// The stamp of the open folder `fd`; false when it cannot be taken.
bool StampOf(int fd, DirectoryStamp* stamp) { return host::StampOpenDirectory(fd, stamp); }

// Reads the folder's listing; false when it cannot be read (a folder that
// cannot be searched cannot be read from here either).
bool ReadListing(const LookupFolder& folder) {
  folder.listing = 2;
  folder.names.clear();
  folder.listed.clear();
  folder.next = 0;
  int fd = openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // The stamp comes before the names, so that a change made while they are
  // read shows in the next one.
  if (!StampOf(fd, &folder.stamp)) {
    close(fd);
    return false;
  }
  host::FolderEntries entries(fd);
  std::string_view name;
  unsigned char type = 0;
  while (entries.Next(&name, &type)) {
    folder.listed.push_back({static_cast<uint32_t>(folder.names.size()),
                             static_cast<uint32_t>(name.size()), type});
    folder.names.append(name);
  }
  close(fd);
  folder.names.shrink_to_fit();
  std::sort(folder.listed.begin(), folder.listed.end(),
            [&](const LookupFolder::Listed& a, const LookupFolder::Listed& b) {
              return host::NameBefore(folder.NameOf(a), folder.NameOf(b));
            });
  folder.listing = 1;
  return true;
}

// Folded order alone: names equal but for ASCII case are equal here.
bool FoldedBefore(std::string_view a, std::string_view b) { return host::CompareFolded(a, b) < 0; }

// The listed names equal to `name` but for ASCII case (next to each other
// in the search order).
std::pair<std::vector<LookupFolder::Listed>::const_iterator,
          std::vector<LookupFolder::Listed>::const_iterator>
Listed(const LookupFolder& folder, std::string_view name) {
  auto first = std::lower_bound(folder.listed.begin(), folder.listed.end(), name,
                                [&](const LookupFolder::Listed& a, std::string_view b) {
                                  return FoldedBefore(folder.NameOf(a), b);
                                });
  auto last = std::upper_bound(first, folder.listed.end(), name,
                               [&](std::string_view a, const LookupFolder::Listed& b) {
                                 return FoldedBefore(a, folder.NameOf(b));
                               });
  return {first, last};
}

// True when the folder holds no name equal to `name` but for ASCII case, as
// its listing shows: read at the first such question, and again only once
// the folder has changed; false also when it cannot be read (the search then
// gives the answer and its code).
bool NoneFolded(const LookupFolder& folder, std::string_view name) {
  DirectoryStamp now;
  if (folder.listing == 1 && (folder.stamp.recent || !StampOf(folder.fd, &now) ||
                              !now.SameAs(folder.stamp))) {
    folder.listing = 0;
  }
  if (folder.listing == 0 && !ReadListing(folder)) return false;
  if (folder.listing != 1) return false;
  auto [first, last] = Listed(folder, name);
  return first == last;
}

// The presence of `name` from the folder's listing, for a search that takes
// hidden and system entries: true with `entry` filled for a file that is
// listed as written (a link is left to the look-up: it shows its target).
bool ListedFile(const LookupFolder& folder, std::string_view name, FindEntry* entry) {
  if (folder.listing == 0) ReadListing(folder);
  if (folder.listing != 1) return false;
  // The questions mostly come in the search order (a walk's files): the
  // search goes on from where the last one ended, in strides that double.
  const auto& listed = folder.listed;
  const size_t n = listed.size();
  auto before = [&](size_t i) { return host::NameBefore(folder.NameOf(listed[i]), name); };
  size_t low = 0;
  size_t high = n;
  size_t at = std::min(folder.next, n);
  if (at < n && before(at)) {
    size_t stride = 1;
    low = at + 1;
    while (low + stride - 1 < n && before(low + stride - 1)) {
      low += stride;
      stride *= 2;
    }
    high = std::min(n, low + stride - 1);
  } else if (at > 0 && !before(at - 1)) {
    high = at - 1;
  } else {
    low = at;
    high = at;
  }
  auto it = std::lower_bound(listed.begin() + static_cast<std::ptrdiff_t>(low),
                             listed.begin() + static_cast<std::ptrdiff_t>(high), name,
                             [&](const LookupFolder::Listed& a, std::string_view b) {
                               return host::NameBefore(folder.NameOf(a), b);
                             });
  folder.next = static_cast<size_t>(it - listed.begin());
  if (it != listed.end() && folder.NameOf(*it) == name) {
    if (it->type == DT_DIR || it->type == DT_LNK || it->type == DT_UNKNOWN) return false;
    entry->name.assign(name);
    entry->attr = host::AttributeOfType(name, it->type == DT_REG ? S_IFREG : S_IFIFO);
    entry->link = false;
    return true;
  }
  return false;
}

}  // namespace

uint16_t FindInFolder(const LookupFolder& folder, std::string_view name, uint16_t attr,
                      FindDepth depth, FindEntry* entry, FileHandle* opened) {
  if (opened != nullptr) *opened = kNotOpened;
  // A pattern, a name that the search folds into its path, and a search that
  // a test makes fail are the search's own.
  if (!folder.IsOpen() || name.empty() || name == "." || name == ".." ||
      fault::IsArmed(fault::Point::kFindFirst)) {
    return rc::kFileNotFound;
  }
  for (char c : name) {
    if (c == '*' || c == '?' || c == '\\' || c == '/') return rc::kFileNotFound;
  }
  constexpr uint16_t kHiddenSystem = kAttrHidden | kAttrSystem;
  if (depth == FindDepth::kPresence && (attr & kHiddenSystem) == kHiddenSystem &&
      ListedFile(folder, name, entry)) {
    return rc::kOk;
  }
  FileHandle file = kNotOpened;
  FileHandle* want = depth == FindDepth::kRecordAndOpen && opened != nullptr ? &file : nullptr;
  if (want == nullptr && depth == FindDepth::kRecordAndOpen) depth = FindDepth::kRecord;
  uint16_t code = Describe(folder.fd, folder.host, name, entry, depth, attr, want);
  if (code == rc::kNoMoreFiles) {
    // Not there as written: the search would look for it in another case.
    return NoneFolded(folder, name) ? rc::kNoMoreFiles : rc::kFileNotFound;
  }
  if (code != rc::kOk) return rc::kFileNotFound;
  if (!Passes(entry->attr, attr)) {
    if (file != kNotOpened) close(file);
    return rc::kNoMoreFiles;
  }
  if (opened != nullptr) *opened = file;
  return rc::kOk;
}
