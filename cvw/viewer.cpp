#include "cvw/viewer.h"

#include <cstdio>

#include "cvw/listing.h"
#include "cvw/modules.h"
#include "cvw/options.h"
#include "cvw/source_store.h"
#include "platform/dos.h"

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

int NotBuilt(char mode) {
  WriteMessage("ZELCVW999 : MODE %c IS NOT BUILT YET !!\n", mode);
  return -1;
}

}  // namespace

int RunViewer(const std::vector<std::string>& args) {
  Settings s;
  s.machine_mode = DosGetMachineMode();
  if (ParseCommandLine(args, &s) != 0) {
    WriteUsage();
    return -1;
  }
  EchoParameters(s);
  s.keyword_limit = s.run_mode == 'L' ? kKeywordLimitListing : kKeywordLimitOther;
  switch (s.run_mode) {
    case 'L':
      return RunListing(&s);
    case 'S':
    case 'M':
    case 'P':
    case 'C':
      return NotBuilt(s.run_mode);
    default:
      return 0;  // only -D, -T or -H options: nothing to run
  }
}

void ViewerMain(int argc, char** argv) {
  static char out_buffer[1 << 16];
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::vector<std::string> args(argv + 1, argv + argc);
  DosExit(RunViewer(args));
}

}  // namespace cvw
