// The compare view's charts: which records of a changed function are drawn,
// and the frames around the changed ones.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cvw/compare_view.h"
#include "cvw/pad_chart.h"
#include "cvw/source_store.h"

namespace cvw {
namespace {

constexpr int kColumnWidth = 30;
constexpr int kFrameRuleBytes = 32;
// A frame's rule and sides start two bytes left of the column.
constexpr int kFrameLeft = 4;
constexpr int kFrameRight = 34;
constexpr size_t kHeaderRuleBytes = 62;

// How the records of a chart hang together: each record's parent (the
// record it is drawn beside: the nearest earlier one on a shallower level,
// the function header for the first level) and the record before it on its
// own level under the same parent.
struct ChartShape {
  std::vector<int> parent;
  std::vector<int> previous;
};

ChartShape ShapeOf(const std::vector<ChartRecord>& recs) {
  ChartShape shape;
  shape.parent.assign(recs.size(), -1);
  shape.previous.assign(recs.size(), -1);
  std::vector<int> open;  // one record per level, shallowest first
  for (size_t k = 0; k < recs.size(); ++k) {
    const int index = static_cast<int>(k);
    if (recs[k].level == 0) {
      open.assign(1, index);
      continue;
    }
    while (!open.empty() && recs[static_cast<size_t>(open.back())].level > recs[k].level) {
      open.pop_back();
    }
    if (!open.empty() && recs[static_cast<size_t>(open.back())].level == recs[k].level) {
      shape.previous[k] = open.back();
      open.pop_back();
    }
    if (!open.empty()) shape.parent[k] = open.back();
    open.push_back(index);
  }
  return shape;
}

// The do whose closing while record `k` is, or -1.
int DoOfClosingWhile(const std::vector<ChartRecord>& recs, const ChartShape& shape, size_t k) {
  const int before = shape.previous[k];
  if (before < 0 || !(recs[k].kind & kLfLoop)) return -1;
  return (recs[static_cast<size_t>(before)].expr & kExprDo) ? before : -1;
}

class RecordChooser {
 public:
  explicit RecordChooser(std::vector<ChartRecord>& recs)
      : recs_(recs),
        shape_(ShapeOf(recs)),
        shown_(recs.size(), false),
        closing_while_(recs.size(), -1) {
    for (size_t k = 0; k < recs.size(); ++k) {
      const int d = DoOfClosingWhile(recs, shape_, k);
      if (d >= 0) closing_while_[static_cast<size_t>(d)] = static_cast<int>(k);
    }
  }

  void Run() {
    for (size_t k = 0; k < recs_.size(); ++k) {
      if (recs_[k].marks & kMarkChanged) Show(static_cast<int>(k));
    }
    for (size_t k = 0; k < recs_.size(); ++k) {
      recs_[k].connector_no = 0;
      if (!shown_[k]) recs_[k].marks |= kMarkDrawn | kMarkHidden;
    }
  }

 private:
  // Shows record `k` and whatever it needs to be drawn in its place. Every
  // record is shown once, so the walks back stop at records already shown.
  void Show(int k) {
    std::vector<int>& work = work_;
    work.assign(1, k);
    while (!work.empty()) {
      const int next = work.back();
      work.pop_back();
      if (next < 0 || shown_[static_cast<size_t>(next)]) continue;
      const size_t at = static_cast<size_t>(next);
      shown_[at] = true;
      const ChartRecord& rec = recs_[at];
      const int parent = shape_.parent[at];
      work.push_back(parent);
      // A do and its closing while are one box.
      work.push_back(DoOfClosingWhile(recs_, shape_, at));
      work.push_back(closing_while_[at]);
      // An else hangs from its if chain: back to the if.
      if (rec.kind & kLfElse) work.push_back(shape_.previous[at]);
      // A statement in a switch is reached through its case label.
      if (parent >= 0 && (recs_[static_cast<size_t>(parent)].kind & kLfSwitch) &&
          !(rec.kind & kLfCase)) {
        for (int b = shape_.previous[at]; b >= 0; b = shape_.previous[static_cast<size_t>(b)]) {
          if (recs_[static_cast<size_t>(b)].kind & kLfCase) {
            work.push_back(b);
            break;
          }
          if (shown_[static_cast<size_t>(b)]) break;  // its case is shown already
        }
      }
    }
  }

  std::vector<ChartRecord>& recs_;
  ChartShape shape_;
  std::vector<bool> shown_;
  std::vector<int> closing_while_;
  std::vector<int> work_;
};

// The row printer of the compare view: its headings, and the frames around
// the columns of changed records.
class ChangeFrames : public PadRowSink {
 public:
  ChangeFrames(const ChartStore& charts, const ChangeTable& table, const CompareHalf& half,
               const Settings& s)
      : recs_(charts.records), half_(half), t_(CompareTextsFor(s)) {
    const ChartShape shape = ShapeOf(recs_);
    framed_.assign(recs_.size(), false);
    top_marks_.assign(recs_.size(), std::string());
    bottom_marks_.assign(recs_.size(), std::string());
    owner_.resize(recs_.size());
    for (size_t k = 0; k < recs_.size(); ++k) {
      // A do's box also shows its closing while.
      const int d = DoOfClosingWhile(recs_, shape, k);
      owner_[k] = d >= 0 ? static_cast<size_t>(d) : k;
      if (recs_[k].marks & kMarkChanged) framed_[owner_[k]] = true;
    }
    for (const ChangeEntry& e : table) {
      if (!e.HasRange() || e.first_record < 0) continue;
      top_marks_[owner_[static_cast<size_t>(e.first_record)]] += e.marker;
      bottom_marks_[owner_[static_cast<size_t>(e.last_record)]] += e.marker;
    }
  }

  void Begin() override {
    const std::string heading = std::string(half_.number == 1 ? t_.old_heading : t_.new_heading) +
                                "         " + t_.file_label + half_.file_name;
    page().PrintLine(heading.c_str());
  }

  bool ChartHeading(size_t header) override {
    if (!first_chart_) page().NewPage();
    first_chart_ = false;
    const std::string line =
        std::string(t_.module_label) + std::string(FunctionNameOf(recs_[header]));
    page().PrintLine(line.c_str());
    page().PrintLine("");
    page().PrintLine("");
    return true;
  }

  void BeforeHeader(size_t header) override { HeaderRule(header, top_marks_); }
  void AfterHeader(size_t header) override { HeaderRule(header, bottom_marks_); }

  void RowGroup(char (*rows)[kPadRowBytes + 1], int count, const int (*row_records)[kPadSlots],
                int columns) override {
    bool framed[kPadSlots] = {};
    std::string top[kPadSlots];
    std::string bottom[kPadSlots];
    bool any = false;
    // A case record draws its label and its switch's branch: its marks
    // count once, in the first column it is met in.
    std::vector<int> marked;
    for (int c = 0; c < columns; ++c) {
      for (int r = 0; r < count; ++r) {
        const int k = row_records[r][c];
        if (k < 0 || !framed_[static_cast<size_t>(k)]) continue;
        framed[c] = any = true;
        if (std::find(marked.begin(), marked.end(), k) != marked.end()) continue;
        marked.push_back(k);
        top[c] += top_marks_[static_cast<size_t>(k)];
        bottom[c] += bottom_marks_[static_cast<size_t>(k)];
      }
    }
    if (!any) {
      PadRowSink::RowGroup(rows, count, row_records, columns);
      return;
    }
    page().EnsureRoom(count + 2);
    FrameLine(framed, top, columns);
    for (int r = 0; r < count; ++r) {
      for (int c = 0; c < columns; ++c) {
        if (!framed[c]) continue;
        std::memcpy(rows[r] + kFrameLeft + kColumnWidth * c, t_.frame_side, 2);
        std::memcpy(rows[r] + kFrameRight + kColumnWidth * c, t_.frame_side, 2);
      }
      page().PrintLine(rows[r]);
    }
    FrameLine(framed, bottom, columns);
  }

 private:
  static std::string_view FunctionNameOf(const ChartRecord& header) {
    std::string_view text = header.text;
    return text.substr(0, text.find('('));
  }

  // The rule of every framed column; where framed columns stand side by
  // side their rules join, and the marks of the ranges that begin (or end)
  // in them follow the joined rule.
  void FrameLine(const bool* framed, const std::string* marks, int columns) {
    char line[kPadRowBytes + 64];
    std::memset(line, ' ', sizeof line);
    size_t end = 0;
    std::string run_marks;
    for (int c = 0; c < columns; ++c) {
      if (!framed[c]) continue;
      const size_t at = static_cast<size_t>(kFrameLeft + kColumnWidth * c);
      std::memcpy(line + at, t_.frame_rule, kFrameRuleBytes);
      end = at + kFrameRuleBytes;
      run_marks += marks[c];
      if (c + 1 < columns && framed[c + 1]) continue;
      for (char m : run_marks) {
        if (end + 3 >= sizeof line) break;
        line[end++] = '(';
        line[end++] = m;
        line[end++] = ')';
      }
      run_marks.clear();
    }
    line[end] = '\0';
    page().PrintLine(line);
  }

  void HeaderRule(size_t header, const std::vector<std::string>& marks) {
    if (!framed_[header]) return;
    std::string line(t_.header_rule, kHeaderRuleBytes);
    for (char m : marks[header]) line += std::string("(") + m + ")";
    page().PrintLine(line.c_str());
  }

  const std::vector<ChartRecord>& recs_;
  const CompareHalf& half_;
  const CompareTexts& t_;
  std::vector<size_t> owner_;
  std::vector<bool> framed_;
  std::vector<std::string> top_marks_;
  std::vector<std::string> bottom_marks_;
  bool first_chart_ = true;
};

}  // namespace

void ChooseShownRecords(ChartStore* charts) { RecordChooser(charts->records).Run(); }

void PrintChangedCharts(ChartStore* charts, const ChangeTable& table, const CompareHalf& half,
                        const Settings& settings) {
  ChooseShownRecords(charts);
  ChangeFrames frames(*charts, table, half, settings);
  DrawPadCharts(charts, settings, &frames);
  std::printf(settings.Printer() ? "\f" : "\n\n\n\n\n");
}

}  // namespace cvw
