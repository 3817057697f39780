/*
 * Writes two files as two columns, walking their chains of range 0 in step and sorting runs of
 * lines by state into unchanged, changed, added and deleted. PrintPair turns a line from one or
 * both sides into rows by calling FormatHalf until the text is used up; HalfText carries the read
 * position from row to row. The counts gathered on the way fill the statistics, and CountSteps is
 * called last. PrintSideBySide then releases both stores, so their lines cannot be used
 * afterwards.
 */
#include "cmp/side_by_side.h"

#include <cstring>

#include "cmp/compare_list.h"

namespace zelcmp {
namespace {

// The fixed wording for one language. The changed, added and deleted labels must fill kLabelWidth
// bytes, because Separator adds hyphens only for the rest of the half.
struct SideTexts {
  const char* title;
  const char* old_label;
  const char* new_label;
  const char* same_label;
  const char* changed;
  const char* added;
  const char* deleted;
  // Printed straight after one another as a single heading row, so the line end stands in the
  // second.
  const char* stats_first;
  const char* stats_second;
};

constexpr SideTexts kTexts = {
    "SOURCE  COMPARE  LIST ",
    "(OLD FILE)      ",
    "(NEW FILE)      ",
    "SAME LINES",
    "(CHANGED)-",
    "(ADDED)---",
    "(DELETED)-",
    "|OLD FILE NAME |TOTAL STEP||NEW FILE NAME |TOTAL STEP||",
    "CHANGED(OLD+-)| ADDED  |DELETED |\n",
};

// The Shift-JIS bytes are written as escapes, so the output does not depend on the encoding of the
// source. Four double-byte characters and two hyphens make a label of 10 bytes, as wide as the
// plain one.
constexpr SideTexts kTextsJ = {
    // "ソース コンペア リスト"
    "\x83\x5C\x81\x5B\x83\x58 \x83\x52\x83\x93\x83\x79\x83\x41 \x83\x8A\x83\x58\x83\x67",
    // "（旧ファイル）　"
    "\x81\x69\x8B\x8C\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x6A\x81\x40",
    // "（新ファイル）　"
    "\x81\x69\x90\x56\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x6A\x81\x40",
    // "行　同一"
    "\x8D\x73\x81\x40\x93\xAF\x88\xEA",
    // "（変更）--"
    "\x81\x69\x95\xCF\x8D\x58\x81\x6A--",
    // "（追加）--"
    "\x81\x69\x92\xC7\x89\xC1\x81\x6A--",
    // "（削除）--"
    "\x81\x69\x8D\xED\x8F\x9C\x81\x6A--",
    // "| 旧ファイル名 |ステップ数|| 新ファイル名 |ステップ数||"
    "| \x8B\x8C\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC |\x83\x58\x83\x65\x83\x62\x83\x76\x90\x94"
    "|| \x90\x56\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC "
    "|\x83\x58\x83\x65\x83\x62\x83\x76\x90\x94||",
    // "　変更（差分）|　追加　|　削除　|\n"
    "\x81\x40\x95\xCF\x8D\x58\x81\x69\x8D\xB7\x95\xAA\x81\x6A|\x81\x40\x92\xC7\x89\xC1\x81\x40|"
    "\x81\x40\x8D\xED\x8F\x9C\x81\x40|\n",
};

constexpr const char* kPlainLabel = "----------";
constexpr size_t kLabelWidth = 10;
// Columns of the file names in the heading (SideWidth less this) and in the
// statistics.
constexpr int kHeadingNameMargin = 17;
constexpr size_t kStatsNameWidth = 14;

// The lead bytes of double-byte Shift-JIS characters. The gap from 0xA0 to 0xDF holds the
// single-byte katakana, which take one column.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A lead byte pairs with the byte after it unless that is one of the bytes
// a half passes over or expands (line end, end-of-file mark, tab): single
// bytes of the lead range also stand in other code pages (0x81 is "u" with
// diaeresis in 437), and copying the line end with one would break the row.
bool PairsWith(unsigned char next) {
  return next != '\n' && next != '\r' && next != 0x1A && next != '\t';
}

// Cuts or pads to exactly width bytes, so that what follows in the row keeps its column.
std::string Fitted(const std::string& text, size_t width) {
  std::string fitted = text.substr(0, width);
  fitted.resize(width, ' ');
  return fitted;
}

class SideBySide {
 public:
  SideBySide(CompareData* data, const Settings& settings, FILE* out)
      : data_(data),
        settings_(settings),
        out_(out),
        texts_(settings.Japanese() ? kTextsJ : kTexts),
        width_(settings.SideWidth),
        hyphens_(width_ > static_cast<int>(kLabelWidth) ? width_ - kLabelWidth : 0, '-') {}

  // With a width of 80, each half is a 10-byte label and 70 hyphens, which lines up with the rows
  // of PrintPair and their gap of three blanks.
  void Separator(const char* left, const char* right, const char* tail) {
    std::fprintf(out_, "%s%s   ", left, hyphens_.c_str());
    std::fprintf(out_, "%s%s%s", right, hyphens_.c_str(), tail);
  }

  // The half keeps the pointer from Text and no copy of the bytes, so the store must not be
  // released while rows are being made. The last of the record's length bytes is left out, and a
  // zero byte before it ends the text sooner.
  HalfText Half(int slot, uint32_t r) const {
    const LineStore& store = data_->stores[slot];
    const LineRecord& rec = store[r];
    HalfText text;
    text.bytes = store.Text(rec);
    text.size = rec.length - 1;
    const void* nul = std::memchr(text.bytes, 0, text.size);
    if (nul != nullptr) {
      text.size = static_cast<uint32_t>(static_cast<const unsigned char*>(nul) - text.bytes);
    }
    return text;
  }

  // One line pair (either may be kNone) as one or more rows.
  void PrintPair(uint32_t old_line, uint32_t new_line) {
    HalfText old_text;
    HalfText new_text;
    bool old_left = old_line != kNone;
    bool new_left = new_line != kNone;
    if (old_left) old_text = Half(0, old_line);
    if (new_left) new_text = Half(1, new_line);
    std::string piece;
    const std::string blanks(static_cast<size_t>(width_), ' ');
    while (old_left || new_left) {
      // The sides wrap independently. At a width of 80, an old line of 200 plain characters beside
      // a new one of 90 gives two rows with both halves and a third with the old one alone. The
      // left half is padded only when a right half follows; width 0 leaves the end of the row
      // unpadded. A line that is present gets at least one row, even when empty.
      if (old_left && new_left) {
        old_left = FormatHalf(&old_text, &piece, width_, settings_);
        std::fprintf(out_, "%s   ", piece.c_str());
        new_left = FormatHalf(&new_text, &piece, 0, settings_);
        std::fprintf(out_, "%s\n", piece.c_str());
      } else if (old_left) {
        old_left = FormatHalf(&old_text, &piece, 0, settings_);
        std::fprintf(out_, "%s\n", piece.c_str());
      } else {
        std::fprintf(out_, "%s   ", blanks.c_str());
        new_left = FormatHalf(&new_text, &piece, 0, settings_);
        std::fprintf(out_, "%s\n", piece.c_str());
      }
    }
  }

  void Print(const char* name1, const char* name2) {
    const LineStore& olds = data_->stores[0];
    const LineStore& news = data_->stores[1];
    std::string title_pad(width_ > static_cast<int>(kLabelWidth) ? width_ - kLabelWidth : 0, ' ');
    std::fprintf(out_, "\n%s%s\n", title_pad.c_str(), texts_.title);
    int name_width = width_ - kHeadingNameMargin;
    std::fprintf(out_, "%s%s   ", texts_.old_label,
                 Fitted(name1, name_width > 0 ? static_cast<size_t>(name_width) : 0).c_str());
    std::fprintf(out_, "%s%s\n", texts_.new_label, name2);

    uint32_t same = 0, changed_old = 0, changed_new = 0, added = 0, deleted = 0;
    auto is_same_old = [&](uint32_t r) { return olds[r].state == kStateSame; };
    auto is_same_new = [&](uint32_t r) { return news[r].state == kStateSame; };
    // This is the chain of range 0 as it stands now. SelectDifferences moves its head and cuts it
    // at the end of the first block, and after that the listing and its totals would cover that
    // block alone.
    uint32_t u = data_->ListHeads[0][0];
    uint32_t v = data_->ListHeads[1][0];
    while (u != kNone || v != kNone) {
      if (u != kNone && v != kNone && is_same_old(u) && is_same_new(v)) {
        Separator(kPlainLabel, kPlainLabel, "\n");
        uint32_t n = 0;
        uint32_t last = kNone;
        uint32_t before_last = kNone;
        while (u != kNone && v != kNone && is_same_old(u) && is_same_new(v)) {
          ++n;
          before_last = last;
          last = u;
          u = olds.Next(u);
          v = news.Next(v);
        }
        // Only the last two lines of an unchanged run are printed, from the old side, as a lead-in
        // to what follows. A run of 7 gives a count of 5 and then two lines; a run of 1 or 2 is
        // printed without a count.
        if (n > 2) std::fprintf(out_, "%u %s\n", n - 2, texts_.same_label);
        if (n >= 2) PrintPair(before_last, kNone);
        PrintPair(last, kNone);
        same += n;
      } else if (u != kNone && v != kNone) {
        if (!is_same_old(u) && !is_same_new(v)) {
          Separator(texts_.changed, texts_.changed, "\n");
          // Lines are paired by position until one side reaches an unchanged line or its end. At
          // most one of the two loops below then has lines left: 3 old against 5 new lines give
          // three pairs and two rows with the new side alone, all counted as changed.
          while (u != kNone && v != kNone && !is_same_old(u) && !is_same_new(v)) {
            PrintPair(u, v);
            ++changed_old;
            ++changed_new;
            u = olds.Next(u);
            v = news.Next(v);
          }
          if ((u == kNone || is_same_old(u)) && v != kNone && !is_same_new(v)) {
            for (; v != kNone && !is_same_new(v); v = news.Next(v)) {
              PrintPair(kNone, v);
              ++changed_new;
            }
          }
          if ((v == kNone || is_same_new(v)) && u != kNone && !is_same_old(u)) {
            for (; u != kNone && !is_same_old(u); u = olds.Next(u)) {
              PrintPair(u, kNone);
              ++changed_old;
            }
          }
        } else if (is_same_old(u)) {
          // The old side waits on its unchanged line while the new side catches up, so the two
          // chains are level again for the next run.
          Separator(kPlainLabel, texts_.added, "\n");
          for (; v != kNone && !is_same_new(v); v = news.Next(v)) {
            PrintPair(kNone, v);
            ++added;
          }
        } else {
          Separator(texts_.deleted, kPlainLabel, "\n");
          for (; u != kNone && !is_same_old(u); u = olds.Next(u)) {
            PrintPair(u, kNone);
            ++deleted;
          }
        }
      } else if (u == kNone) {
        // The old file has ended: what is left of the new one was added.
        Separator(kPlainLabel, texts_.added, "\n");
        for (; v != kNone; v = news.Next(v)) {
          PrintPair(kNone, v);
          ++added;
        }
      } else {
        // Whatever remains of the old chain counts as deleted, without regard to its state.
        Separator(texts_.deleted, kPlainLabel, "\n");
        for (; u != kNone; u = olds.Next(u)) {
          PrintPair(u, kNone);
          ++deleted;
        }
      }
    }
    Separator(kPlainLabel, kPlainLabel, "\n\n\n");

    // Unchanged lines were walked in pairs, so one count serves both totals.
    uint32_t total_old = same + deleted + changed_old;
    uint32_t total_new = same + added + changed_new;
    std::fprintf(out_, "%s", texts_.stats_first);
    std::fprintf(out_, "%s", texts_.stats_second);
    std::fprintf(out_, "|%s|%9u ||%s|%9u ||",
                 Fitted(settings_.BaseNames[0], kStatsNameWidth).c_str(), total_old,
                 Fitted(settings_.BaseNames[1], kStatsNameWidth).c_str(), total_new);
    // The number in brackets is the growth in changed lines, taken in 64 bits so that it can be
    // negative: 5 old and 3 new lines print 3 and -2.
    std::fprintf(out_, "%7u(%5d)|%7u |%7u |\n", changed_new,
                 static_cast<int>(static_cast<int64_t>(changed_new) - changed_old), added, deleted);

    // Both files are counted under one class, so two files of different classes fall back to plain
    // text.
    FileClass file_class = FileClassOf(settings_, 0);
    if (FileClassOf(settings_, 1) != file_class) file_class = FileClass::kText;
    CountSteps(*data_, file_class, nullptr, settings_, out_);
  }

 private:
  CompareData* data_;
  const Settings& settings_;
  FILE* out_;
  const SideTexts& texts_;
  int width_;
  std::string hyphens_;
};

}  // namespace

// Makes one row from text, starting at its read position, and returns true while bytes remain for
// another. A nonzero width is filled up with blanks; 0 takes the limit from SideWidth and stops at
// the end of the text.
bool FormatHalf(HalfText* text, std::string* buffer, int width, const Settings& settings) {
  buffer->clear();
  const int limit = width != 0 ? width : settings.SideWidth;
  int column = 0;
  while (column < limit) {
    if (text->at >= text->size) {
      if (width == 0) break;
      // At the end of the text the rest of a padded half is blank.
      buffer->push_back(' ');
      ++column;
      continue;
    }
    unsigned char b = text->bytes[text->at];
    if (b == '\t') {
      ExpandTab(buffer, &column, settings.TabWidth);
      ++text->at;
    } else if (b == '\n' || b == '\r' || b == 0x1A) {
      // Line ends and the end-of-file mark are consumed without taking a column.
      ++text->at;
    } else if (IsLead(b) && text->at + 1 < text->size && PairsWith(text->bytes[text->at + 1])) {
      // A pair needs two columns. With a limit of 80 it still fits at column 78; at column 79 a
      // blank fills the row and the read position stays, so the next row starts with the whole
      // pair.
      if (column < limit - 1) {
        buffer->push_back(static_cast<char>(b));
        buffer->push_back(static_cast<char>(text->bytes[text->at + 1]));
        text->at += 2;
        column += 2;
      } else {
        // The pair waits for the next row.
        buffer->push_back(' ');
        ++column;
      }
    } else {
      buffer->push_back(static_cast<char>(b));
      ++text->at;
      ++column;
    }
  }
  return text->at < text->size;
}

// The extension is all that follows the first dot, compared without regard to ASCII case: "main.c"
// is C, while "a.b.c" yields "B.C" and counts as text, as does a name without a dot.
FileClass FileClassOf(const Settings& settings, int slot) {
  const std::string& name = settings.BaseNames[slot];
  size_t dot = name.find('.');
  if (dot == std::string::npos) return FileClass::kText;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (ext == "ASM" || ext == "INC") return FileClass::kAssembler;
  if (ext == "C" || ext == "H") return FileClass::kC;
  return FileClass::kText;
}

void PrintSideBySide(CompareData* data, const Settings& settings, const char* name1,
                     const char* name2, const Io& io) {
  SideBySide(data, settings, io.out).Print(name1, name2);
  // The release has to follow Print, which reads line text from the stores up to its end.
  ReleaseStore(0, data);
  ReleaseStore(1, data);
  std::fprintf(io.err, "ENDED DATA LISTING\n");
}

}  // namespace zelcmp
