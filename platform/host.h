// Pieces of the platform layer shared between its files; not for programs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <ctime>

#include "platform/find.h"

namespace host {

// "\" and "/" both separate the components of a path.
inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// ASCII letter a-z folded to A-Z.
inline char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// ASCII case-insensitive equality and ordering (a-z folded to A-Z).
bool EqualFolded(std::string_view a, std::string_view b);
// The search order: names by their folded form, ties by bytes.
bool NameBefore(std::string_view a, std::string_view b);
// The first place where `a` and `b` differ but for ASCII case (the shorter
// length when one begins the other).
size_t FoldedMismatch(std::string_view a, std::string_view b);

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
  int fd_;
  std::vector<char> buffer_;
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
