#include "cvw/listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cvw/byte_masks.h"
#include "platform/report_output.h"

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

// Line flags that draw marks of their own.
constexpr uint16_t kOwnMarks = kLfElse | kLfCase | kLfBreak | kLfGoto | kLfReturn | kLfPreproc;

// Bytes the text copy treats specially: tab, line feed, carriage return,
// Ctrl-Z, and the zero byte, which is copied but ends the printed line.
constexpr std::array<bool, 256> kListSpecial = [] {
  std::array<bool, 256> table{};
  table['\t'] = table['\n'] = table['\r'] = table[0x1A] = table[0] = true;
  return table;
}();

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

// The listing's output block: lines are built in place and the block is
// written when the next line might not fit.
class BlockWriter {
 public:
  BlockWriter() : buffer_(new char[kOutBlock]) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  char* begin() const { return buffer_.get(); }
  // Room for one line of up to `room` bytes at `at`: the block is written
  // first when it has not that much left. Returns where the line goes.
  char* Line(char* at, size_t room) {
    if (static_cast<size_t>(buffer_.get() + kOutBlock - at) < room) return Flush(at);
    return at;
  }
  char* Append(char* at, std::string_view text) {
    at = Line(at, text.size());
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  // Writes the block up to `at`; returns the block's start.
  char* Flush(char* at) {
    if (at != buffer_.get())
      WriteReportBlock(stdout, buffer_.get(), static_cast<size_t>(at - buffer_.get()));
    return buffer_.get();
  }

 private:
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

LineNumberText::LineNumberText(uint32_t number) {
  std::memset(text_, ' ', sizeof text_);
  char digits[kRoom];
  length_ = std::snprintf(digits, sizeof digits, "%04u", number);
  std::memcpy(text_, digits, static_cast<size_t>(length_));
}

namespace {

// Copies bytes from src to dst 16 at a time until `stop_mask` finds a byte
// that stops the copy or `room` bytes are copied; returns the count of bytes
// before the stop, at most `room`. Up to 15 bytes past it are copied too
// (and read past the end: the text block is padded for that).
template <uint32_t (*stop_mask)(const unsigned char*)>
int CopyUntil(const unsigned char* src, char* dst, int room) {
  int n = 0;
  for (;;) {
    std::memcpy(dst + n, src + n, 16);
    const uint32_t stop = stop_mask(src + n);
    if (stop != 0) {
      n += std::countr_zero(stop);
      break;
    }
    n += 16;
    if (n >= room) break;
  }
  return std::min(n, room);
}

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
  char* at = out.begin();  // the end of the lines gathered
  uint8_t loop_stack[kLoopStackSize] = {0};
  int loop_top = 0;
  const int tab = settings.tab_width;
  const LineRecord* const records = store.records.data();
  const size_t count = store.size();
  const auto* const text_base = reinterpret_cast<const unsigned char*>(store.text.data());
  std::array<char, 2 * kMarkCellsMax> vertical_row;
  for (int j = 0; j < kMarkCellsMax; ++j) std::memcpy(&vertical_row[2 * j], marks[kVertical], 2);
  // The first 16 bytes of the cells for 0 to 8 vertical strokes.
  std::array<std::array<char, 16>, 9> vertical_rows;
  for (int n = 0; n <= 8; ++n) {
    vertical_rows[n].fill(' ');
    std::memcpy(vertical_rows[n].data(), vertical_row.data(), 2 * static_cast<size_t>(n));
  }

  LineNumberText number(0);
  // Lines until the next ruler, and rulers until the next heading.
  int to_ruler = 0;
  int to_heading = 0;
  for (size_t r = 0; r < count; ++r) {
    const LineRecord rec = records[r];
    number.Next();
    if (to_ruler == 0) {
      if (to_heading == 0) {
        at = out.Append(at, heading);
        to_heading = 4;
      }
      --to_heading;
      at = out.Append(at, ruler);
      to_ruler = 25;
    }
    --to_ruler;
    char* const line = at = out.Line(at, kLineRoom);

    // The line number and the blanks up to the text column, and a few more
    // that the text overwrites.
    std::memcpy(line + LineNumberText::kRoom, "                                ",
                32 - LineNumberText::kRoom);
    std::memcpy(line, number.data(), LineNumberText::kRoom);
    const int len = number.size();

    // Text, tabs expanded, cut after its last column; a line end or Ctrl-Z
    // ends the text where it is, and a byte after it overwrites that end.
    char* const dst = line + kTextColumn;
    const unsigned char* src = text_base + rec.offset;
    const unsigned char* const src_end = src + rec.length;
    int col = 0;
    int indent = 0;
    bool has_zero = false;
    // Most lines are plain: no longer than the text columns, without
    // control bytes but their leading tabs and their line end (a line feed
    // or Ctrl-Z, maybe after a carriage return, all of which the listing
    // drops). Their text is copied in pieces of 64 bytes.
    bool plain = false;
    uint32_t text_length = rec.length;
    if (text_length > 0 && (src[text_length - 1] == '\n' || src[text_length - 1] == 0x1A)) {
      --text_length;
      if (text_length > 0 && src[text_length - 1] == '\r') --text_length;
    }
    // Leading tabs, as tab-indented code has them, are expanded first.
    uint32_t tabs = 0;
    while (tabs < text_length && src[tabs] == '\t') ++tabs;
    const int tab_end = tabs >= static_cast<uint32_t>(kListTextColumns)
                            ? kListTextColumns
                            : std::min(static_cast<int>(tabs) * tab, kListTextColumns);
    const uint32_t rest = text_length - tabs;
    if (rest <= static_cast<uint32_t>(kListTextColumns - tab_end)) {
      FillBlanks(dst, tab_end);
      const unsigned char* const from = src + tabs;
      char* const to = dst + tab_end;
      uint64_t controls = 0;
      for (uint32_t done = 0; done < rest; done += 64) {
        std::memcpy(to + done, from + done, 64);
        const uint32_t left = rest - done;
        controls |= ControlByteMask64(from + done) &
                    (left >= 64 ? ~uint64_t{0} : ~uint64_t{0} >> (64 - left));
      }
      if (controls == 0) {
        plain = true;
        col = tab_end + static_cast<int>(rest);
        indent = tab_end;
        for (uint32_t done = 0; done < rest; done += 64) {
          const int blanks = std::countr_one(BlankMask64(from + done));
          indent += blanks;
          if (blanks < 64) break;
        }
        indent = std::min(indent, col);
      }
    }
    if (!plain) {
      // Leading blanks and tabs first: the marks look for the text after
      // them. Runs of plain bytes are found 16 at a time; the text block may
      // be read some bytes past its end, and the line written past its last
      // column.
      for (;;) {
        const int room =
            static_cast<int>(std::min<ptrdiff_t>(src_end - src, kListTextColumns - col));
        const int n = CopyUntil<OtherThanBlankMask16>(src, dst + col, room);
        src += n;
        col += n;
        if (n == room || *src != '\t') break;
        ++src;
        const int next = std::min((col / tab + 1) * tab, kListTextColumns);
        FillBlanks(dst + col, next - col);
        col = next;
      }
      indent = col;
      // Then the text up to its end or its last column. Bytes below 0x20
      // stop the copy: a tab is expanded, a line end or Ctrl-Z ends the text
      // where it is (a byte after it overwrites that end), and the zero byte
      // is copied but ends the printed line; the other control bytes are
      // plain.
      for (;;) {
        const int room =
            static_cast<int>(std::min<ptrdiff_t>(src_end - src, kListTextColumns - col));
        const int n = CopyUntil<ControlByteMask16>(src, dst + col, room);
        src += n;
        col += n;
        if (n == room) break;
        const unsigned char c = *src++;
        if (c == '\t') {
          const int next = std::min((col / tab + 1) * tab, kListTextColumns);
          FillBlanks(dst + col, next - col);
          col = next;
        } else if (c == 0) {
          dst[col++] = '\0';
          has_zero = true;
        } else if (kListSpecial[c]) {
          dst[col] = '\0';
        } else {
          dst[col++] = static_cast<char>(c);
        }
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

    const int prev_level = r > 0 ? records[r - 1].block_level : 0;
    // Most lines stand at the level of the line before, with text and no
    // mark of their own: their marks are the vertical strokes of the open
    // levels, as many as stand before the text.
    if (plain && level == prev_level && r > 0 && indent < col && (rec.flags & kOwnMarks) == 0) {
      const int first = len <= kFirstCellColumn ? kTextColumn + indent : kFirstCellColumn;
      const int cells = first > kFirstCellColumn + 3 ? std::min(level, (first - 7) / 2) : 0;
      if (cells == 0) {
        // Numbers of more than five digits stand where the cells begin.
      } else if (cells <= 8) {
        // The blanks before the text column hold eight cells and more.
        std::memcpy(line + kFirstCellColumn, vertical_rows[cells].data(), 16);
      } else {
        std::memcpy(line + kFirstCellColumn, vertical_row.data(), 2 * static_cast<size_t>(cells));
      }
      line[end] = '\n';
      at = line + end + 1;
      continue;
    }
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
      // The cells whose four bytes from their column lie before `first`.
      // Drawing stops at the text; past the end of the line it goes on, and
      // the line grows with the cells drawn there.
      const int before_first = std::max(0, (first - kFirstCellColumn - 2) / 2);
      const int room = text_first ? std::min(kMarkCellsMax, before_first) : kMarkCellsMax;
      // Vertical strokes of the enclosing levels, then the corners of the
      // levels that open or close (or the branch of an else or case), then
      // the horizontal run from them to the text; a line at the level of
      // the line before without a branch ends with its own level's stroke.
      int verticals = from;
      int corners = to;
      int mark = kind == Span::kOpen ? kTop : kBottom;
      int cells = room;
      if (kind == Span::kSame) {
        if (rec.flags & (kLfElse | kLfCase)) {
          verticals = level - 1;
          mark = kBranch;
        } else {
          verticals = corners = cells = std::min(level, room);
        }
      }
      if (cells > 0) {
        // Numbers of six digits and more leave no cell (the look meets
        // them), so the cells stand in the blanks before the text column:
        // eight of them can be written 16 bytes at once.
        char* const cell = line + kFirstCellColumn;
        const int shown = std::min(verticals, cells);
        std::memcpy(cell, vertical_rows[std::min(shown, 8)].data(), 16);
        for (int j = 8; j < shown; ++j) std::memcpy(cell + 2 * j, marks[kVertical], 2);
        const int corner_end = std::min(corners, cells);
        for (int j = shown; j < corner_end; ++j) std::memcpy(cell + 2 * j, marks[mark], 2);
        for (int j = corner_end; j < cells; ++j) std::memcpy(cell + 2 * j, marks[kHorizontal], 2);
        // A break's arrow stands in the cell of the loop or switch it
        // leaves.
        const int arrow = loop_stack[loop_top] - 1;
        if ((rec.flags & kLfBreak) && arrow >= 0 && arrow < cells) {
          std::memcpy(cell + 2 * arrow, marks[kArrow], 2);
        }
        if (cells > before_first) {
          end = kFirstCellColumn + 2 * cells;
          line[end] = '\0';
        }
      }
    }
    if (rec.flags & (kLfGoto | kLfReturn)) std::memcpy(line + kFirstCellColumn, marks[kArrow], 2);
    if (rec.flags & kLfPreproc) std::memcpy(line + kFirstCellColumn, marks[kPreproc], 2);
    // Printed as "%s\n" prints it: up to its first zero byte.
    size_t shown = static_cast<size_t>(end);
    if (has_zero) shown = std::strlen(line);
    line[shown] = '\n';
    at = line + shown + 1;
  }
  out.Flush(at);
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
