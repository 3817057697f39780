#include "flc/zelflc.h"

#include <new>

#include "flc/command_line.h"
#include "flc/file_info.h"
#include "flc/pairing.h"
#include "flc/scan_binding.h"
#include "platform/find.h"
#include "platform/report_output.h"
#include "platform/report_terminal.h"
#include "platform/system.h"

namespace {

// A report that did not reach its file is the one failure that does not end
// with 0: the caller would take the file for the whole report.
constexpr const char* kWriteError = "ZELFLC003 : stdout WRITE ERROR !! rc=%d\n";

}  // namespace

int RunZelFlc(std::span<const std::string> args, std::FILE* out, std::FILE* err) {
  FlcRun run;
  run.out = out;
  run.err = err;
  if (!ParseFlcCommandLine(args, &run.settings)) {
    PrintFlcUsage(err);
    return 0;
  }
  if (out == stdout) ShowReportsAsUtf8(run.settings.language == kFlcEnglish ? 437 : 932);
  run.find_handle = DosGetMachineMode() == 1 ? kNewSearchHandle : kSystemSearchHandle;

  ScanBinding binding;
  try {
    if (BindScan(&binding) != 0) {
      // Without the scan the two paths are compared as they stand.
      std::fprintf(err, "ZELFLC002 : ZELDIR.DLL LOAD ERROR\n");
      FlcCompareFileInfo(&run, run.settings.path1, run.settings.path2, 1);
      return EndReport(out, err, kWriteError);
    }
    run.scan = binding.proc;
    FlcResolveAndPair(&run);
  } catch (const std::bad_alloc&) {
    std::fprintf(err, "ZELCMP021 : MEMORY ALLOCATE ERROR\n");
  }
  ReleaseScan(&binding);
  return EndReport(out, err, kWriteError);
}
