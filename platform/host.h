// Pieces of the platform layer shared between its files; not for programs.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "platform/find.h"

namespace host {

// "\" and "/" both separate the components of a path.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// ASCII letter a-z folded to A-Z.
inline char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII case-insensitive equality (a-z folded to A-Z).
bool EqualFolded(std::string_view a, std::string_view b);

// Eight bytes with the letters a-z folded to A-Z.
inline uint64_t FoldAscii8(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low7 = x & (0x7F * kOnes);
  // Bit 7 of a byte set where its low seven bits are at least 'a', and
  // where they are beyond 'z'; a byte with bit 7 set is no letter.
  const uint64_t from_a = low7 + (0x80 - 'a') * kOnes;
  const uint64_t past_z = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = from_a & ~past_z & ~x & (0x80 * kOnes);
  return x - (lower >> 2);
}

// The folded names compared: below 0 when `a` comes first, 0 when they are
// equal but for ASCII case. Eight bytes at a time: the names of a folder
// often share a long beginning.
inline int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x == y) continue;
    x = FoldAscii8(x);
    y = FoldAscii8(y);
    // In memory order the first byte that differs decides.
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; i < n; ++i) {
    auto x = static_cast<unsigned char>(FoldAscii(a[i]));
    auto y = static_cast<unsigned char>(FoldAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The search order: names by their folded form, ties by bytes.
inline bool NameBefore(std::string_view a, std::string_view b) {
  const int c = CompareFolded(a, b);
  return c != 0 ? c < 0 : a < b;
}

// The name in directory `dir` equal to `name` but for ASCII case, first in
// the search order; "" when there is none, or when the folder cannot be read
// (then `*error`, when given, is set to its errno).
std::string FindFolded(const std::string& dir, std::string_view name, int* error = nullptr);

// True when a folder whose times are in `sx` (open as `fd`), read at `now`
// (the coarse clock), changed so shortly before that a further change could
// leave its times as they are.
bool ChangedRecently(const struct statx& sx, int fd, const struct timespec& now);
// The stamp of the open folder `fd`, taken now; false when it cannot be.
bool StampOpenDirectory(int fd, DirectoryStamp* stamp);

// The entries of an open folder as the system gives them, "." and ".."
// among them: no stream and no status of its own, as a directory stream
// takes. Next gives false at the end, or where the folder cannot be read.
class FolderEntries {
 public:
  explicit FolderEntries(int fd) : fd_(fd) {}
  bool Next(std::string_view* name, unsigned char* type);

 private:
  static constexpr size_t kBufferSize = 32768;
  int fd_;
  std::unique_ptr<char[]> buffer_;  // not cleared: the system fills it
  size_t at_ = 0;
  size_t end_ = 0;
};

// Joins a host folder and a name.
std::string Join(const std::string& dir, std::string_view name);

// The host path that `dos_path` names when each of its components exists as
// written (drive, current directory and separators taken care of, nothing
// looked up); 15 for another drive, 123 for an empty name.
uint16_t LiteralPath(std::string_view dos_path, std::string* host_path);
// True when a component of `path` is "." or "..", which the host resolves
// through links where this system folds them in the text.
bool HasDotComponent(std::string_view path);

// True when `path` exists (symbolic links followed or not).
bool Exists(const std::string& path);

}  // namespace host
