#include "flc/pairing.h"

#include <new>
#include <vector>

#include "dirscan/scan_entries.h"
#include "flc/command_line.h"
#include "flc/file_info.h"
#include "platform/paths.h"

namespace {

// The resolution area and the listing buffer take the largest size a scan
// call can be given, so that a path of any length the system allows fits in
// them whole (and a big tree is re-walked for few batches).
constexpr uint16_t kResolveAreaSize = 0xFFFF;
constexpr uint16_t kScanBufferSize = 0xFFFF;

constexpr const char* kAllFiles = "*.*";

std::vector<char> Writable(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}

// The directory followed by one backslash.
std::string WithSeparator(const std::string& directory) {
  if (!directory.empty() && directory.back() == '\\') return directory;
  return directory + "\\";
}

// The position of the backslash behind the directory.
size_t BasePosition(const std::string& directory) {
  if (!directory.empty() && directory.back() == '\\') return directory.size() - 1;
  return directory.size();
}

// The folder of the current relative path on each side, opened when a file
// in it is first looked up and closed when the walk moves on.
class FolderPair {
 public:
  FolderPair() = default;
  FolderPair(const FolderPair&) = delete;
  FolderPair& operator=(const FolderPair&) = delete;
  ~FolderPair() {
    for (LookupFolder& folder : folders_) CloseLookupFolder(&folder);
  }

  // The open folder `top` + `relative` of `side`; nullptr when it cannot be
  // opened as written (its files are then looked up by their paths).
  const LookupFolder* For(int side, const std::string& top, const std::string& relative) {
    if (!tried_[side] || held_[side] != relative) {
      tried_[side] = true;
      held_[side] = relative;
      OpenLookupFolder(top + relative, &folders_[side]);
    }
    return folders_[side].IsOpen() ? &folders_[side] : nullptr;
  }

 private:
  LookupFolder folders_[2];
  std::string held_[2];
  bool tried_[2] = {false, false};
};

}  // namespace

bool FlcResolvePath(const FlcRun& run, const std::string& path, ResolvedPath* resolved) {
  std::vector<unsigned char> area(kResolveAreaSize);
  std::vector<char> text = Writable(path);
  uint16_t count = 0;
  if (run.scan(&count, text.data(), ZeldirMode('B', 'S'), area.data(), kResolveAreaSize) == 0) {
    return false;
  }
  ScanEntryReader reader(area.data(), area.size());
  ScanEntry directory;
  ScanEntry name;
  if (!reader.Next(&directory) || directory.kind != kEntryPath || !reader.Next(&name) ||
      name.kind == kEntryPath) {
    return false;
  }
  resolved->directory = std::string(directory.name);
  resolved->name = std::string(name.name);
  resolved->pattern = name.kind == kEntryPattern;
  return true;
}

PairPlan FlcChoosePairing(const ResolvedPath& path1, const ResolvedPath& path2, bool subdirs) {
  PairPlan plan;
  if (!path1.pattern && !path2.pattern) {
    plan.kind = kPairFiles;
    return plan;
  }
  if (path1.pattern && path2.pattern) {
    plan.kind = kPairPatterns;
    plan.name = path1.name == kAllFiles ? path2.name : path1.name;
  } else {
    plan.kind = kPairFileAndDirectory;
    plan.name = path1.pattern ? path2.name : path1.name;
  }
  if (subdirs) plan.kind += 2;
  return plan;
}

void FlcWalkPairs(FlcRun* run, const PairPlan& plan, const ResolvedPath& path1,
                  const ResolvedPath& path2) {
  std::vector<unsigned char> scan;
  try {
    scan.resize(kScanBufferSize);
  } catch (const std::bad_alloc&) {
    std::fprintf(run->err, "ZELCMP021 : MEMORY ALLOCATE ERROR\n");
    return;
  }

  const ResolvedPath* paths[2] = {&path1, &path2};
  std::string pair[2];
  size_t base[2];
  for (int k = 0; k < 2; ++k) {
    const std::string& name = plan.kind == kPairFiles ? paths[k]->name : plan.name;
    pair[k] = WithSeparator(paths[k]->directory) + name;
    base[k] = BasePosition(paths[k]->directory);
  }
  if (plan.kind == kPairFiles || plan.kind == kPairFileAndDirectory) {
    FlcCompareFileInfo(run, pair[0], pair[1], kFlcPassTree1);
    return;
  }

  // Pass 1 pairs every file under tree 1 with the file of the same relative
  // path under tree 2; pass 0 walks tree 2 for the files tree 1 lacks.
  const std::string prefix[2] = {pair[0].substr(0, base[0]), pair[1].substr(0, base[1])};
  // The files are looked up below the host paths of the two directories:
  // typed components were upper-cased, and each of them would otherwise be
  // searched for without regard to case at every look-up.
  std::string lookup[2];
  for (int k = 0; k < 2; ++k) {
    // With its separator, a drive alone ("C:") names the root.
    if (ResolvePath(prefix[k] + "\\", &lookup[k]) != 0) {
      lookup[k] = prefix[k];
    }
  }
  uint16_t mode = ZeldirMode(plan.kind == kPairPatterns ? ' ' : 'A', 'S');
  // The folders of the current relative path on both sides, held open while
  // the walk is in them: the files are looked up and opened in there, not
  // by their whole paths.
  FolderPair folders;
  // The names shown and the paths looked up, made anew for each file.
  std::string shown[2];
  std::string path[2];
  size_t folder_length[2][2] = {};
  // Each file's name goes behind its folder's.
  auto enter_folder = [&](const std::string& relative) {
    for (int side = 0; side < 2; ++side) {
      shown[side].assign(prefix[side]).append(relative);
      path[side].assign(lookup[side]).append(relative);
      folder_length[side][0] = shown[side].size();
      folder_length[side][1] = path[side].size();
    }
  };
  for (int k = 0; k < 2; ++k) {
    int pass = k == 0 ? kFlcPassTree1 : kFlcPassTree2;
    // The scan upper-cases its path in place, so it gets a copy of its own;
    // each call of the scan gets the same text.
    std::vector<char> text = Writable(pair[k]);
    std::string relative = "\\";
    enter_folder(relative);
    uint16_t count = 0;
    while (uint16_t files = run->scan(&count, text.data(), mode, scan.data(), kScanBufferSize)) {
      ScanEntryReader reader(scan.data(), scan.size());
      ScanEntry entry;
      for (uint16_t seen = 0; seen < files && reader.Next(&entry);) {
        if (entry.kind == kEntryPath) {
          relative.assign(entry.name.size() > base[k] ? entry.name.substr(base[k]) : "");
          relative += '\\';
          enter_folder(relative);
        } else if (entry.kind == kEntryFile) {
          ++seen;
          for (int side = 0; side < 2; ++side) {
            shown[side].resize(folder_length[side][0]);
            shown[side].append(entry.name);
            path[side].resize(folder_length[side][1]);
            path[side].append(entry.name);
          }
          // Tree 2's pass asks only tree 1 whether it holds the file.
          const LookupFolder* folder1 = folders.For(0, lookup[0], relative);
          const LookupFolder* folder2 = k == 0 ? folders.For(1, lookup[1], relative) : nullptr;
          FlcComparePair(run, {shown[0], path[0], folder1, entry.name},
                         {shown[1], path[1], folder2, entry.name}, pass);
        }
      }
    }
  }
}

void FlcResolveAndPair(FlcRun* run) {
  ResolvedPath path1;
  ResolvedPath path2;
  if (!FlcResolvePath(*run, run->settings.path1, &path1) ||
      !FlcResolvePath(*run, run->settings.path2, &path2)) {
    PrintFlcUsage(run->err);
    return;
  }
  PairPlan plan = FlcChoosePairing(path1, path2, run->settings.subdirs);
  FlcWalkPairs(run, plan, path1, path2);
}
