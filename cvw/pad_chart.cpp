#include "cvw/pad_chart.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cvw/chart_bodies.h"
#include "cvw/pieces.h"

namespace cvw {
namespace {

constexpr int kMargin = 6;
constexpr int kColumnWidth = 30;
constexpr int kTextRowLimit = 20;   // a statement's rows end before this row
constexpr int kLabelRowLimit = 21;  // case and label texts
constexpr int kSlots = kPadSlots;   // columns a row buffer holds
// The function header's hexagon: text rows of at most 52 characters, every
// row 62 characters wide.
constexpr size_t kHeaderTextMax = 52;
constexpr size_t kHeaderRowWidth = 62;

struct PadPieces {
  std::string_view left[15];
  std::string_view right[15];
  std::string_view horizontal, vertical, down_tee, up_tee;
  std::string_view hex[6];
  std::string_view join[7];
  std::string_view strokes18;  // the middle of an edge row
  const char* label;
};

const PadPieces kSingle = {
    {"\xC3\xC4\xC4\xC4", "\xB3   ", "\xC3\xC4\xC4\xC4", "\xB3 \xDA\xC4", "\xB3 \xB3 ",
     "\xB3 \xC0\xC4", "\xC3\xC4\xC4\xC4", "\xB3   ", "\xB3   ", "\xB3   ", "\xC3\xC4\xC4\xC4",
     "\xB3   ", "\xC3\xC4\xC4\xC4", "\xB3   ", "\xC3\xC4\xC4\xC4"},
    {"\xC4\xC4\xC4\xC4\xC4\xBF  ", "     \xB3  ", "\xC4\xC4\xC4\xC4\xC4\xD9  ",
     "\xC4\xC4\xC4\xC4\xC4\xBF  ", "     \xB3  ", "\xC4\xC4\xC4\xC4\xC4\xD9  ",
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "  /     ", " \xB3      ", "  \\     ",
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4", "   \xC3\xC4\xC4\xC4\xC4",
     "\xC4\xC2\xC4\xC2\xC4\xC4\xC4\xC4", " \xB3 \xB3    ", "\xC4\xC1\xC4\xD9    "},
    "\xC4\xC4",
    "\xB3 ",
    "\xC2\xC4",
    "\xC1\xC4",
    {" / ", "\xB3  ", " \\ ", " \\ ", "  \xB3", " / "},
    {"\xC2\xC4", "\xBF ", "\xC4\xBF", "\xC4\xC4", "\xC0\xC4", "\xC4\xD9", "\xC4\xC4"},
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4",
    " SOURCE FILE NAME : ",
};

#define H "\x84\x9F"  // ─
#define V "\x84\xA0"  // │
const PadPieces kDouble = {
    // ├─  │  ├─  │┌  ││  │└  ├─  │  │  │  ├─  │  ├─  │  ├─
    {"\x84\xA5" H, V "  ", "\x84\xA5" H, V "\x84\xA1", V V, V "\x84\xA4", "\x84\xA5" H, V "  ",
     V "  ", V "  ", "\x84\xA5" H, V "  ", "\x84\xA5" H, V "  ", "\x84\xA5" H},
    // ──┐  , 4 blanks │ , ──┘  , ──┐  , 4 blanks │ , ──┘  , ─┬── , ／, │, ＼, ─┴──, ├──, ┬┬──, ││,
    // ┴┘
    {H H "\x84\xA2  ", "    " V "  ", H H "\x84\xA3  ", H H "\x84\xA2  ", "    " V "  ",
     H H "\x84\xA3  ", H "\x84\xA6" H H, " \x81\x5E     ", V "      ", " \x81\x5F     ",
     H "\x84\xA8" H H, "  \x84\xA5" H H, "\x84\xA6\x84\xA6" H H, V V "    ",
     "\x84\xA8\x84\xA3    "},
    H,
    V,
    "\x84\xA6",  // ┬
    "\x84\xA8",  // ┴
    // " ／", "│ ", " ＼", "＼ ", " │", "／ "
    {" \x81\x5E", V " ", " \x81\x5F", "\x81\x5F ", " " V, "\x81\x5E "},
    // ┬ ┐ ┐ ┐ └ ┘ ┘
    {"\x84\xA6", "\x84\xA2", "\x84\xA2", "\x84\xA2", "\x84\xA4", "\x84\xA3", "\x84\xA3"},
    H H H H H H H H H,
    // " ソース ファイル名："
    " \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46",
};
#undef H
#undef V

// Printer set-up: FS "S" 0 0, FS "T" 0 1, ESC "3" 24.
constexpr char kPrinterSetup[] = "\x1C\x53\x00\x00\x1C\x54\x00\x01\x1B\x33\x18";

enum RowType { kEdge, kPlain, kText };
struct RowItem {
  int piece;
  RowType type;
};

struct SymbolShape {
  int kind;
  int count;  // rows in the list
  RowItem rows[6];
  int text_offset;
  int text_width;
};

const SymbolShape& ShapeOf(int kind) {
  static constexpr SymbolShape kIf = {
      1, 5, {{6, kEdge}, {7, kPlain}, {8, kText}, {9, kPlain}, {10, kEdge}}, 2, 20};
  static constexpr SymbolShape kIfElse = {2, 3, {{6, kEdge}, {7, kPlain}, {8, kText}}, 2, 20};
  static constexpr SymbolShape kElse = {3, 2, {{9, kPlain}, {10, kEdge}}, 2, 20};
  static constexpr SymbolShape kElseIfLast = {
      4, 6, {{9, kPlain}, {11, kPlain}, {7, kPlain}, {8, kText}, {9, kPlain}, {10, kEdge}}, 2, 20};
  static constexpr SymbolShape kElseIf = {
      5, 4, {{9, kPlain}, {11, kPlain}, {7, kPlain}, {8, kText}}, 2, 20};
  static constexpr SymbolShape kLoop = {41, 3, {{12, kEdge}, {13, kText}, {14, kEdge}}, 2, 24};
  static constexpr SymbolShape kPlainBox = {50, 3, {{3, kEdge}, {4, kText}, {5, kEdge}}, 4, 22};
  static constexpr SymbolShape kBox = {60, 3, {{0, kEdge}, {1, kText}, {2, kEdge}}, 2, 24};
  switch (kind) {
    case 1:
      return kIf;
    case 2:
      return kIfElse;
    case 3:
      return kElse;
    case 4:
      return kElseIfLast;
    case 5:
      return kElseIf;
    case 41:
    case 42:
      return kLoop;
    case 50:
      return kPlainBox;
    default:
      return kBox;
  }
}

bool IsJump(const ChartRecord& r) { return (r.kind & 0x0700) != 0; }

class PadDrawer : public PadRowSink, public PadPage {
 public:
  PadDrawer(ChartStore* charts, const Settings& settings, PadRowSink* sink)
      : recs_(charts->records),
        bodies_(charts->records),
        settings_(settings),
        p_(settings.Japanese() ? kDouble : kSingle),
        sink_(sink ? sink : this) {
    const PageGeometry page = ChoosePageGeometry(settings.Japanese(), settings.high_density);
    columns_ = page.columns;
    page_length_ = page.page_length;
    std::memset(pattern_, ' ', sizeof pattern_);
    pattern_[kPadRowBytes] = '\0';
    std::memset(foot_, 0, sizeof foot_);
    ClearGroup();
  }

  void PrintAll();
  void RowGroup(char (*rows)[kPadRowBytes + 1], int count, const int (*row_records)[kPadSlots],
                int columns) override;
  void PrintLine(const char* text) override;
  void PrintBlank(int n) override;
  void EnsureRoom(int n) override;
  void NewPage() override;

 private:
  void FlushRows(int column);
  void PrintDivider();
  // Empties the row group; rows from `rows` on were not written since the
  // last time.
  void ClearGroup(int rows = kPadRowsMax);
  char* Cell(int row, int column) { return rows_[row] + kMargin + kColumnWidth * column; }
  // Makes room for a symbol of `rows` rows in `column` starting at row `at`.
  int Reserve(int column, int at, int rows);
  void DrawChart(size_t start);
  void DrawHeader(const ChartRecord& r);
  void DrawEnd();
  void ConnectorBox(int column, int at, uint16_t number, uint16_t sub, bool lead);
  // Draws a symbol of `kind` for record `index`; `below` is text that starts
  // on a row of its own after `text` (the while that closes a do).
  int DrawSymbol(int kind, int column, int at, size_t index, std::string_view text, bool first,
                 bool last, bool bodiless, std::string_view below = {});
  void SetPattern(int column, std::string_view piece);

  std::vector<ChartRecord>& recs_;
  // Made before drawing: neither the levels nor the hidden marks change
  // while the charts are drawn.
  const ChartBodies bodies_;
  const Settings& settings_;
  const PadPieces& p_;
  PadRowSink* sink_;
  int columns_ = 4;
  int page_length_ = 50;
  int lines_ = 0;
  uint16_t next_connector_ = 1;
  char rows_[kPadRowsMax][kPadRowBytes + 1];
  int count_[kSlots] = {};
  int record_in_[kSlots] = {};
  int row_records_[kPadRowsMax][kPadSlots];
  int start_row_[kSlots] = {};
  int deepest_column_ = -1;
  char pattern_[kPadRowBytes + 1];
  char foot_[kPadRowBytes + 1];
  // For the first record of each cut body: the level of the body's column
  // 0, one deeper than the statement it was cut from (a bare block can put
  // that first record deeper still).
  std::unordered_map<size_t, int> deferred_base_;
};

void PadDrawer::RowGroup(char (*rows)[kPadRowBytes + 1], int count, const int (*)[kPadSlots], int) {
  for (int r = 0; r < count; ++r) PrintLine(rows[r]);
}

void PadDrawer::PrintLine(const char* text) {
  std::printf("%s\n", text);
  if (++lines_ >= page_length_) {
    if (settings_.Paged()) std::printf("\f");
    lines_ = 0;
  }
}

void PadDrawer::PrintBlank(int n) {
  if (settings_.Paged() && lines_ + n > page_length_) {
    for (; lines_ < page_length_; ++lines_) std::printf("\n");
    std::printf("\f");
    lines_ = 0;
    return;
  }
  for (int i = 0; i < n; ++i) PrintLine("");
}

void PadDrawer::NewPage() {
  if (settings_.Paged() && lines_ > 0) {
    std::printf("\f");
    lines_ = 0;
  }
}

// Two lines of "-" across every column of the page.
void PadDrawer::PrintDivider() {
  char line[kMargin + kColumnWidth * kSlots + 1];
  const int width = kMargin + kColumnWidth * columns_;
  std::memset(line, '-', static_cast<size_t>(width));
  line[width] = '\0';
  PrintLine(line);
  PrintLine(line);
}

void PadDrawer::EnsureRoom(int n) {
  if (!settings_.Paged() || lines_ + n <= page_length_) return;
  // The strokes of the open columns run on to the foot of the page.
  for (; lines_ < page_length_; ++lines_) std::printf("%s\n", foot_);
  std::printf("\f");
  lines_ = 0;
}

void PadDrawer::ClearGroup(int rows) {
  for (int r = 0; r < rows; ++r) {
    std::memset(rows_[r], ' ', kPadRowBytes);
    rows_[r][kPadRowBytes] = '\0';
    for (int& record : row_records_[r]) record = -1;
  }
  for (int c = 0; c < kSlots; ++c) {
    count_[c] = 0;
    record_in_[c] = -1;
    start_row_[c] = 0;
  }
  deepest_column_ = -1;
}

void PadDrawer::SetPattern(int column, std::string_view piece) {
  char* at = pattern_ + kMargin + kColumnWidth * column;
  std::memset(at, ' ', kColumnWidth);
  if (!piece.empty()) std::memcpy(at, piece.data(), std::min<size_t>(piece.size(), kColumnWidth));
}

void PadDrawer::FlushRows(int column) {
  int used = 0;
  int h = 0;
  // A connector may stand one column right of the last.
  for (int c = 0; c < kSlots; ++c) {
    if (count_[c] > 0) used = c + 1;
    h = std::max(h, count_[c]);
  }
  if (h == 0) return;
  // Even out: a column with fewer rows continues with its pattern piece.
  for (int c = 0; c < used; ++c) {
    for (int r = count_[c]; r < h; ++r) {
      std::memcpy(Cell(r, c), pattern_ + kMargin + kColumnWidth * c, kColumnWidth);
    }
  }
  for (int r = 0; r < h; ++r) rows_[r][kMargin + kColumnWidth * used] = '\0';
  EnsureRoom(h);
  sink_->RowGroup(rows_, h, row_records_, used);
  if (settings_.Paged()) {
    const int keep = std::min(kPadRowBytes, kColumnWidth * column + 36);
    std::memcpy(foot_, pattern_, static_cast<size_t>(keep));
    foot_[keep] = '\0';
  }
  ClearGroup(h);
}

int PadDrawer::Reserve(int column, int at, int rows) {
  if (at + rows > kPadRowsMax) {
    FlushRows(column);
    at = 0;
  }
  for (int r = count_[column]; r < at; ++r) std::memset(Cell(r, column), ' ', kColumnWidth);
  return at;
}

int PadDrawer::DrawSymbol(int kind, int column, int at, size_t index, std::string_view text,
                          bool first, bool last, bool bodiless, std::string_view below) {
  const ChartRecord& rec = recs_[index];
  start_row_[column] = at;
  char line_numbers[24] = "";
  if (settings_.option_flags & kDigitDetail) {
    if (rec.last_line != rec.first_line && rec.last_line != 0) {
      std::snprintf(line_numbers, sizeof line_numbers, "%04u--%04u", rec.first_line, rec.last_line);
    } else {
      std::snprintf(line_numbers, sizeof line_numbers, "%04u", rec.first_line);
    }
  }

  if (kind == 22 || kind == 31) {
    // Label rows: a vertical stroke and the text, 26 columns wide.
    std::string_view rest = text;
    int rows = 0;
    at = Reserve(column, at, 1);
    do {
      char* cell = Cell(at + rows, column);
      std::memset(cell, ' ', kColumnWidth);
      std::memcpy(cell, p_.vertical.data(), 2);
      rest.remove_prefix(WrapCopy(cell + 2, 26, rest));
      ++rows;
    } while (!rest.empty() && at + rows < kLabelRowLimit);
    if (first || (kind == 22 && column != 0)) std::memcpy(Cell(at, column), p_.join[1].data(), 2);
    count_[column] = at + rows;
    record_in_[column] = static_cast<int>(index);
    for (int r = at; r < at + rows; ++r) row_records_[r][column] = static_cast<int>(index);
    SetPattern(column, last ? std::string_view() : p_.vertical);
    start_row_[column] = at;
    return rows;
  }

  const SymbolShape& shape = ShapeOf(kind);
  at = Reserve(column, at, shape.count);
  start_row_[column] = at;
  std::string_view rest = text;
  int row = at;
  bool edge_seen = false;
  const bool selection = kind >= 1 && kind <= 5;
  const bool loop = kind == 41 || kind == 42;
  for (int i = 0; i < shape.count; ++i) {
    const RowItem& item = shape.rows[i];
    const int following = shape.count - i - 1;
    if (item.type == kText) {
      // As many rows as the text needs (at least one, at most 18), ending
      // before the row limit.
      int repeat = 0;
      do {
        char* cell = Cell(row, column);
        CopyPieces(
            cell, kColumnWidth,
            {p_.left[item.piece], std::string_view("                  "), p_.right[item.piece]});
        rest.remove_prefix(
            WrapCopy(cell + shape.text_offset, static_cast<size_t>(shape.text_width), rest));
        if (rest.empty()) rest = std::exchange(below, std::string_view());
        ++repeat;
        ++row;
      } while (!rest.empty() && repeat < 18 && row + following < kTextRowLimit);
      continue;
    }
    char* cell = Cell(row++, column);
    CopyPieces(cell, kColumnWidth,
               {p_.left[item.piece],
                item.type == kEdge ? p_.strokes18 : std::string_view("                  "),
                p_.right[item.piece]});
    if (item.type != kEdge) continue;
    // A selection's top is its first edge row and its bottom a later one;
    // a box has its top and its bottom.
    const bool top = selection ? item.piece == 6 : i == 0;
    if (!edge_seen && line_numbers[0] != '\0') {
      std::memcpy(cell + 6, line_numbers, std::strlen(line_numbers));
    }
    if (top) {
      if (first) std::memcpy(cell, p_.join[0].data(), 2);
      if (bodiless && (selection || loop)) {
        std::memcpy(cell + 24, (selection ? p_.join[3] : p_.join[2]).data(), 2);
        std::memset(cell + 26, ' ', 4);
      }
    } else if (selection) {
      if (last) std::memcpy(cell, p_.join[4].data(), 2);
      if (edge_seen || kind == 4 || bodiless) {
        std::memcpy(cell + 24, p_.join[6].data(), 2);
        std::memset(cell + 26, ' ', 4);
      }
    } else if (last || IsJump(rec)) {
      std::memcpy(cell, p_.join[4].data(), 2);
    }
    edge_seen = true;
  }
  // A selection whose rows end in a condition row leaves its notch open for
  // the branches that follow.
  if (selection && shape.rows[shape.count - 1].type == kText) {
    char piece[kColumnWidth];
    CopyPieces(piece, kColumnWidth, {p_.left[8], "                  ", p_.right[8]});
    SetPattern(column, std::string_view(piece, kColumnWidth));
  } else if (last || IsJump(rec)) {
    SetPattern(column, std::string_view());
  } else {
    SetPattern(column, p_.vertical);
  }
  count_[column] = row;
  record_in_[column] = static_cast<int>(index);
  for (int r = at; r < row; ++r) row_records_[r][column] = static_cast<int>(index);
  return row - at;
}

void PadDrawer::ConnectorBox(int column, int at, uint16_t number, uint16_t sub, bool lead) {
  at = Reserve(column, std::max(at, count_[column]), 2);
  char text[16];
  char* row1 = Cell(at, column);
  char* row2 = Cell(at + 1, column);
  std::memset(row1, ' ', kColumnWidth);
  std::memset(row2, ' ', kColumnWidth);
  std::snprintf(text, sizeof text, "%03u", number);
  size_t n = 0;
  if (lead)
    n = CopyPieces(row1, kColumnWidth, {p_.horizontal});
  else
    n = 2;
  CopyPieces(row1 + n, kColumnWidth - n, {p_.hex[0], text, p_.hex[3]});
  if (sub == 0) {
    std::strcpy(text, "   ");
  } else {
    std::snprintf(text, sizeof text, "-%02u", sub);
  }
  CopyPieces(row2 + 2, kColumnWidth - 2, {p_.hex[2], text, p_.hex[5]});
  count_[column] = at + 2;
  SetPattern(column, std::string_view());
}

void PadDrawer::DrawHeader(const ChartRecord& r) {
  std::string_view text = r.text;
  const size_t width = std::min(kHeaderTextMax, text.size());
  std::vector<std::string> parts;
  while (!text.empty() && parts.size() < 20) {
    char buffer[64] = {};
    const size_t taken = WrapCopy(buffer, width, text);
    if (taken == 0) break;
    parts.emplace_back(buffer, taken);
    text.remove_prefix(taken);
  }
  if (parts.size() < 2) parts.resize(2);
  char line[kPadRowBytes + 1];
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string body = parts[i];
    body.resize(width, ' ');
    const size_t a = i == 0 ? 0 : i + 1 == parts.size() ? 2 : 1;
    const size_t b = i == 0 ? 3 : i + 1 == parts.size() ? 5 : 4;
    // Every row is 62 characters: two blanks, the box as wide as the text,
    // blanks after it.
    std::memset(line, ' ', kHeaderRowWidth);
    CopyPieces(line + 2, kPadRowBytes - 2, {p_.hex[a], body, p_.hex[b]});
    line[kHeaderRowWidth] = '\0';
    PrintLine(line);
  }
  // The line under the box and the tee into the chart.
  size_t length = width + 6 + (width % 2);
  std::memset(line, ' ', 2);
  size_t n = 2;
  while (n < 2 + length) n += CopyPieces(line + n, 2, {p_.horizontal});
  std::memcpy(line + 6, p_.down_tee.data(), 2);
  line[n] = '\0';
  PrintLine(line);
}

void PadDrawer::DrawEnd() {
  char line[32];
  std::memset(line, ' ', sizeof line);
  CopyPieces(line + 7, 6, {p_.horizontal, p_.up_tee, p_.horizontal});
  line[13] = '\0';
  PrintLine(line);
  std::memset(line, ' ', sizeof line);
  const size_t n = CopyPieces(line + 6, 20, {p_.hex[0], "end", p_.hex[3]});
  line[6 + n] = '\0';
  PrintLine(line);
  std::memset(line, ' ', sizeof line);
  const size_t m = CopyPieces(line + 6, 20, {p_.hex[2], "   ", p_.hex[5]});
  line[6 + m] = '\0';
  PrintLine(line);
}

void PadDrawer::DrawChart(size_t start) {
  ChartRecord& head = recs_[start];
  size_t i = start;
  int base;
  const bool header = head.level == 0;
  int prev_level;
  uint16_t case_sub = 0;
  ClearGroup();
  std::memset(pattern_, ' ', kPadRowBytes);
  if (header) {
    sink_->BeforeHeader(start);
    DrawHeader(head);
    sink_->AfterHeader(start);
    head.marks |= kMarkDrawn;
    ++i;
    // Column 0 holds the statements directly in the function body, also
    // when a bare block puts the first one deeper.
    base = 1;
    prev_level = 0;
  } else {
    const auto found = deferred_base_.find(start);
    base = found != deferred_base_.end() ? found->second : head.level;
    ConnectorBox(0, 0, head.connector_no, 0, false);
    prev_level = base - 1;
  }

  // Records hidden from a partial chart: those met since the last record
  // drawn divide the chart there, unless nothing but the header came before.
  bool hidden_before = false;
  bool drawn_any = !header;
  for (; i < recs_.size() && recs_[i].level >= base && recs_[i].level > 0; ++i) {
    ChartRecord& rec = recs_[i];
    if (rec.marks & kMarkDrawn) {
      if (rec.marks & kMarkHidden) hidden_before = true;
      continue;
    }
    const int column = rec.level - base;
    if (column >= columns_) {
      // Bare blocks put this record past the last column with no control
      // statement there to cut: the records from here that stand past the
      // page become a chart of their own behind a connector beside the
      // record drawn before them.
      size_t run_end = i;
      int run_base = rec.level;
      for (; run_end < recs_.size() && recs_[run_end].level >= base + columns_; ++run_end) {
        run_base = std::min<int>(run_base, recs_[run_end].level);
      }
      const int box_column = prev_level >= base ? prev_level - base + 1 : 0;
      const uint16_t number = next_connector_++;
      rec.connector_no = number;
      deferred_base_[i] = run_base;
      ConnectorBox(box_column, box_column > 0 ? start_row_[box_column - 1] : count_[0], number, 0,
                   box_column > 0);
      deepest_column_ = box_column;
      prev_level = base + box_column;  // the box stands for the cut records
      i = run_end - 1;
      continue;
    }
    // The body's records are not walked: in a deep nest every statement's
    // walk would pass over all the records nested in it.
    const size_t end = bodies_.end[i];
    const int deepest = std::max(rec.level, bodies_.deepest[i]);
    const uint32_t jumps = bodies_.jumps_before[end] - bodies_.jumps_before[i + 1];
    // The body's first record not hidden, for its connector.
    const size_t first_shown = bodies_.shown[i + 1] < end ? bodies_.shown[i + 1] : 0;
    if (hidden_before && drawn_any) {
      FlushRows(column);
      PrintDivider();
    }
    hidden_before = false;
    drawn_any = true;
    const bool has_after = end < recs_.size() && recs_[end].level > 0;
    const bool same_after = has_after && recs_[end].level == rec.level;
    const bool first = rec.level == prev_level + 1 || i == start;
    bool last = !has_after || recs_[end].level < rec.level;
    const bool bodiless = end == i + 1;
    if ((rec.expr & kExprDo) && same_after && (recs_[end].kind & kLfLoop)) {
      // The while that closes a do belongs to its box.
      const size_t after = end + 1;
      last = after >= recs_.size() || recs_[after].level < rec.level;
    }

    int kind;
    std::string_view text = rec.text;
    std::string_view closing;  // the while that closes a do
    if (rec.kind & kLfElse) {
      if (!(rec.kind & kLfIf)) {
        kind = 3;
      } else {
        kind = (same_after && (recs_[end].kind & kLfElse)) ? 5 : 4;
      }
    } else if (rec.kind & kLfIf) {
      kind = (same_after && (recs_[end].kind & kLfElse)) ? 2 : 1;
    } else if (rec.kind & kLfLoop) {
      if (rec.expr & kExprDo) {
        kind = 42;
        if (same_after && (recs_[end].kind & kLfLoop)) {
          recs_[end].marks |= kMarkDrawn | kMarkDoWhile;
          // The closing while goes on the rows below the do's text.
          closing = recs_[end].text;
        }
      } else {
        kind = 41;
      }
    } else if (rec.kind & kLfSwitch) {
      kind = 2;
      int pos = 0;
      int last_case = -1;
      // The cases stand directly in the body, one level down.
      for (size_t k = i + 1; k < end; k = bodies_.end[k]) {
        if (recs_[k].level == rec.level + 1 && (recs_[k].kind & kLfCase)) {
          recs_[k].branch_pos = pos == 0 ? 1 : 2;
          ++pos;
          last_case = static_cast<int>(k);
        }
      }
      if (pos > 1) recs_[last_case].branch_pos = 3;
    } else if (rec.kind & kLfCase) {
      kind = 22;
    } else if (rec.expr & kExprLabel) {
      kind = 31;
    } else if ((rec.expr & kExprAssign) || (rec.kind & (0x0700 | kKindCall))) {
      kind = 60;
    } else {
      kind = 50;
    }

    // Going back to a shallower column prints the rows filled so far.
    if (column < deepest_column_) FlushRows(column);
    if (!header && column == 0 && (rec.marks & kMarkCaseDeferred)) {
      // Each case after the first hangs behind its own connector box; the
      // first follows the chart's own box, whatever stands before it.
      if (case_sub > 0) {
        FlushRows(0);
        ConnectorBox(0, count_[0], head.connector_no, case_sub, false);
      }
      ++case_sub;
    }
    int at = count_[column];
    if (kind == 22 && rec.branch_pos >= 2 && column > 0 && !(rec.marks & kMarkCaseDeferred)) {
      // The switch's own branch for this case, in the switch's column, and
      // the case label beside it. The branch is the case record one level
      // up: its body runs to the end of the switch's body, so it is last
      // (and its bottom closes the column) only where the switch is.
      const int branch_level = rec.level - 1;
      const size_t branch_end = bodies_.shallower[i];
      const bool branch_last = branch_end >= recs_.size() || recs_[branch_end].level == 0 ||
                               recs_[branch_end].level < branch_level;
      FlushRows(column - 1);
      DrawSymbol(rec.branch_pos == 2 ? 5 : 3, column - 1, count_[column - 1], i, "", false,
                 branch_last, branch_end == i + 1);
      at = start_row_[column - 1];
    } else if (i == start) {
      at = std::max(count_[column], count_[0]);  // below the chart's connector box
    } else if (rec.level > prev_level && prev_level >= base && column > 0) {
      // A body starts beside the statement it belongs to, also when a bare
      // block puts it more than one column to the right.
      at = std::max(count_[column], start_row_[prev_level - base]);
    }
    DrawSymbol(kind, column, at, i, text, first && !(kind == 22 && rec.branch_pos >= 2), last,
               bodiless, closing);
    rec.marks |= kMarkDrawn;
    deepest_column_ = column;
    prev_level = rec.level;

    const bool control = (rec.kind & 0xF000) != 0 && kind != 22;
    if (control && !bodiless && first_shown != 0 && column >= columns_ - 2 &&
        (jumps > 24 || deepest - base >= columns_)) {
      // Too deep for the page: the body becomes a chart of its own behind
      // a numbered connector.
      const uint16_t number = next_connector_++;
      recs_[first_shown].connector_no = number;
      deferred_base_[first_shown] = rec.level + 1;
      ConnectorBox(column + 1, start_row_[column], number, 0, true);
      if (rec.kind & kLfSwitch) {
        // One empty branch per further case, each with the same connector
        // and the case's sub-number; the cases follow in one chart.
        std::vector<size_t> cases;
        for (size_t k = i + 1; k < end; k = bodies_.end[k]) {
          if (recs_[k].level == rec.level + 1 && (recs_[k].kind & kLfCase)) {
            recs_[k].marks |= kMarkCaseDeferred;
            cases.push_back(k);
          }
        }
        for (size_t n = 1; n < cases.size(); ++n) {
          FlushRows(column);
          const bool final_case = n + 1 == cases.size();
          DrawSymbol(final_case ? 3 : 5, column, count_[column], cases[n], "", false,
                     final_case && last, false);
          ConnectorBox(column + 1, start_row_[column], number, static_cast<uint16_t>(n), true);
        }
      }
      deepest_column_ = column + 1;
      i = end - 1;
    }
  }
  FlushRows(0);
  if (header) DrawEnd();
}

void PadDrawer::PrintAll() {
  if (settings_.Printer() && settings_.Japanese()) {
    std::fwrite(kPrinterSetup, 1, sizeof kPrinterSetup - 1, stdout);
  }
  sink_->Begin();
  // Every record before the first undrawn one stays drawn, so the search
  // goes on from there.
  size_t start = 0;
  for (;;) {
    while (start < recs_.size() && (recs_[start].marks & kMarkDrawn)) ++start;
    if (start >= recs_.size()) break;
    if (recs_[start].level == 0 && !sink_->ChartHeading(start)) {
      NewPage();
      char heading[128];
      std::snprintf(heading, sizeof heading, "PAD - %s%s", p_.label, settings_.base_name.c_str());
      PrintLine(heading);
      PrintBlank(1);
    }
    // A deferred body whose first record bare blocks put past the last
    // column hands that record on to a connector of its own; it is drawn
    // next, from its own level.
    const uint16_t connector = recs_[start].connector_no;
    DrawChart(start);
    if (recs_[start].connector_no == connector) recs_[start].marks |= kMarkDrawn;
    PrintBlank(2);
  }
}

}  // namespace

void PadRowSink::RowGroup(char (*rows)[kPadRowBytes + 1], int count, const int (*)[kPadSlots],
                          int) {
  for (int r = 0; r < count; ++r) page().PrintLine(rows[r]);
}

int DrawPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink) {
  PadDrawer drawer(charts, settings, sink);
  static_cast<PadRowSink&>(drawer).page_ = &drawer;
  if (sink) sink->page_ = &drawer;
  drawer.PrintAll();
  if (sink) sink->page_ = nullptr;
  return 0;
}

int PrintPadCharts(ChartStore* charts, const Settings& settings, PadRowSink* sink) {
  DrawPadCharts(charts, settings, sink);
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
