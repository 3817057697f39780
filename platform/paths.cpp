#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/find.h"
#include "platform/host.h"
#include "platform/result_codes.h"

namespace host {

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

namespace {

// An answer of FindFolded and the stamp of its directory when it was read:
// it holds while the directory shows the same stamp. A path typed in upper
// case is resolved through the same big directories again and again (the
// scan routine resolves its path at every call).
struct FoldedAnswer {
  std::string dir;
  std::string folded;  // the name asked for, folded
  std::string best;
  DirectoryStamp stamp;
};

constexpr size_t kFoldedAnswers = 16;

std::vector<FoldedAnswer>& FoldedAnswers() {
  static std::vector<FoldedAnswer> answers;
  return answers;
}

std::string FoldedText(std::string_view name) {
  std::string text(name);
  for (char& c : text) c = FoldAscii(c);
  return text;
}

}  // namespace

std::string FindFolded(const std::string& dir, std::string_view name, int* error) {
  const std::string path = dir.empty() ? "/" : dir;
  std::string folded = FoldedText(name);
  std::vector<FoldedAnswer>& answers = FoldedAnswers();
  for (size_t i = 0; i < answers.size(); ++i) {
    FoldedAnswer& a = answers[i];
    if (a.dir != path || a.folded != folded) continue;
    DirectoryStamp now;
    if (!a.stamp.recent && StampDirectory(path, &now) == rc::kOk && now.SameAs(a.stamp)) {
      return a.best;
    }
    answers.erase(answers.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return {};
  }
  // The stamp comes before the names, so that a change made while they are
  // read shows in the next one.
  FoldedAnswer answer;
  const bool stamped = StampOpenDirectory(fd, &answer.stamp);
  std::string best;
  FolderEntries entries(fd);
  std::string_view candidate;
  unsigned char type = 0;
  while (entries.Next(&candidate, &type)) {
    if (!EqualFolded(candidate, name)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  close(fd);
  if (stamped && !answer.stamp.recent) {
    if (answers.size() == kFoldedAnswers) answers.erase(answers.begin());
    answer.dir = path;
    answer.folded = std::move(folded);
    answer.best = best;
    answers.push_back(std::move(answer));
  }
  return best;
}

std::string Join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace host

namespace {

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void SplitComponents(std::string_view path, std::vector<std::string>* parts) {
  size_t i = 0;
  while (i < path.size()) {
    while (i < path.size() && host::IsSeparator(path[i])) ++i;
    size_t start = i;
    while (i < path.size() && !host::IsSeparator(path[i])) ++i;
    if (i == start) break;
    std::string_view part = path.substr(start, i - start);
    if (part == ".") continue;
    if (part == "..") {
      if (!parts->empty()) parts->pop_back();
      continue;
    }
    parts->emplace_back(part);
  }
}

}  // namespace

namespace {

uint16_t SplitPath(std::string_view dos_path, std::vector<std::string>* parts) {
  std::string_view rest = dos_path;
  bool had_drive = false;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    if (rest[0] != 'C' && rest[0] != 'c') return rc::kInvalidDrive;
    rest.remove_prefix(2);
    had_drive = true;
  }
  if (rest.empty() && !had_drive) return rc::kInvalidName;
  if (rest.empty() || !host::IsSeparator(rest[0])) SplitComponents(CurrentDirectory(), parts);
  SplitComponents(rest, parts);
  return rc::kOk;
}

std::string JoinComponents(const std::vector<std::string>& parts) {
  std::string path;
  for (const std::string& p : parts) {
    path += '/';
    path += p;
  }
  if (path.empty()) path = "/";
  return path;
}

}  // namespace

namespace host {

bool HasDotComponent(std::string_view path) {
  // Only a period can begin one: look at each period and its neighbours.
  for (size_t at = path.find('.'); at != std::string_view::npos; at = path.find('.', at + 1)) {
    if (at > 0 && !IsSeparator(path[at - 1])) continue;
    size_t after = at + 1;
    if (after < path.size() && path[after] == '.') ++after;
    if (after == path.size() || IsSeparator(path[after])) return true;
  }
  return false;
}

uint16_t LiteralPath(std::string_view dos_path, std::string* host_path) {
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':' && (rest[0] == 'C' || rest[0] == 'c')) rest.remove_prefix(2);
  if (rest.empty() || !IsSeparator(rest[0]) || HasDotComponent(rest)) {
    std::vector<std::string> parts;
    if (uint16_t code = SplitPath(dos_path, &parts)) return code;
    *host_path = JoinComponents(parts);
    return rc::kOk;
  }
  // An absolute path: its separators made "/" and runs of them one, as the
  // components would be joined again.
  std::string& path = *host_path;
  const size_t size = rest.size();
  path.resize(size);
  const char* in = rest.data();
  char* out = path.data();
  // Eight bytes at a time: each "\\" made "/", and two separators in a row
  // noted (bit 7 of a byte is set where the byte is a separator).
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  auto equal_bytes = [](uint64_t v, uint64_t pattern) {
    const uint64_t x = v ^ pattern;
    return ~(((x & kLow7) + kLow7) | x) & kHigh;
  };
  bool doubled = false;
  bool last_separator = false;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t v;
    std::memcpy(&v, in + i, 8);
    const uint64_t backslash = equal_bytes(v, 0x5C5C5C5C5C5C5C5Cull);
    const uint64_t mask = (backslash >> 7) * 0xFF;
    v = (v & ~mask) | (0x2F2F2F2F2F2F2F2Full & mask);
    std::memcpy(out + i, &v, 8);
    const uint64_t slash = equal_bytes(v, 0x2F2F2F2F2F2F2F2Full);
    doubled = doubled || (slash & (slash << 8)) != 0 || (last_separator && (slash & 0x80) != 0);
    last_separator = (slash >> 63) != 0;
  }
  for (; i < size; ++i) {
    const char c = in[i] == '\\' ? '/' : in[i];
    doubled = doubled || (c == '/' && last_separator);
    last_separator = c == '/';
    out[i] = c;
  }
  if (doubled || (size > 1 && last_separator)) {
    // Runs of separators become one, and a trailing one goes.
    size_t n = 0;
    for (size_t k = 0; k < size; ++k) {
      if (out[k] != '/' || n == 0 || out[n - 1] != '/') out[n++] = out[k];
    }
    if (n > 1 && out[n - 1] == '/') --n;
    path.resize(n);
  }
  return rc::kOk;
}

}  // namespace host

uint16_t ResolvePath(std::string_view dos_path, std::string* host_path) {
  std::vector<std::string> parts;
  if (uint16_t code = SplitPath(dos_path, &parts)) return code;
  std::string path = JoinComponents(parts);
  // The common case: every component exists as written.
  if (host::Exists(path)) {
    *host_path = path;
    return rc::kOk;
  }

  // Otherwise each component is taken as written when it exists, else the
  // first name that differs from it only in ASCII case.
  std::string resolved;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string candidate = resolved + "/" + parts[i];
    if (!host::Exists(candidate)) {
      std::string folded = host::FindFolded(resolved.empty() ? "/" : resolved, parts[i]);
      if (!folded.empty()) candidate = resolved + "/" + folded;
    }
    resolved = candidate;
  }
  *host_path = resolved.empty() ? "/" : resolved;
  return rc::kOk;
}

std::string ProgramFolder() {
  std::vector<char> buffer(PATH_MAX);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return ".";
  std::string exe(buffer.data(), static_cast<size_t>(n));
  size_t slash = exe.rfind('/');
  return slash == 0 ? "/" : exe.substr(0, slash);
}

uint16_t DosQCurDisk(uint16_t* drive, uint32_t* drive_map) {
  if (drive != nullptr) *drive = kDriveC;
  if (drive_map != nullptr) *drive_map = 0x4;
  return rc::kOk;
}

uint16_t DosSelectDisk(uint16_t drive) { return drive == kDriveC ? rc::kOk : rc::kInvalidDrive; }

uint16_t DosQCurDir(uint16_t drive, std::string* dir) {
  if (drive != 0 && drive != kDriveC) return rc::kInvalidDrive;
  std::string cwd = CurrentDirectory();
  dir->clear();
  for (size_t i = 1; i < cwd.size(); ++i) dir->push_back(cwd[i] == '/' ? '\\' : cwd[i]);
  return rc::kOk;
}

uint16_t DosChDir(std::string_view path) {
  std::string host_path;
  if (uint16_t code = ResolvePath(path, &host_path)) return code;
  if (chdir(host_path.c_str()) != 0) {
    return errno == ENOENT ? rc::kPathNotFound : CodeFromErrno(errno, host_path.c_str());
  }
  return rc::kOk;
}
