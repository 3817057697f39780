/*
 * Wraps dlopen, dlsym and dlclose, turning their failures into result codes; the output pointers
 * are written only on success.
 */
#include "platform/modules.h"

#include <dlfcn.h>

#include <string>

#include "platform/host.h"
#include "platform/paths.h"
#include "platform/result_codes.h"

uint16_t DosLoadModule(std::string_view name, ModuleHandle* module) {
  std::string file = "lib";
  // Only A to Z are folded, whatever the locale: "ZELTESTMOD" becomes libzeltestmod.so.
  for (char c : name) file += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  file += ".so";
  std::string folder = ProgramFolder();
  // The bare file name comes last: without a slash, dlopen searches the standard library places.
  for (const std::string& path :
       {host::Join(folder, file), host::Join(folder, "../lib/" + file), file}) {
    if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      *module = handle;
      return rc::kOk;
    }
  }
  return rc::kFileNotFound;
}

uint16_t DosGetProcAddr(ModuleHandle module, std::string_view name, void** proc) {
  if (module == nullptr) return rc::kInvalidHandle;
  // The copy gives dlsym the ending zero that a string_view need not have.
  void* symbol = dlsym(module, std::string(name).c_str());
  if (symbol == nullptr) return rc::kProcNotFound;
  *proc = symbol;
  return rc::kOk;
}

uint16_t DosFreeModule(ModuleHandle module) {
  if (module == nullptr || dlclose(module) != 0) return rc::kInvalidHandle;
  return rc::kOk;
}
