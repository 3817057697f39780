/*
 * Saves a panel's field values in a section at the end of its own panel file. The new contents are
 * built in memory as the kept body, an "#END" line if one is lacking, an end mark, one name=value
 * line per field and a closing mark. The file is then replaced as a whole and reopened, and the
 * shell's offsets are updated to suit.
 */
#include "pnl/save_values.h"

#include <string>

#include "platform/files.h"

namespace {

constexpr char kEofMark = 0x1A;
constexpr uint32_t kChunk = 1024;

// Reads `size` bytes from the start of the file into `*out`.
uint16_t ReadPrefix(FileHandle file, uint64_t size, std::string* out) {
  // Sized in full first, then cut back if the file ends early, so a short file is not an error and
  // the caller must use the string's own size.
  out->assign(size, '\0');
  DosChgFilePtr(file, 0, 0, nullptr);
  uint64_t done = 0;
  while (done < size) {
    uint32_t want = size - done < (1u << 20) ? static_cast<uint32_t>(size - done) : (1u << 20);
    uint32_t got = 0;
    if (uint16_t code = DosRead(file, out->data() + done, want, &got)) return code;
    if (got == 0) {
      out->resize(done);
      break;
    }
    done += got;
  }
  return 0;
}

}  // namespace

uint16_t SavePanelValues(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  uint64_t file_end = 0;
  DosChgFilePtr(shell.file, 0, 2, &file_end);
  // A body_end of 0 means no known end of the body, so the section goes after the whole file.
  uint64_t anchor = panel.body_end != 0 ? panel.body_end : file_end;

  // The two bytes before the place where the section goes.
  uint8_t b0 = 0;
  uint8_t b1 = 0;
  if (anchor >= 2) {
    DosChgFilePtr(shell.file, static_cast<int64_t>(anchor - 2), 0, nullptr);
    char buffer[kChunk];
    uint32_t got = 0;
    uint16_t code = DosRead(shell.file, buffer, kChunk, &got);
    if (code != 0) {
      ReportErrorF(shell, code, "ZELPNL401 : DATA READ ERROR !! rc=%d\n", code);
    } else if (got >= 2) {
      b0 = static_cast<uint8_t>(buffer[0]);
      b1 = static_cast<uint8_t>(buffer[1]);
    }
  }
  uint64_t write_at = anchor;
  bool ends_line = b1 == '\n';
  // An end mark just before the anchor is left out, because a new one is written below. With
  // anchor 100 and the mark at offset 99, 99 bytes are kept and the byte at 98 decides whether a
  // newline is needed.
  if (b1 == static_cast<uint8_t>(kEofMark)) {
    write_at = anchor - 1;
    ends_line = b0 == '\n';
  }

  std::string contents;
  if (uint16_t code = ReadPrefix(shell.file, write_at, &contents)) {
    ReportErrorF(shell, code, "ZELPNL401 : DATA READ ERROR !! rc=%d\n", code);
    return code;
  }
  if (!ends_line) contents += '\n';
  if (panel.no_end) contents += "#END\n";
  // Taken before the mark is added, so the next save finds the newline right before its anchor.
  uint64_t new_body_end = contents.size();
  contents += kEofMark;
  for (size_t i = 0; i < panel.fields.size(); ++i) {
    const PanelField& field = panel.fields[i];
    contents += field.name + "=" + field.value + "\n";
    // Without fields no second mark is written, and the file ends with the first.
    if (i + 1 == panel.fields.size()) contents += kEofMark;
  }

  if (uint16_t code = DosReplaceFile(shell.file_path, contents.data(), contents.size())) {
    ReportErrorF(shell, code, "ZELPNL305 : PANEL FILE UPDATE ERROR !! rc=%d\n", code);
    return code;
  }
  // The open handle still reads the replaced file.
  DosClose(shell.file);
  uint16_t action = 0;
  if (uint16_t code = DosOpen(shell.file_path, &shell.file, &action, 0, 0, kExistOpen,
                              kAccessReadWrite | 0x40)) {
    ReportErrorF(shell, code, "ZELPNL004 : PANEL FILE OPEN ERROR !! rc=%d\n", code);
    WriteMessageLine(shell, " path:%s\n", shell.file_path.c_str());
    // The old handle is already closed, so the shell must not treat the file as open.
    shell.file_open = false;
    return code;
  }
  // The section now follows an "#END" line of its own: a later save during
  // this visit replaces it instead of adding another.
  panel.body_end = new_body_end;
  panel.no_end = false;
  return 0;
}
