#include "dir/zeldir.h"

#include "dir/changes.h"
#include "dir/listing.h"
#include "dir/options.h"
#include "dir/state.h"
#include "dir/work_path.h"
#include "platform/report_output.h"
#include "platform/report_terminal.h"
#include "platform/result_codes.h"
#include "platform/system.h"

namespace {

constexpr int kParameterError = -1;
constexpr uint16_t kInfoAllocation = 1;
constexpr uint16_t kInfoLabel = 2;

void PrintDriveLines(DirState* state, char drive) {
  FsInfo info;
  // Without an answer from the file system the label is shown empty, as for
  // a volume that has none.
  if (DosQFSInfo(DriveNumber(drive), kInfoLabel, &info) != 0) info.label.clear();
  std::fprintf(state->out, "*** DRIVE NAME    : %c\n", drive);
  std::fprintf(state->out, "*** VOLUME LABEL  : %s\n", info.label.c_str());
  std::fprintf(state->out, "\n");
}

void PrintSummary(DirState* state, char drive) {
  std::fprintf(state->out, "\n");
  std::fprintf(state->out, "*** FILE COUNT    : %d\n", state->file_count);
  if (state->subdir_count != 0) {
    std::fprintf(state->out, "*** SUB-DIR COUNT : %d\n", state->subdir_count);
  }
  // Without an answer from the file system there is no figure to show; a
  // made-up 0 would read as a full disk.
  FsInfo info;
  if (DosQFSInfo(DriveNumber(drive), kInfoAllocation, &info) == 0) {
    uint64_t free_bytes = info.units_available * info.sectors_per_unit * info.bytes_per_sector;
    std::fprintf(state->out, "*** FREE AREA     : %ld byte\n", static_cast<long>(free_bytes));
  }
}

int RunListing(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
  DirState state;
  state.out = out;
  state.err = err;
  if (!ParseCommandLine(args, &state.options)) {
    PrintUsage(err);
    return kParameterError;
  }
  if (out == stdout) ShowReportsAsUtf8(437);
  const DirOptions& options = state.options;
  state.search_handle = DosGetMachineMode() == 0 ? kSystemSearchHandle : kNewSearchHandle;

  WorkPath work = DirPreparePath(options.path);
  PrintDriveLines(&state, work.drive);
  DirSplitPattern(&work);

  // The named object itself. A root is the entry of no directory: mode O
  // finds nothing there to change.
  const bool root = IsRoot(work);
  if (root && options.mode == 'O') {
    std::fprintf(err, "ZELDIR003 : FILE NOT FOUND !!\n");
    return rc::kNoMoreFiles;
  }
  FindEntry object;
  if (!root) {
    uint16_t handle = state.search_handle;
    uint16_t count = 0;
    uint16_t code = DosFindFirst(work.path, &handle,
                                 static_cast<uint16_t>(options.search_attr | kAttrDirectory),
                                 std::span<FindEntry>(&object, 1), &count);
    if (code != 0) {
      std::fprintf(err, "ZELDIR003 : FILE NOT FOUND !!\n");
      return code;
    }
    DosFindClose(handle);
  }

  state.system_path = DirRealCasePath(work.path, state.search_handle);
  int status = 0;
  if ((root || (object.attr & kAttrDirectory)) && options.mode != 'O') {
    state.pattern = work.pattern_set ? work.pattern : kAllFiles;
    if (!root) state.walk_ids.emplace_back(object.device, object.inode);
    status = DirListTree(&state, &work.path, 0);
  } else {
    // A single file, or the object of mode O: listed under its directory.
    for (std::string* path : {&work.path, &state.system_path}) {
      size_t last = path->rfind('\\');
      path->resize(last == 2 ? last + 1 : last);
    }
    DirPrintPathHeader(&state, work.path);
    DirPrintEntry(&state, object, 0, 1);
    if (options.mode != 'L') DirApplyChange(&state, work.path, object);
    state.file_count = 1;
  }
  PrintSummary(&state, work.drive);
  return status;
}

}  // namespace

int RunZelDir(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
  int status = RunListing(args, out, err);
  // A listing that did not reach its file ends with the write's code.
  uint16_t written = EndReport(out, err, "ZELDIR008 : stdout WRITE ERROR !! rc=%d\n");
  return written != 0 ? written : status;
}
