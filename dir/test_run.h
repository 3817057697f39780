// Helpers for the ZELDIR tests: a run in-process with its output captured,
// fixed time stamps and the fields of a listing line.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dir/zeldir.h"
#include "platform/test_support.h"

struct DirRunResult {
  int status = 0;
  std::string out;
  std::string err;
};

inline DirRunResult RunDir(const std::vector<std::string>& args) {
  char* out_text = nullptr;
  char* err_text = nullptr;
  size_t out_size = 0;
  size_t err_size = 0;
  std::FILE* out = open_memstream(&out_text, &out_size);
  std::FILE* err = open_memstream(&err_text, &err_size);
  DirRunResult result;
  result.status = RunZelDir(args, out, err);
  std::fclose(out);
  std::fclose(err);
  result.out.assign(out_text, out_size);
  result.err.assign(err_text, err_size);
  std::free(out_text);
  std::free(err_text);
  return result;
}


// Every listed entry of the tests carries 2021-03-04 05:06:07.
inline constexpr const char* kStampText = "2021-03-04 05:06";
inline void SetStamp(const std::string& path) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = LocalTime(2021, 3, 4, 5, 6, 7);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline time_t ModificationTime(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

inline mode_t Permissions(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The stored hidden/system/archive bits, "" when there are none.
inline std::string StoredBits(const std::string& path) {
  char text[32];
  ssize_t n = getxattr(path.c_str(), "user.zel.dosattrib", text, sizeof text);
  return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}
inline bool StoreBits(const std::string& path, const char* bits) {
  return setxattr(path.c_str(), "user.zel.dosattrib", bits, std::char_traits<char>::length(bits),
                  0) == 0;
}

// The 43-character name field: `text` padded with spaces.
inline std::string Field(const std::string& text) {
  std::string field = text;
  if (field.size() < 43) field.resize(43, ' ');
  return field;
}

// The output without its last line, the FREE AREA figure, which moves with
// the disk; that line is checked for its form.
inline std::string WithoutFreeArea(const std::string& out) {
  const std::string kLead = "*** FREE AREA     : ";
  size_t at = out.rfind(kLead);
  if (at == std::string::npos || out.compare(out.size() - 6, 6, " byte\n") != 0) {
    return out + "<no FREE AREA line>";
  }
  std::string figure = out.substr(at + kLead.size(), out.size() - 6 - at - kLead.size());
  if (figure.empty() || figure.find_first_not_of("0123456789") != std::string::npos) {
    return out + "<bad FREE AREA figure>";
  }
  return out.substr(0, at);
}

inline const char* kDriveLines =
    "*** DRIVE NAME    : C\n"
    "*** VOLUME LABEL  : \n"
    "\n";
