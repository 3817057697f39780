// The panel shell: a panel file's control text, body and saved values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "pnl/panel_file.h"
#include "pnl/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Bit 0 of the first byte: the double-byte code page.
  const unsigned flags = fuzz::TakeFlags(&input);
  const std::string path = fuzz::WriteFile("FUZZ.PNL", input);
  PanelShell shell;
  shell.err = fuzz::NullFile();
  shell.code_page = (flags & 1) != 0 ? 932 : 437;
  shell.file_path = path;
  uint16_t action = 0;
  if (DosOpen(path, &shell.file, &action, 0, 0, kExistOpen, kAccessReadWrite) != 0) return 0;
  shell.file_open = true;
  uint16_t result = ParseControlText(shell);
  const PanelDef& p = shell.panel;
  // The control text keeps the panel on the screen.
  if (p.column >= kScreenColumns || p.row >= kScreenRows ||
      p.column + p.width > kScreenColumns || p.row + p.height > kScreenRows) {
    __builtin_trap();
  }
  if (result == 0) result = ParsePanelBody(shell);
  if (result == 0) {
    if (p.image.size() != static_cast<size_t>(p.width) * p.height * 2) __builtin_trap();
    if (p.fields.size() > kMaxFields || p.has_fields == p.fields.empty()) __builtin_trap();
    if (p.selection_field < -1 || p.selection_field >= static_cast<int>(p.fields.size())) {
      __builtin_trap();
    }
    // Every field lies in its row of the panel, named, its value no longer
    // than the field.
    std::vector<std::string> values;
    for (const PanelField& f : p.fields) {
      if (f.row < p.row || f.row >= p.row + p.height || f.column < p.column || f.length == 0 ||
          f.column + f.length > p.column + p.width || f.name.empty() ||
          f.value.size() > f.length) {
        __builtin_trap();
      }
      values.push_back(f.value);
    }
    // Reading the values again finds the same ones.
    if (ReadSavedValues(shell) == 0) {
      for (size_t i = 0; i < values.size(); ++i) {
        if (p.fields[i].value != values[i]) __builtin_trap();
      }
    }
  }
  DosClose(shell.file);
  return 0;
}
