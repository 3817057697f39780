#include <string>

#include "dirscan/scan_control.h"
#include "platform/paths.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string FullPath(const char* name, ScanControl* sc) {
  std::string rest;
  uint16_t drive_number = 0;
  if (name[0] >= 'A' && name[0] <= 'Z' && name[1] == ':') {
    sc->drive[0] = name[0];
    drive_number = static_cast<uint16_t>(name[0] - 0x40);
    rest = name + 2;
  } else {
    uint32_t map = 0;
    DosQCurDisk(&drive_number, &map);
    sc->drive[0] = static_cast<char>(drive_number + 0x40);
    rest = name;
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }

  std::string path;
  if (!rest.empty() && IsSeparator(rest[0])) {
    path = rest;
  } else {
    // A relative name goes behind the drive's current directory; for a drive
    // that has none the path stays at its root and the probe reports it.
    std::string dir;
    DosQCurDir(drive_number, &dir);
    path = "\\" + dir;
    if (!rest.empty() && path.back() != '\\') path += '\\';
    path += rest;
  }
  return std::string(sc->drive) + path;
}

void SplitWildcard(std::string* path, ScanControl* sc) {
  // The last component runs back to the last "\", never below the one that
  // follows the drive.
  for (size_t i = path->size(); i-- > 2;) {
    char c = (*path)[i];
    if (c == '\\') {
      bool has_wildcard = path->find_first_of("*?", i) != std::string::npos;
      if (has_wildcard) {
        sc->wildcard = true;
        sc->pattern = path->substr(i);
        path->resize(i);
        return;
      }
      break;
    }
  }
  sc->wildcard = false;
}
