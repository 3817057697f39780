#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/attributes.h"
#include "platform/fault_injection.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/result_codes.h"

namespace {

void FlushStreamsFor(FileHandle handle) {
  if (handle == kStdOut || handle == kStdErr) {
    std::fflush(stdout);
    std::fflush(stderr);
  }
}

// The host path of an open handle, for its stored attribute bits.
std::string PathOfHandle(FileHandle handle) {
  return "/proc/self/fd/" + std::to_string(handle);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

uint16_t DosOpen(std::string_view name, FileHandle* handle, uint16_t* action,
                 uint32_t initial_size, uint16_t /*attribute*/, uint16_t open_flag,
                 uint16_t open_mode) {
  if ((open_flag & 0x0F) == kExistOpen && ((open_flag >> 4) & 0x0F) <= 1 &&
      (open_mode & 0x07) == kAccessRead && !host::HasDotComponent(name)) {
    // The common case, an existing file opened for reading under the name as
    // written: opened at once, without looking for the path first.
    std::string literal;
    if (host::LiteralPath(name, &literal) == rc::kOk) {
      int fd = open(literal.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        struct stat st;
        if (fd <= 0xFFFE && fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) {
          *handle = static_cast<FileHandle>(fd);
          if (action != nullptr) *action = kActionExisted;
          return rc::kOk;
        }
        close(fd);  // the full way below gives the answer
      }
    }
  }
  std::string path;
  if (uint16_t code = ResolvePath(name, &path)) return code;
  uint16_t if_exists = open_flag & 0x0F;
  uint16_t if_missing = (open_flag >> 4) & 0x0F;
  uint16_t access = open_mode & 0x07;
  if (if_exists > kExistReplace || if_missing > 1 || access > kAccessReadWrite) {
    return rc::kInvalidParameter;
  }
  int flags = access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
  flags |= O_CLOEXEC;

  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists) {
    if (if_exists == kExistFail) return rc::kOpenFailed;
    if (S_ISDIR(st.st_mode)) return rc::kAccessDenied;
    bool writing = access != kAccessRead || if_exists == kExistReplace;
    // Judged by the attribute, so that it holds for root as well.
    if (writing && (st.st_mode & S_IWUSR) == 0) return rc::kAccessDenied;
  } else {
    if (errno != ENOENT) return CodeFromErrno(errno, path.c_str());
    if (if_missing == 0) return CodeFromErrno(ENOENT, path.c_str());
  }

  int fd;
  uint16_t done;
  if (!exists) {
    fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    done = kActionCreated;
  } else {
    done = if_exists == kExistReplace ? kActionReplaced : kActionExisted;
    fd = open(path.c_str(), flags | (done == kActionReplaced ? O_TRUNC : 0));
  }
  if (fd < 0) return CodeFromErrno(errno, path.c_str());
  if (fd > 0xFFFE) {
    close(fd);
    return rc::kTooManyOpenFiles;
  }
  if (done != kActionExisted && ftruncate(fd, static_cast<off_t>(initial_size)) != 0) {
    int err = errno;
    close(fd);
    return CodeFromErrno(err, nullptr, IoDirection::kWrite);
  }
  *handle = static_cast<FileHandle>(fd);
  if (action != nullptr) *action = done;
  return rc::kOk;
}

uint16_t DosRead(FileHandle handle, void* buffer, uint32_t size, uint32_t* done) {
  return ReadToKnownEnd(handle, buffer, size, UINT64_MAX, done);
}

uint16_t ReadToKnownEnd(FileHandle handle, void* buffer, uint32_t size, uint64_t left,
                        uint32_t* done) {
  uint32_t total = 0;
  char* out = static_cast<char*>(buffer);
  // A test may make a file read fail part way: the bytes before the failure
  // are read, then the call fails as a bad disk makes it.
  uint16_t fault_code = 0;
  const uint32_t allowed =
      handle > kStdErr ? fault::BytesAllowed(fault::Point::kRead, size, &fault_code) : size;
  while (total < allowed) {
    ssize_t n = read(handle, out + total, allowed - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A failure after part of the data is still a failure: a short count
      // alone would read as the end of the file.
      *done = total;
      return CodeFromErrno(errno, nullptr, IoDirection::kRead);
    }
    if (n == 0) break;
    const bool short_read = static_cast<uint32_t>(n) < allowed - total;
    total += static_cast<uint32_t>(n);
    if (handle > kStdErr) fault::CountBytes(fault::Point::kRead, static_cast<uint32_t>(n));
    // A regular file read short at its known end is at its end.
    if (short_read && total >= left) break;
    // A terminal or pipe hands over what it has; do not wait for more.
    if (handle == kStdIn && isatty(handle)) break;
  }
  *done = total;
  if (allowed < size && total == allowed) fault::BytesAllowed(fault::Point::kRead, 1, &fault_code);
  return fault_code;
}

uint16_t DosWrite(FileHandle handle, const void* buffer, uint32_t size, uint32_t* done) {
  FlushStreamsFor(handle);
  uint32_t total = 0;
  const char* in = static_cast<const char*>(buffer);
  while (total < size) {
    uint16_t fault_code = 0;
    uint32_t allowed = fault::BytesAllowed(fault::Point::kWrite, size - total, &fault_code);
    if (fault_code != 0) {
      *done = total;
      return fault_code;
    }
    ssize_t n = write(handle, in + total, allowed);
    if (n > 0) fault::CountBytes(fault::Point::kWrite, static_cast<uint32_t>(n));
    if (n < 0) {
      if (errno == EINTR) continue;
      *done = total;
      return CodeFromErrno(errno, nullptr, IoDirection::kWrite);
    }
    total += static_cast<uint32_t>(n);
  }
  *done = total;
  return rc::kOk;
}

uint16_t DosChgFilePtr(FileHandle handle, int64_t distance, uint16_t method, uint64_t* position) {
  int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : method == 2 ? SEEK_END : -1;
  if (whence < 0) return rc::kInvalidParameter;
  off_t at = lseek(handle, static_cast<off_t>(distance), whence);
  if (at < 0) return errno == EINVAL ? rc::kInvalidParameter : CodeFromErrno(errno);
  if (position != nullptr) *position = static_cast<uint64_t>(at);
  return rc::kOk;
}

uint16_t DosNewSize(FileHandle handle, uint64_t size) {
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) {
    return errno == EINVAL ? rc::kAccessDenied : CodeFromErrno(errno, nullptr, IoDirection::kWrite);
  }
  return rc::kOk;
}

uint16_t DosClose(FileHandle handle) {
  if (close(handle) != 0 && errno == EBADF) return rc::kInvalidHandle;
  return rc::kOk;
}

uint16_t DosDelete(std::string_view name) {
  std::string path;
  if (uint16_t code = ResolvePath(name, &path)) return code;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return CodeFromErrno(errno, path.c_str());
  if (S_ISDIR(st.st_mode)) return rc::kAccessDenied;
  if (unlink(path.c_str()) != 0) return CodeFromErrno(errno, path.c_str());
  return rc::kOk;
}

uint16_t DosQFileInfo(FileHandle handle, uint16_t level, FileStatus* status) {
  if (level != 1) return rc::kInvalidParameter;
  struct statx sx;
  if (statx(handle, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
    return CodeFromErrno(errno);
  }
  host::FillStatus(sx, status);
  std::string link = PathOfHandle(handle);
  char target[4096];
  ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  std::string name = n > 0 ? BaseName(std::string(target, static_cast<size_t>(n))) : "";
  status->attr = host::AttributeOf(link, name, sx.stx_mode);
  return rc::kOk;
}

uint16_t DosSetFileInfo(FileHandle handle, uint16_t level, const FileStatus& status) {
  if (level != 1) return rc::kInvalidParameter;
  if (status.write_date == 0 && status.write_time == 0) return rc::kOk;
  struct stat st;
  if (fstat(handle, &st) != 0) return CodeFromErrno(errno);
  uint16_t date, time;
  FatFromTime(st.st_mtime, &date, &time);
  // A given date comes with its time, so that midnight can be set.
  if (status.write_date != 0) {
    date = status.write_date;
    time = status.write_time;
  } else {
    time = status.write_time;
  }
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(TimeFromFat(date, time));
  times[1].tv_nsec = 0;
  if (futimens(handle, times) != 0) return CodeFromErrno(errno);
  return rc::kOk;
}

uint16_t DosSetFileMode(std::string_view name, uint16_t attr) {
  std::string path;
  if (uint16_t code = ResolvePath(name, &path)) return code;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return CodeFromErrno(errno, path.c_str());

  const uint16_t kStored = kAttrHidden | kAttrSystem | kAttrArchive;
  uint16_t want = attr & kStored;
  uint16_t stored = 0;
  uint16_t have = host::ReadStoredBits(path, &stored)
                      ? (stored & kStored)
                      : (host::AttributeOf(path, BaseName(path), st.st_mode) & kStored);
  mode_t current = st.st_mode & 07777;
  if (have != want) {
    // The stored bits of a file can only be written while the file may be
    // written (for any user but root): a read-only file lends its owner the
    // write permission for the moment; its mode is set below.
    const mode_t before = current;
    if ((current & S_IWUSR) == 0 && chmod(path.c_str(), current | S_IWUSR) == 0) {
      current |= S_IWUSR;
    }
    if (!host::WriteStoredBits(path, want)) {
      if (current != before) chmod(path.c_str(), before);
      return rc::kAccessDenied;
    }
  }

  mode_t mode = st.st_mode & 07777;
  if (attr & kAttrReadOnly) {
    mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
  } else {
    mode |= S_IWUSR;
  }
  if (mode != current && chmod(path.c_str(), mode) != 0) {
    return CodeFromErrno(errno, path.c_str());
  }
  return rc::kOk;
}

uint16_t DosDupHandle(FileHandle handle, FileHandle* new_handle) {
  if (*new_handle == kNewHandle) {
    int fd = fcntl(handle, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return CodeFromErrno(errno);
    *new_handle = static_cast<FileHandle>(fd);
    return rc::kOk;
  }
  FlushStreamsFor(*new_handle);
  if (handle == *new_handle) return fcntl(handle, F_GETFD) < 0 ? rc::kInvalidHandle : rc::kOk;
  if (dup2(handle, *new_handle) < 0) return CodeFromErrno(errno);
  return rc::kOk;
}

uint16_t DosReplaceFile(std::string_view name, const void* data, size_t size) {
  std::string path;
  if (uint16_t code = ResolvePath(name, &path)) return code;
  // The new file goes beside the file itself, not beside a link to it, so
  // that the rename stays within one file system and the link survives.
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return CodeFromErrno(errno, path.c_str());
  std::string target = real;
  std::free(real);
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return CodeFromErrno(errno, target.c_str());
  if (S_ISDIR(st.st_mode)) return rc::kAccessDenied;
  if ((st.st_mode & S_IWUSR) == 0) return rc::kAccessDenied;

  std::string temp = target + ".zelnew.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return CodeFromErrno(errno, temp.c_str(), IoDirection::kWrite);
  auto fail = [&](int err) {
    close(fd);
    unlink(temp.c_str());
    return CodeFromErrno(err, nullptr, IoDirection::kWrite);
  };
  // Owner first: changing it may clear set-id bits that the mode then sets.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    // Only root may give a file away; an ordinary user keeps the group where
    // allowed and otherwise owns the new copy.
    (void)!fchown(fd, static_cast<uid_t>(-1), st.st_gid);
  }
  if (fchmod(fd, st.st_mode & 07777) != 0) return fail(errno);
  const char* in = static_cast<const char*>(data);
  size_t total = 0;
  while (total < size) {
    ssize_t n = write(fd, in + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    total += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return fail(errno);
  if (close(fd) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return CodeFromErrno(err, nullptr, IoDirection::kWrite);
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temp.c_str());
    return CodeFromErrno(err, target.c_str(), IoDirection::kWrite);
  }
  return rc::kOk;
}

void* AllocFileBuffer(size_t size) {
  uint16_t fault_code = 0;
  if (fault::FailsNow(fault::Point::kAlloc, &fault_code)) return nullptr;
  size_t rounded = (size + 4095) / 4096 * 4096;
  return std::aligned_alloc(4096, rounded == 0 ? 4096 : rounded);
}

void FreeFileBuffer(void* buffer) { std::free(buffer); }

void* AllocLargeBuffer(size_t size) {
  if (size < kLargePageSize) return AllocFileBuffer(size);
  uint16_t fault_code = 0;
  if (fault::FailsNow(fault::Point::kAlloc, &fault_code)) return nullptr;
  // The size a whole number of the alignment, as aligned_alloc asks; the
  // pages past the buffer are never touched and take no memory.
  return std::aligned_alloc(kLargePageSize,
                            (size + kLargePageSize - 1) / kLargePageSize * kLargePageSize);
}

void AskLargePages(void* buffer, size_t size) {
  const auto begin = reinterpret_cast<uintptr_t>(buffer);
  const uintptr_t first = (begin + kLargePageSize - 1) / kLargePageSize * kLargePageSize;
  const uintptr_t last = (begin + size) / kLargePageSize * kLargePageSize;
  // Refused where the kernel has no large pages: the buffer stays as it is.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
