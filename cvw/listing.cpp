#include "cvw/listing.h"

#include <cstdio>
#include <cstring>

namespace cvw {
namespace {

constexpr int kTextColumn = 28;
constexpr int kFirstCellColumn = 5;

enum Mark { kTop, kBottom, kBranch, kHorizontal, kVertical, kArrow, kPreproc };

// Code page 437 box bytes.
constexpr char kSingleMarks[7][3] = {
    "\xDA\xC4", "\xC0\xC4", "\xC3\xC4", "\xC4\xC4", "\xB3 ", "<\xC4", "* ",
};
// Shift-JIS line-drawing characters.
constexpr char kDoubleMarks[7][3] = {
    "\x84\xA1",  // ┌
    "\x84\xA4",  // └
    "\x84\xA5",  // ├
    "\x84\x9F",  // ─
    "\x84\xA0",  // │
    "\x81\xA9",  // ←
    "\x81\x7E",  // ×
};

constexpr const char* kRuler =
    "no.  0-1-2-3-4-5-6-7-8-9-+  ----+----1----+----2----+----3----+----4----+----5"
    "----+----6----+----7----+----8";

enum class Span { kOpen, kSame, kClose };

}  // namespace

int ListSource(const LineStore& store, const Settings& settings) {
  const auto& marks = settings.Japanese() ? kDoubleMarks : kSingleMarks;
  // " ソース ファイル名：" / " SOURCE FILE NAME : "
  const char* label = settings.Japanese()
                          ? " \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46"
                          : " SOURCE FILE NAME : ";
  // Number, gap, text up to its column limit (a tab adds at most one tab
  // width past it) and room for the deepest marks.
  char line[kTextColumn + kListTextColumns + 64];
  uint8_t loop_stack[kLoopStackSize] = {0};
  int loop_top = 0;
  const int tab = settings.tab_width;

  for (size_t r = 0; r < store.size(); ++r) {
    const LineRecord& rec = store.records[r];
    if (rec.line_no % 25 == 1) {
      if (rec.line_no % 100 == 1) {
        std::printf("FILE LIST(VIEW) - %s%s\n", label, settings.base_name.c_str());
      }
      std::printf("%s\n", kRuler);
    }

    int len = std::snprintf(line, sizeof line, "%04u", static_cast<unsigned>(rec.line_no));
    if (len > kTextColumn) len = kTextColumn;
    std::memset(line + len, ' ', kTextColumn - len);
    // Text, tabs expanded; a line end or Ctrl-Z ends the text where it is,
    // and a byte after it overwrites that end.
    int col = 0;
    const std::string_view text = store.Text(r);
    for (size_t i = 0; i < text.size() && col < kListTextColumns; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\t') {
        int next = (col / tab + 1) * tab;
        if (next > kListTextColumns) next = kListTextColumns;
        while (col < next) line[kTextColumn + col++] = ' ';
      } else if (c == '\n' || c == '\r' || c == 0x1A) {
        line[kTextColumn + col] = '\0';
      } else {
        line[kTextColumn + col++] = static_cast<char>(c);
      }
    }
    line[kTextColumn + col] = '\0';

    const int level = rec.block_level;
    if (loop_stack[loop_top] > level) {
      if (loop_top > 0) --loop_top;
    } else if (loop_stack[loop_top] < level && (rec.flags & (kLfLoop | kLfSwitch))) {
      if (loop_top < kLoopStackSize - 1) ++loop_top;
      loop_stack[loop_top] = static_cast<uint8_t>(level);
    }

    const int prev_level = r > 0 ? store.records[r - 1].block_level : 0;
    Span kind;
    int from;
    int to;
    if (r == 0 || level > prev_level) {
      kind = Span::kOpen;
      from = prev_level;
      to = level;
    } else if (level == prev_level) {
      kind = Span::kSame;
      from = to = level;
    } else {
      kind = Span::kClose;
      from = level;
      to = prev_level;
    }

    if (to != 0) {
      bool end_found = false;
      bool horizontal = false;
      // A bracket runs from the enclosing level's cell to the right until it
      // meets the text; past the end of the text the line grows with it.
      for (int j = 0; j < kMarkCellsMax; ++j) {
        char* cell = line + kFirstCellColumn + 2 * j;
        if (!end_found) {
          bool stop = false;
          for (int b = 0; b < 4; ++b) {
            if (cell[b] == '\0') {
              end_found = true;
              break;
            }
            if (cell[b] != ' ') {
              stop = true;
              break;
            }
          }
          if (stop) break;
        }
        if (end_found) {
          cell[0] = ' ';
          cell[1] = ' ';
          cell[2] = '\0';
        }
        int mark;
        bool last = false;
        if (j < from - 1) {
          mark = kVertical;
        } else if (j == from - 1) {
          if (kind != Span::kSame) {
            mark = kVertical;
          } else if (rec.flags & (kLfElse | kLfCase)) {
            mark = kBranch;
            horizontal = true;
          } else {
            mark = kVertical;
            last = true;
          }
        } else if (j < to) {
          mark = kind == Span::kOpen ? kTop : kBottom;
          horizontal = true;
        } else if (horizontal) {
          mark = kHorizontal;
        } else {
          break;
        }
        if ((rec.flags & kLfBreak) && j == loop_stack[loop_top] - 1) mark = kArrow;
        std::memcpy(cell, marks[mark], 2);
        if (last) break;
      }
    }
    if (rec.flags & (kLfGoto | kLfReturn)) std::memcpy(line + kFirstCellColumn, marks[kArrow], 2);
    if (rec.flags & kLfPreproc) std::memcpy(line + kFirstCellColumn, marks[kPreproc], 2);
    std::printf("%s\n", line);
  }
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
