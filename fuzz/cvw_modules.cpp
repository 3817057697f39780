// Modes S and M: up to four source files (the input's parts, each
// amplified) found by a wildcard search, loaded, their references
// collected, and the module map or the module list drawn.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "cvw/module_map.h"
#include "cvw/modules.h"
#include "cvw/options.h"
#include "cvw/source_store.h"
#include "fuzz/cvw_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const char mode = !input.empty() && (input[0] & 0x01) ? 'M' : 'S';
  if (!input.empty()) input.remove_prefix(1);
  const unsigned scale = fuzz::SourceScale(input);
  cvw::Settings s = fuzz::ViewerSettings(mode, &input);
  const std::string dir = fuzz::WorkDir() + "/src";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directory(dir, ignored);
  int n = 0;
  for (std::string_view part : fuzz::SplitParts(input, 4)) {
    fuzz::WriteFile("src/M" + std::to_string(n++) + ".C", fuzz::Amplified(part, scale));
  }

  cvw::SourceSearch search(s.machine_mode);
  cvw::ModuleTable modules;
  cvw::LineStore store;
  std::string name;
  int result = 0;
  while (result == 0 && search.NextSourceFile("src/*.C", &name)) {
    s.base_name = cvw::BaseNameOf(name);
    result = cvw::LoadSource(name, &s, &store, &modules);
    if (result == 0) modules.CollectModules(store);
    store.Release();
  }
  if (result == 0) {
    if (mode == 'S') {
      cvw::PrintModuleMap(&modules, s);
    } else {
      cvw::PrintModuleList(&modules, s);
    }
  }
  modules.Release();
  return 0;
}
