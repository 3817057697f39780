// The key decoder: the bytes a terminal sends turned into keys, first as
// they may arrive (more may follow), then as complete input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

void DecodeAll(std::string_view bytes, const KeyTable& table, bool complete) {
  while (!bytes.empty()) {
    DecodeResult r = DecodeInput(bytes, table, complete);
    if (r.kind == Decoded::kNeedMore) {
      // Complete input is always decoded to its end.
      if (complete || r.consumed != 0) __builtin_trap();
      return;
    }
    if (r.consumed == 0 || r.consumed > bytes.size()) __builtin_trap();
    if (r.kind == Decoded::kChar) {
      KeysForCharacter(r.code_point, 932);
      KeysForCharacter(r.code_point, 437);
    }
    bytes.remove_prefix(r.consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KeyTable table = [] {
    KeyTable t = BuiltinKeyTable();
    // A terminal's own strings, as terminfo may add them.
    AddKeySequence(&t, "\x1b[25~", KeyF(11));
    AddKeySequence(&t, "\x1bOq", KeyF(12));
    return t;
  }();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  DecodeAll(bytes, table, false);
  DecodeAll(bytes, table, true);
  return 0;
}
