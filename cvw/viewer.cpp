#include "cvw/viewer.h"

#include <cstdio>
#include <new>

#include "cvw/analysis.h"
#include "cvw/compare_view.h"
#include "cvw/listing.h"
#include "cvw/module_map.h"
#include "cvw/modules.h"
#include "cvw/options.h"
#include "cvw/pad_chart.h"
#include "cvw/source_store.h"
#include "platform/dos.h"
#include "platform/report_output.h"
#include "platform/report_terminal.h"

namespace cvw {
namespace {

int RunListing(Settings* s) {
  s->base_name = BaseNameOf(s->file_name);
  LineStore store;
  int result = LoadSource(s->file_name, s, &store, nullptr);
  if (result == 0) ListSource(store, *s);
  store.Release();
  return result;
}

// Modes S and M: every source file found is loaded and its references
// collected; the report is drawn once all are in the module table.
int RunModules(Settings* s) {
  SourceSearch search(s->machine_mode);
  ModuleTable modules;
  LineStore store;
  int result = 0;
  int loaded = 0;
  std::string name;
  while (result == 0) {
    if (!search.NextSourceFile(s->file_name, &name)) {
      result = search.failure();
      break;
    }
    s->base_name = BaseNameOf(name);
    ++loaded;
    result = LoadSource(name, s, &store, &modules);
    if (result == 0) modules.CollectModules(store);
    store.Release();
  }
  if (result == 0 && loaded > 0) {
    result = s->run_mode == 'S' ? PrintModuleMap(&modules, *s) : PrintModuleList(&modules, *s);
  }
  modules.Release();
  return result;
}

// Mode P: the charts are drawn from the chart store alone, after the line
// store is gone.
int RunPadCharts(Settings* s) {
  s->base_name = BaseNameOf(s->file_name);
  LineStore store;
  ChartStore charts;
  int result = LoadSource(s->file_name, s, &store, nullptr);
  if (result == 0) AnalyseByCRole(store, *s, &charts);
  store.Release();
  if (result == 0) PrintPadCharts(&charts, *s);
  charts.Release();
  return result;
}

}  // namespace

static int RunMode(Settings& s);

int RunViewer(const std::vector<std::string>& args) {
  int result = 0;
  try {
    Settings s;
    s.machine_mode = DosGetMachineMode();
    if (ParseCommandLine(args, &s) != 0) {
      WriteUsage();
      return -1;
    }
    EchoParameters(s);
    ShowReportsAsUtf8(s.Japanese() ? 932 : 437);
    result = RunMode(s);
  } catch (const std::bad_alloc&) {
    // A store that cannot grow ends the run as a failed allocation does.
    WriteMessage("ZELCVW003 : MEMORY ALLOCATE ERROR !! rc=%d\n", rc::kNotEnoughMemory);
    result = rc::kNotEnoughMemory;
  }
  // A report that did not reach its file ends the run with the write's code.
  const uint16_t written = EndReport(stdout, stderr, "ZELCVW005 : stdout WRITE ERROR !!! rc=%d\n");
  return written != 0 ? written : result;
}

static int RunMode(Settings& s) {
  s.keyword_limit = s.run_mode == 'L' ? kKeywordLimitListing : kKeywordLimitOther;
  s.mark_calls = s.run_mode != 'L';
  switch (s.run_mode) {
    case 'L':
      return RunListing(&s);
    case 'S':
    case 'M':
      return RunModules(&s);
    case 'P':
      return RunPadCharts(&s);
    case 'C':
      return CompareView(&s);
    default:
      return 0;  // only -D, -T or -H options: nothing to run
  }
}

void ViewerMain(int argc, char** argv) {
  UseReportStream();
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::vector<std::string> args(argv + 1, argv + argc);
  DosExit(RunViewer(args));
}

}  // namespace cvw
