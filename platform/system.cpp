/*
 * Answers system calls from the C library and POSIX, keeping no state but the beep hook, which
 * diverts DosBeep from the terminal.
 */
#include "platform/system.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/paths.h"
#include "platform/result_codes.h"

namespace {
BeepHook g_beep_hook = nullptr;
}  // namespace

uint16_t DosGetCp() {
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset; the first non-empty one decides, so LC_ALL=C with
    // LANG=ja_JP gives 437.
    if (value != nullptr && *value != '\0') return std::strncmp(value, "ja", 2) == 0 ? 932 : 437;
  }
  return 437;
}

void DosSleep(uint32_t milliseconds) {
  struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                          static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal cuts the sleep short and leaves the remainder in `wait`, so the loop sleeps only what
  // is left.
  while (nanosleep(&wait, &wait) != 0) {
  }
}

void SetBeepHook(BeepHook hook) { g_beep_hook = hook; }

void DosBeep(uint16_t hertz, uint16_t milliseconds) {
  if (g_beep_hook != nullptr) {
    g_beep_hook(hertz, milliseconds);
    return;
  }
  if (isatty(STDERR_FILENO)) {
    // write() bypasses the stdio buffer, so pending text must go out first to keep its order.
    std::fflush(stderr);
    ssize_t ignored = write(STDERR_FILENO, "\a", 1);
    (void)ignored;
  }
}

void DosExit(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  // The mask turns -1 into 255.
  std::exit(code & 0xFF);
}

uint16_t DosQFSInfo(uint16_t drive, uint16_t level, FsInfo* info) {
  if (drive != 0 && drive != kDriveC) return rc::kInvalidDrive;
  if (level == 2) {
    info->label.clear();
    return rc::kOk;
  }
  if (level != 1) return rc::kInvalidParameter;
  struct statvfs fs;
  if (statvfs("/", &fs) != 0) return CodeFromErrno(errno);
  // One block counts as a one-sector unit, because f_blocks is in units of f_frsize.
  info->sectors_per_unit = 1;
  info->bytes_per_sector = static_cast<uint32_t>(fs.f_frsize);
  info->units = fs.f_blocks;
  info->units_available = fs.f_bavail;
  return rc::kOk;
}
