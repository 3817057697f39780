// The panel maker: a panel file read into the maker's state ("IN" with a
// file to edit, which reads it by "RD").
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "pnl/maker.h"
#include "pnl/run_program.h"
#include "pnl/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Bit 0 of the first byte: the double-byte code page.
  const unsigned flags = fuzz::TakeFlags(&input);
  fuzz::WriteFile("FUZZ.PNL", input);
  PanelShell shell;
  shell.err = fuzz::NullFile();
  shell.code_page = (flags & 1) != 0 ? 932 : 437;
  shell.run_mode = RunMode::kMaker;
  static char term[] = "TERM=xterm";
  char* env[] = {term, nullptr};
  if (SetUpEnvironment(shell, env) != 0) return 0;
  shell.edited_file = "FUZZ.PNL";
  const uint16_t result = MakerCommand(shell, "IN");
  const MakerState& m = Maker();
  if (!m.active) __builtin_trap();
  // The body lines share one store with the edit image: each must end
  // within its own 81 bytes.
  for (int r = 0; r < kBodyLines; ++r) {
    if (std::memchr(m.body[r], '\0', kBodyColumns + 1) == nullptr) __builtin_trap();
  }
  (void)result;
  MakerCommand(shell, "FN");
  return 0;
}
