#include "dirscan/zeldir.h"

#include <cstdio>
#include <exception>
#include <string>

#include "dirscan/scan_control.h"
#include "platform/find.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

void Start(ScanControl* sc, uint16_t skip, uint16_t mode, unsigned char* buffer, uint16_t size) {
  sc->find_handle = DosGetMachineMode() == 1 ? kNewSearchHandle : kSystemSearchHandle;
  sc->skip = skip;
  sc->index = 0;
  char files = static_cast<char>(mode >> 8);
  char walk = static_cast<char>(mode & 0xFF);
  sc->attributes = files == 'H' ? kFilesHidden : files == 'S' ? kFilesHiddenSystem : kFilesNormal;
  sc->kind = walk == 'B' ? kKindDescribe : kKindList;
  sc->recurse = walk == 'A';
  sc->out = buffer;
  sc->space = size;
  sc->full = false;
}

void Scan(ScanControl* sc, char* path_name) {
  UpperCaseAscii(path_name);
  std::string& path = sc->path;
  path = FullPath(path_name, sc);
  if (path.size() <= 3) {
    path.resize(2);
    sc->wildcard = true;
    sc->pattern = "\\*.*";
  } else {
    FoldDotComponents(&path);
    // A typed trailing separator ("src/") names the directory itself.
    while (path.size() > 2 && path.back() == '\\') path.pop_back();
    SplitWildcard(&path, sc);
  }

  bool root = path.size() == 2;
  // The host path is found once, for the probe and for the walk: the typed
  // part of the path is upper-cased, and each of its components that is not
  // there as written is looked for in its whole directory.
  sc->host_code = ResolvePath(path + "\\", &sc->host);
  FindEntry probe;
  if (!root) {
    uint16_t handle = sc->find_handle;
    uint16_t n = 0;
    // Looked for under its host path, it is found as under the typed one.
    const std::string& probed = sc->host_code == 0 ? sc->host : path;
    uint16_t code = DosFindFirst(probed, &handle, sc->attributes | kAttrDirectory,
                                 std::span<FindEntry>(&probe, 1), &n);
    DosFindClose(handle);
    if (code != 0 || n == 0) {
      std::fprintf(stderr, "ZELDIRD01 : FILE NOT FOUND !!!\n");
      std::fflush(stderr);
      // A path that is gone on a later call of a scan (removed meanwhile)
      // ends the scan where it stood: the caller keeps its count of what it
      // was given and can close its report.
      sc->index = sc->skip;
      return;
    }
  }

  if (root || (probe.attr & kAttrDirectory) != 0) {
    if (!sc->wildcard) {
      sc->wildcard = true;
      sc->pattern = "\\*.*";
    }
    if (sc->kind == kKindList) {
      if (!root) {
        sc->has_top_id = true;
        sc->top_id = {probe.device, probe.inode};
      }
      WalkDirectory(sc);
    } else {
      EmitPath(sc, path, 'P') && EmitPath(sc, sc->pattern.substr(1), 'W');
      // A description that did not fit whole is no description.
      sc->index = sc->full ? 0 : 1;
    }
    return;
  }

  // A single file: its directory, then the file as the system names it.
  size_t cut = path.rfind('\\');
  if (cut != std::string::npos && cut >= 2) path.resize(cut);
  if (sc->skip == 0) {
    EmitPath(sc, path, 'P') && EmitFile(sc, probe.name);
  }
  sc->index = sc->full ? 0 : 1;
}

}  // namespace

extern "C" uint16_t ZELDIR(uint16_t* count, char* path_name, uint16_t mode, unsigned char* buffer,
                           uint16_t size) {
  if (count == nullptr || path_name == nullptr || (buffer == nullptr && size != 0)) return 0;
  ScanControl sc;
  Start(&sc, *count, mode, buffer, size);
  try {
    Scan(&sc, path_name);
  } catch (const std::exception&) {
    // Nothing may leave the routine by an exception; what was counted stands.
    sc.full = true;
  }
  *count = static_cast<uint16_t>(sc.index);
  return sc.index > sc.skip ? static_cast<uint16_t>(sc.index - sc.skip) : 0;
}
