/*
 * Maps a host errno to a 16-bit result code through one switch, in which only ENOENT and EIO need
 * more than the number: the first looks at the file system again for the parent directory, the
 * second at the direction of the transfer.
 */
#include "platform/result_codes.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace {

// True when the folder that would hold `host_path` exists.
bool ParentExists(const char* host_path) {
  std::string path(host_path);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  // With trailing slashes gone, "/a/b/" gives "/a", "/a" gives "/" and a bare "b" gives ".", the
  // current directory.
  std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

uint16_t CodeFromErrno(int err, const char* host_path, IoDirection direction) {
  switch (err) {
    case 0:
      return rc::kOk;
    case ENOENT:
      // The stat in ParentExists may overwrite errno; err is a copy, so the choice made here is
      // unaffected.
      if (host_path != nullptr && !ParentExists(host_path)) return rc::kPathNotFound;
      return rc::kFileNotFound;
    case ENOTDIR:
      return rc::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return rc::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return rc::kAccessDenied;
    case EBADF:
      return rc::kInvalidHandle;
    case ENOMEM:
      return rc::kNotEnoughMemory;
    case EIO:
      return direction == IoDirection::kWrite ? rc::kWriteFault : rc::kReadFault;
    case EBUSY:
    case ETXTBSY:
      return rc::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return rc::kDiskFull;
    case EINVAL:
      return rc::kInvalidName;
    case ENOEXEC:
      return rc::kBadExeFormat;
    case ENAMETOOLONG:
      return rc::kNameTooLong;
    default:
      return rc::kGeneralFailure;
  }
}
