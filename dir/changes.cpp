#include "dir/changes.h"

#include <string>

#include "platform/files.h"

namespace {

// The attribute a file is given while its time stamp is written, so that a
// read-only file can be opened for writing.
constexpr uint16_t kArchiveOnly = kAttrArchive;
// DosOpen: existing files only; read and write, deny none.
constexpr uint16_t kOpenExisting = kExistOpen | kMissingFail;
constexpr uint16_t kReadWriteDenyNone = 0x42;
constexpr uint16_t kOpenAttr = 0x0027;

std::string FullName(std::string_view dir_path, std::string_view name) {
  std::string full(dir_path);
  if (full.empty() || full.back() != '\\') full += '\\';
  full += name;
  return full;
}

uint16_t ChangeDateTime(DirState* state, const std::string& full, const FindEntry& entry) {
  const DirOptions& options = state->options;
  uint16_t code = DosSetFileMode(full, kArchiveOnly);
  if (code != 0) {
    std::fprintf(state->err, "ZELDIR004 : FAILED IN CHANGING ATTRIBUTE !! rc=%d\n", code);
    return code;
  }
  FileHandle file = 0;
  uint16_t action = 0;
  code = DosOpen(full, &file, &action, 0, kOpenAttr, kOpenExisting, kReadWriteDenyNone);
  if (code != 0) {
    std::fprintf(state->err, "ZELDIR006 : FILE OPEN ERROR !! rc=%d\n", code);
  } else {
    // Only the last-write pair is filled in; the zero fields leave the
    // file's other values as they are.
    FileStatus status;
    status.write_date =
        (options.date_time_given & kDateGiven) ? options.new_date : entry.write_date;
    status.write_time =
        (options.date_time_given & kTimeGiven) ? options.new_time : entry.write_time;
    code = DosSetFileInfo(file, 1, status);
    if (code != 0) {
      std::fprintf(state->err, "ZELDIR007 : FAILED IN CHANGING DATE/TIME !! rc=%d\n", code);
    }
    DosClose(file);
  }
  // The attribute goes back whatever happened to the time stamp.
  uint16_t restore = DosSetFileMode(full, entry.attr);
  if (restore != 0) {
    std::fprintf(state->err, "ZELDIR005 : FAILED IN RECOVERING ATTRIBUTE !! rc=%d\n", restore);
    code = restore;
  }
  return code;
}

}  // namespace

uint16_t DirApplyChange(DirState* state, std::string_view dir_path, const FindEntry& entry) {
  const std::string full = FullName(state->system_path, entry.name);
  const DirOptions& options = state->options;
  uint16_t code = 0;
  switch (options.mode) {
    case 'A':
    case 'O': {
      uint16_t attr = static_cast<uint16_t>((entry.attr | options.attr_set) & options.attr_keep);
      code = DosSetFileMode(full, attr);
      if (code != 0) {
        std::fprintf(state->err, "ZELDIR004 : FAILED IN CHANGING ATTRIBUTE !! rc=%d\n", code);
      }
      break;
    }
    case 'D':
      code = ChangeDateTime(state, full, entry);
      break;
    case 'F':
      std::fprintf(state->out, "%03d %s\n", state->file_count,
                   FullName(dir_path, entry.name).c_str());
      break;
    default:
      break;
  }
  return code;
}
