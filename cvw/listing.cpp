#include "cvw/listing.h"

#include <algorithm>
#include <array>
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

// Bytes the text copy treats specially: tab, line feed, carriage return,
// Ctrl-Z.
constexpr std::array<bool, 256> kListSpecial = [] {
  std::array<bool, 256> table{};
  table['\t'] = table['\n'] = table['\r'] = table[0x1A] = true;
  return table;
}();

// "%04u" of the line number into `out`; returns its length.
int LineNumber(uint32_t number, char* out) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (n < 4) digits[n++] = '0';
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

}  // namespace

int ListSource(const LineStore& store, const Settings& settings) {
  const auto& marks = settings.Japanese() ? kDoubleMarks : kSingleMarks;
  // " ソース ファイル名：" / " SOURCE FILE NAME : "
  const char* label =
      settings.Japanese()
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

    const int len = LineNumber(rec.line_no, line);
    std::memset(line + len, ' ', kTextColumn - len);
    // Text, tabs expanded; a line end or Ctrl-Z ends the text where it is,
    // and a byte after it overwrites that end.
    int col = 0;
    const std::string_view text = store.Text(r);
    // Columns of the leading blanks and tabs: the marks look for the text
    // from there on.
    int indent = 0;
    for (char c : text) {
      if (c == ' ') {
        ++indent;
      } else if (c == '\t') {
        indent = (indent / tab + 1) * tab;
      } else {
        break;
      }
    }
    indent = std::min(indent, kListTextColumns);
    for (size_t i = 0; i < text.size() && col < kListTextColumns;) {
      // Plain bytes are copied in runs.
      size_t run = i;
      while (run < text.size() && !kListSpecial[static_cast<unsigned char>(text[run])]) ++run;
      if (run > i) {
        size_t take = std::min(run - i, static_cast<size_t>(kListTextColumns - col));
        std::memcpy(line + kTextColumn + col, text.data() + i, take);
        col += static_cast<int>(take);
        i += take;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(text[i++]);
      if (c == '\t') {
        int next = (col / tab + 1) * tab;
        if (next > kListTextColumns) next = kListTextColumns;
        while (col < next) line[kTextColumn + col++] = ' ';
      } else {
        line[kTextColumn + col] = '\0';
      }
    }
    line[kTextColumn + col] = '\0';
    int end = kTextColumn + col;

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
      // The first byte from cell 0 on that is not a blank: the text, or the
      // end of the line. Cells are drawn over blanks only, so it stays put.
      int first = len <= kFirstCellColumn ? kTextColumn + indent : kFirstCellColumn;
      while (line[first] == ' ') ++first;
      const bool text_first = line[first] != '\0';
      bool end_found = false;
      bool horizontal = false;
      // A bracket runs from the enclosing level's cell to the right until it
      // meets the text; past the end of the text the line grows with it.
      for (int j = 0; j < kMarkCellsMax; ++j) {
        char* cell = line + kFirstCellColumn + 2 * j;
        if (!end_found && kFirstCellColumn + 2 * j + 3 >= first) {
          if (text_first) break;
          end_found = true;
        }
        if (end_found) {
          cell[0] = ' ';
          cell[1] = ' ';
          cell[2] = '\0';
          end = static_cast<int>(cell + 2 - line);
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
          if (text_first) {
            // The stroke reaches the last cell whose look stays short of the
            // text; no arrow falls this far right.
            const int reach = std::min(kMarkCellsMax - 1, (first - kFirstCellColumn - 4) / 2);
            for (int k = j; k <= reach; ++k) {
              std::memcpy(line + kFirstCellColumn + 2 * k, marks[kHorizontal], 2);
            }
            break;
          }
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
    // Printed as "%s\n" prints it: up to its first zero byte.
    const void* zero = std::memchr(line, '\0', static_cast<size_t>(end));
    const size_t shown = zero ? static_cast<size_t>(static_cast<const char*>(zero) - line) : end;
    line[shown] = '\n';
    fwrite_unlocked(line, 1, shown + 1, stdout);
  }
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
