/*
 * Turns a typed path into an absolute one with a drive, then separates the wildcard name and looks
 * up the real case of what remains. The split has to come before the lookup, since a wildcard left
 * in the path would be searched for as if it were a name.
 */
#include "dir/work_path.h"

#include "platform/find.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// "X:\" and shorter are a root.
constexpr size_t kRootLength = 3;

bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

WorkPath DirPreparePath(std::string typed) {
  // Done before the current directory is joined on, so that part keeps the case the system
  // reports.
  UpperCaseAscii(&typed);
  for (char& c : typed) {
    if (c == '/') c = '\\';
  }

  WorkPath work;
  std::string rest;
  if (typed.size() >= 2 && IsLetter(typed[0]) && typed[1] == ':') {
    work.drive = typed[0];
    rest = typed.substr(2);
  } else {
    uint16_t drive = kDriveC;
    DosQCurDisk(&drive, nullptr);
    work.drive = static_cast<char>('A' + drive - 1);
    rest = typed;
  }

  if (rest.empty() || rest[0] != '\\') {
    // Relative to the drive's current directory (none known: its root).
    std::string current;
    if (DosQCurDir(DriveNumber(work.drive), &current) != 0) current.clear();
    std::string absolute = "\\" + current;
    if (!rest.empty()) {
      // At the drive's root the text is already "\", and a second one would double the separator.
      if (absolute.back() != '\\') absolute += '\\';
      absolute += rest;
    }
    rest = absolute;
  }

  work.path = std::string{work.drive, ':'} + rest;
  if (work.path.size() > kRootLength) FoldDotComponents(&work.path);
  // "SRC\" names the directory SRC, as a shell's completion writes it.
  while (work.path.size() > kRootLength && work.path.back() == '\\') work.path.pop_back();
  return work;
}

bool IsRoot(const WorkPath& work) { return work.path.size() <= kRootLength; }

void DirSplitPattern(WorkPath* work) {
  if (!IsRoot(*work)) {
    size_t last = work->path.rfind('\\');
    if (last != std::string::npos &&
        work->path.find_first_of("*?", last + 1) != std::string::npos) {
      work->pattern = work->path.substr(last);
      work->pattern_set = true;
      work->path.resize(last);
    }
  }
  // Tested again because splitting "C:\*.C" at index 2 leaves just "C:"; pattern_set then protects
  // "\*.C" from the default.
  if (IsRoot(*work)) {
    work->path.resize(2);
    if (!work->pattern_set) work->pattern = kAllFiles;
  }
}

std::string DirRealCasePath(const std::string& path, uint16_t search_handle) {
  constexpr uint16_t kEveryEntry =
      kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrDirectory | kAttrArchive;
  std::string real = path.substr(0, 2);
  size_t at = 2;
  // `at` stands on the backslash before each component: 2, then 6, for "C:\SRC\LIB". A bare "C:"
  // skips the loop.
  while (at < path.size()) {
    size_t end = path.find('\\', at + 1);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(at + 1, end - at - 1);
    FindEntry entry;
    uint16_t handle = search_handle;
    uint16_t count = 0;
    // The search runs below the names already corrected, and the mask lets hidden and system
    // directories match too.
    if (!component.empty() && DosFindFirst(real + "\\" + component, &handle, kEveryEntry,
                                           std::span<FindEntry>(&entry, 1), &count) == 0) {
      DosFindClose(handle);
      component = entry.name;
    }
    real += "\\" + component;
    at = end;
  }
  return real;
}
