#include "cvw/listing.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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
// Ctrl-Z, and the zero byte, which is copied but ends the printed line.
constexpr std::array<bool, 256> kListSpecial = [] {
  std::array<bool, 256> table{};
  table['\t'] = table['\n'] = table['\r'] = table[0x1A] = table[0] = true;
  return table;
}();

constexpr uint64_t kEveryByte = 0x0101010101010101;

// Writes `count` blanks, in steps of eight: up to seven more bytes after
// them are overwritten (the line buffer has room past its last column).
void FillBlanks(char* dest, int count) {
  for (int i = 0; i < count; i += 8) std::memcpy(dest + i, "        ", 8);
}

// Output lines are gathered and written in large blocks.
constexpr size_t kOutBlock = 1 << 16;
// Room for one output line: number and gap, the text columns, the line
// feed, and the few bytes that FillBlanks may write past the last column.
constexpr size_t kLineRoom = kTextColumn + kListTextColumns + 64;

class BlockWriter {
 public:
  BlockWriter() : buffer_(new char[kOutBlock]) {}
  ~BlockWriter() { Flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Room for one line of up to `room` bytes; Commit says how many it took.
  char* Line(size_t room) {
    if (used_ + room > kOutBlock) Flush();
    return buffer_.get() + used_;
  }
  void Commit(size_t size) { used_ += size; }
  void Append(std::string_view text) {
    std::memcpy(Line(text.size()), text.data(), text.size());
    Commit(text.size());
  }
  void Flush() {
    if (used_ > 0) std::fwrite(buffer_.get(), 1, used_, stdout);
    used_ = 0;
  }

 private:
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
};

// The start of an output line: the line number as "%04u" prints it and the
// blanks up to the text column, kept as text and counted up from line to
// line. Four bytes past the text column are blanks too, so that the whole
// prefix is copied in one piece (the text overwrites them).
struct LinePrefix {
  char bytes[kTextColumn + 4] = {};
  int length = 0;  // digits
  uint32_t value = 0;

  void Set(uint32_t number) {
    value = number;
    char digits[16];
    length = std::snprintf(digits, sizeof digits, "%04u", static_cast<unsigned>(number));
    std::memset(bytes, ' ', sizeof bytes);
    std::memcpy(bytes, digits, static_cast<size_t>(length));
  }
  void Next() {
    ++value;
    int i = length - 1;
    while (i >= 0 && bytes[i] == '9') bytes[i--] = '0';
    if (i >= 0) {
      ++bytes[i];
    } else {
      Set(value);  // one digit more
    }
  }
};

}  // namespace

int ListSource(const LineStore& store, const Settings& settings) {
  const auto& marks = settings.Japanese() ? kDoubleMarks : kSingleMarks;
  // " ソース ファイル名：" / " SOURCE FILE NAME : "
  const char* label =
      settings.Japanese()
          ? " \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46"
          : " SOURCE FILE NAME : ";
  // The heading before every hundredth line and the ruler before every
  // twenty-fifth.
  const std::string heading =
      std::string("FILE LIST(VIEW) - ") + label + settings.base_name.c_str() + "\n";
  const std::string ruler = std::string(kRuler) + "\n";
  BlockWriter out;
  uint8_t loop_stack[kLoopStackSize] = {0};
  int loop_top = 0;
  const int tab = settings.tab_width;

  LinePrefix prefix;
  prefix.Set(0);
  for (size_t r = 0; r < store.size(); ++r) {
    const LineRecord& rec = store.records[r];
    if (rec.line_no % 25 == 1) {
      if (rec.line_no % 100 == 1) out.Append(heading);
      out.Append(ruler);
    }
    char* const line = out.Line(kLineRoom);

    if (rec.line_no == prefix.value + 1) {
      prefix.Next();
    } else {
      prefix.Set(rec.line_no);
    }
    const int len = prefix.length;
    std::memcpy(line, prefix.bytes, sizeof prefix.bytes);

    // Text, tabs expanded, cut after its last column; a line end or Ctrl-Z
    // ends the text where it is, and a byte after it overwrites that end.
    char* const dst = line + kTextColumn;
    const std::string_view text = store.Text(r);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const src_end = src + text.size();
    int col = 0;
    bool has_zero = false;
    // Leading blanks and tabs first: the marks look for the text after
    // them.
    for (; src < src_end && col < kListTextColumns; ++src) {
      if (*src == ' ') {
        dst[col++] = ' ';
      } else if (*src == '\t') {
        const int next = std::min((col / tab + 1) * tab, kListTextColumns);
        FillBlanks(dst + col, next - col);
        col = next;
      } else {
        break;
      }
    }
    const int indent = col;
    for (;;) {
      // Plain bytes take one column each: copy them up to the next special
      // byte, the end of the text or the last column.
      const unsigned char* stop = src + std::min<ptrdiff_t>(src_end - src, kListTextColumns - col);
      char* d = dst + col;
      // Eight bytes at a time while none of them is a control character
      // (every special byte is one).
      while (stop - src >= 8) {
        uint64_t chunk;
        std::memcpy(&chunk, src, 8);
        if (((chunk - kEveryByte * 0x20) & ~chunk & kEveryByte * 0x80) != 0) break;
        std::memcpy(d, &chunk, 8);
        src += 8;
        d += 8;
      }
      while (src < stop && !kListSpecial[*src]) *d++ = static_cast<char>(*src++);
      col = static_cast<int>(d - dst);
      if (src == stop) break;
      const unsigned char c = *src++;
      if (c == '\t') {
        const int next = std::min((col / tab + 1) * tab, kListTextColumns);
        FillBlanks(dst + col, next - col);
        col = next;
      } else if (c == 0) {
        dst[col++] = '\0';
        has_zero = true;
      } else {
        dst[col] = '\0';
      }
    }
    dst[col] = '\0';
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
            // text. A break's arrow may stand on it: loops that closed
            // together leave their levels on the loop stack one line each.
            const int reach = std::min(kMarkCellsMax - 1, (first - kFirstCellColumn - 4) / 2);
            for (int k = j; k <= reach; ++k) {
              std::memcpy(line + kFirstCellColumn + 2 * k, marks[kHorizontal], 2);
            }
            const int arrow = loop_stack[loop_top] - 1;
            if ((rec.flags & kLfBreak) && arrow >= j && arrow <= reach) {
              std::memcpy(line + kFirstCellColumn + 2 * arrow, marks[kArrow], 2);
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
    size_t shown = static_cast<size_t>(end);
    if (has_zero) shown = std::strlen(line);
    line[shown] = '\n';
    out.Commit(shown + 1);
  }
  out.Flush();
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
