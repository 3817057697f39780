#include "cmp/file_list.h"

#include <string>

#include "cmp/compare_list.h"
#include "platform/dos.h"
#include "platform/keyboard.h"

namespace zelcmp {
namespace {

constexpr uint32_t kChunk = 4096;
constexpr uint16_t kDenyReadWrite = 0x10;
constexpr const char* kRuler =
    "Line No.----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+----8"
    "----+----9----+---10----+---11----+---12";

enum class PageAnswer { kGoOn, kBack, kEnd };

// One listing pass from `start_line`. `*restart` gets the start line of the
// next pass when Backspace asks for one.
uint16_t ListPass(const char* name, uint32_t start_line, const Settings& settings, const Io& io,
                  bool* again, uint32_t* restart) {
  *again = false;
  const bool paged = settings.OutputStyle == 'p';
  const int limit = paged ? kPagedRowWidth : kListRowWidth;
  FILE* out = io.out;
  if (paged) std::fprintf(out, "\n");
  FileHandle handle = 0;
  uint16_t action = 0;
  uint16_t code = DosOpen(name, &handle, &action, 0, 0, kExistOpen | kMissingFail,
                          kAccessRead | kDenyReadWrite);
  if (code != 0) {
    std::fprintf(io.err, "ZELCMP201 : FILE 1 OPEN ERROR!!!\n");
    return code;
  }
  auto* chunk = static_cast<unsigned char*>(AllocFileBuffer(kChunk));
  if (chunk == nullptr) {
    DosClose(handle);
    std::fprintf(io.err, "ZELCMP003 : MEMORY ALLOCATE ERROR\n");
    return rc::kNotEnoughMemory;
  }
  uint32_t line_no = 1;
  uint32_t printed = 0;
  uint32_t row_line = 1;  // the line that the row being built belongs to
  bool continuation = false;
  bool pending = false;  // bytes taken since the last row was finished
  std::string row;
  int column = 0;

  // Prints the row; false when the listing ends here.
  auto finish_row = [&]() -> PageAnswer {
    bool shown = false;
    if (printed == 0 && !paged) {
      std::fprintf(out, "FILE LIST - FILE NAME : %s\n", name);
      std::fprintf(out, "%s\n", kRuler);
    }
    if (!continuation) {
      row_line = line_no;
      if (line_no >= start_line) {
        std::fprintf(out, "%05u  %s\n", line_no, row.c_str());
        ++printed;
        shown = true;
      }
      ++line_no;
    } else if (row_line >= start_line) {
      std::fprintf(out, "       %s\n", row.c_str());
      ++printed;
      shown = true;
    }
    row.clear();
    column = 0;
    pending = false;
    if (paged && shown && printed % kPageRows == 0) {
      std::fprintf(out, "Press any key when ready ...");
      std::fflush(out);
      KeyInfo key;
      uint16_t got = KbdCharIn(&key, kKbdWait, 0);
      std::fprintf(out, "\n");
      // No key to be had ends the listing as Escape does.
      if (got != 0 || key.ch == 27) return PageAnswer::kEnd;
      if (key.ch == 8) {
        *restart = line_no > kBackLines ? line_no - kBackLines : 1;
        return PageAnswer::kBack;
      }
    }
    return PageAnswer::kGoOn;
  };

  PageAnswer answer = PageAnswer::kGoOn;
  uint16_t read_code = 0;
  bool ended = false;  // by a 0x1A or a key
  for (;;) {
    uint32_t got = 0;
    // A failed read is not the end of the file: the bytes before the
    // failure are listed, then the listing stops with the read message.
    read_code = DosRead(handle, chunk, kChunk, &got);
    for (uint32_t i = 0; i < got && !ended; ++i) {
      unsigned char b = chunk[i];
      pending = true;
      if (b == '\r') continue;
      if (b == '\n' || b == 0x1A) {
        answer = finish_row();
        continuation = false;
        if (answer != PageAnswer::kGoOn || b == 0x1A) ended = true;
        continue;
      }
      if (b == '\t') {
        ExpandTab(&row, &column, settings.TabWidth);
      } else {
        row.push_back(static_cast<char>(b));
        ++column;
      }
      if (column > limit - 1) {
        // The row is cut here; the rest of the line goes on a continuation row.
        answer = finish_row();
        continuation = true;
        if (answer != PageAnswer::kGoOn) ended = true;
      }
    }
    if (ended || got < kChunk || read_code != 0) break;
  }
  if (!ended && pending) answer = finish_row();
  FreeFileBuffer(chunk);
  DosClose(handle);
  if (read_code != 0) {
    std::fprintf(io.err, "ZELCMP004 : DATA READ ERROR\n");
    return read_code;
  }
  std::fprintf(io.err, "ENDED DATA LISTING\n");
  if (answer == PageAnswer::kBack) *again = true;
  return 0;
}

}  // namespace

uint16_t ListFile(const char* name, uint32_t start_line, const Settings& settings, const Io& io) {
  bool again = true;
  uint16_t code = 0;
  while (again) {
    code = ListPass(name, start_line, settings, io, &again, &start_line);
    if (code != 0) return code;
  }
  return 0;
}

}  // namespace zelcmp
