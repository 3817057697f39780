#include "cvw/compare_view.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

#include "cvw/options.h"
#include "cvw/source_store.h"
#include "platform/dos.h"

namespace cvw {
namespace {

#define DOTS4 "\x81\x64\x81\x64\x81\x64\x81\x64"  // ‥‥‥‥
#define DASH10 "----------"
const CompareTexts kTextsJ = {
    "\x81\x83\x95\xCF\x8D\x58\x91\x4F\x81\x84",                  // ＜変更前＞
    "\x81\x83\x95\xCF\x8D\x58\x8C\xE3\x81\x84",                  // ＜変更後＞
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46",          // ファイル名：
    "\x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x81\x46",  // モジュール名：
    "\x81\x46",                                                  // ：
    "\xA5---",
    "\xA5---",
    "<---",
    // ・‥‥‥‥‥‥‥‥‥‥‥‥‥‥・
    "\x81\x45" DOTS4 DOTS4 DOTS4 "\x81\x64\x81\x64\x81\x45",
    "\x81\x46",  // ：
    // ・, 29 ‥, ・
    "\x81\x45" DOTS4 DOTS4 DOTS4 DOTS4 DOTS4 DOTS4 DOTS4 "\x81\x64\x81\x45",
};
const CompareTexts kTexts = {
    "< BEFORE >",
    "< AFTER  >",
    "FILE NAME : ",
    "MODULE NAME : ",
    ": ",
    "\xDA---",
    "\xC0---",
    "<---",
    "\xFA" DASH10 DASH10 "---------\xFA ",
    "| ",
    "\xFA" DASH10 DASH10 DASH10 DASH10 DASH10 DASH10 "\xFA",
};
#undef DOTS4
#undef DASH10

constexpr uint16_t kNormalFile = 0;
// A work file left by an earlier run is emptied, so that no tail of its list
// stays behind a shorter new one.
constexpr uint16_t kCreateOrReplace = kMissingCreate | kExistReplace;
constexpr uint16_t kReadWriteDenyNone = 0x42;
constexpr uint16_t kReadDenyReadWrite = 0x10;

// The list is read this many bytes at a time; a field keeps at most
// kFieldMax characters (the file name in a heading keeps them all).
constexpr uint32_t kListBlock = 4096;
constexpr size_t kFieldMax = 126;

// Second printer set-up, before a list half: FS "S" 0 4, FS "T" 0 3, ESC "3" 30.
constexpr char kListPrinterSetup[] = "\x1C\x53\x00\x04\x1C\x54\x00\x03\x1B\x33\x1E";

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

enum class FieldKind { kPlain, kLabel };

// Reads the work file's list field by field, a block at a time.
class ListReader {
 public:
  ListReader(FileHandle file, bool japanese)
      : file_(file), japanese_(japanese), buffer_(static_cast<char*>(AllocFileBuffer(kListBlock))) {
    if (buffer_ == nullptr) throw std::bad_alloc();
  }
  ~ListReader() { FreeFileBuffer(buffer_); }
  ListReader(const ListReader&) = delete;
  ListReader& operator=(const ListReader&) = delete;

  // Moves to `position` and reads the block there.
  void Seek(uint64_t position) {
    error_ = DosChgFilePtr(file_, static_cast<int64_t>(position), 0, nullptr);
    base_ = position;
    at_ = size_ = 0;
    ended_ = error_ != 0;
  }
  bool AtEnd() { return Peek() < 0; }
  uint64_t Position() const { return base_ + at_; }
  // The code of a failed read, 0 when the data simply ended.
  uint16_t error() const { return error_; }

  // Reads the next field of the current line into `field` (its position
  // into `start`): blanks and control characters other than a line feed
  // before it are passed over; a plain field runs to a control character or
  // to the third of three blanks in a row, a label field to the end of the
  // label terminator (colon and blank, or with Japanese texts the
  // double-byte colon). Characters past `max` are read but not kept.
  // Returns false when the line holds no further field.
  bool ReadField(FieldKind kind, size_t max, std::string* field, uint64_t* start) {
    for (;;) {
      const int b = Peek();
      if (b < 0 || b == '\n') return false;
      if (b != ' ' && b >= 0x20) break;
      ++at_;
    }
    *start = Position();
    field->clear();
    int blanks = 0;
    for (int b = Peek(); b >= 0x20; b = Peek()) {
      if (kind == FieldKind::kPlain) {
        blanks = b == ' ' ? blanks + 1 : 0;
        if (blanks == 3) {
          ++at_;
          break;
        }
        Take(b, max, field);
        continue;
      }
      Take(b, max, field);
      if (b == ':') {
        if (Peek() == ' ') {
          Take(' ', max, field);
          break;
        }
      } else if (japanese_ && IsSjisLead(static_cast<unsigned char>(b))) {
        const int trail = Peek();
        if (trail < 0x20) continue;
        Take(trail, max, field);
        if (b == 0x81 && trail == 0x46) break;  // ：
      }
    }
    return true;
  }

  // Passes over the rest of the line and its line feed.
  void SkipLine() {
    int b;
    while ((b = Peek()) >= 0 && b != '\n') ++at_;
    if (b == '\n') ++at_;
  }

 private:
  int Peek() {
    if (at_ >= size_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[at_]);
  }
  void Take(int b, size_t max, std::string* field) {
    if (field->size() < max) field->push_back(static_cast<char>(b));
    ++at_;
  }
  bool Fill() {
    if (ended_) return false;
    base_ += size_;
    at_ = 0;
    uint32_t done = 0;
    error_ = DosRead(file_, buffer_, kListBlock, &done);
    size_ = error_ == 0 ? done : 0;
    ended_ = size_ == 0;
    return !ended_;
  }

  FileHandle file_;
  bool japanese_;
  char* buffer_;
  uint64_t base_ = 0;  // file position of buffer_[0]
  uint32_t at_ = 0;
  uint32_t size_ = 0;
  bool ended_ = false;
  uint16_t error_ = 0;
};

// The work file, open for reading; closed and deleted when the run ends,
// whichever way it ends.
class OpenWorkFile {
 public:
  explicit OpenWorkFile(FileHandle file) : file_(file) {}
  ~OpenWorkFile() {
    DosClose(file_);
    DosDelete(kCompareWorkFile);
  }
  OpenWorkFile(const OpenWorkFile&) = delete;
  OpenWorkFile& operator=(const OpenWorkFile&) = delete;
  FileHandle handle() const { return file_; }

 private:
  FileHandle file_;
};

// The child gets its arguments split at blanks and tabs: a name holding one
// would reach it as several words, naming other files or passing options.
bool PassesAsOneWord(const std::string& name) {
  return name.find_first_of(" \t") == std::string::npos;
}

// Runs the compare program with standard output in the work file.
int RunCompareProgram(const Settings& s) {
  FileHandle saved = kNewHandle;
  const uint16_t saved_code = DosDupHandle(kStdOut, &saved);
  FileHandle work = 0;
  uint16_t action = 0;
  uint16_t code = DosOpen(kCompareWorkFile, &work, &action, 0, kNormalFile, kCreateOrReplace,
                          kReadWriteDenyNone);
  if (code != 0) {
    if (saved_code == 0) DosClose(saved);
    WriteMessage("ZELCVW401 : CANNOT CREATE A WORK FILE !! rc=%d\n", code);
    return code;
  }
  code = saved_code;
  if (code == 0) {
    FileHandle out = kStdOut;
    code = DosDupHandle(work, &out);
    if (code != 0) DosClose(saved);
  }
  if (code != 0) {
    DosClose(work);
    DosDelete(kCompareWorkFile);
    WriteMessage("ZELCVW402 : CANNOT CHANGE STANDERD OUTPUT DEVICE !! rc=%d\n", code);
    return code;
  }

  std::string program;
  std::string tail;
  BuildCompareCommand(s, &program, &tail);
  std::fprintf(stderr, "** THE ZELCMP or ZELCMPR IS EXECUTED **\n");
  std::fflush(stderr);
  ResultCodes result;
  uint16_t run_code = rc::kInvalidName;
  if (PassesAsOneWord(s.file_name) && PassesAsOneWord(s.file_name2)) {
    run_code = DosExecPgm(program, tail, nullptr, &result);
  }
  std::fprintf(stderr, "** THE ZELCMP or ZELCMPR ENDED **\n");

  FileHandle out = kStdOut;
  DosDupHandle(saved, &out);
  DosClose(saved);
  DosClose(work);
  if (run_code != 0) {
    DosDelete(kCompareWorkFile);
    WriteMessage("ZELCVW403 : CANNOT EXECUTE THE COMPARE PROGRAM !! rc=%d\n", run_code);
    return run_code;
  }
  return 0;
}

// One half of the list as read: where it starts and ends in the work file,
// its file name and its change table.
struct ListHalf {
  uint64_t start = 0;
  uint64_t end = ~uint64_t{0};  // the next half's heading, or the end of the file
  std::string file_name;
  ChangeTable table;
};

// Reads the half at `half->start`: its heading, then its entries up to the
// next heading or the end of the data. Returns false when the heading does
// not match.
bool ReadHalf(ListReader* reader, const CompareTexts& t, int number, ListHalf* half) {
  std::string field;
  uint64_t at = 0;
  if (!reader->ReadField(FieldKind::kPlain, kFieldMax, &field, &at) ||
      !StartsWith(field, number == 1 ? t.old_heading : t.new_heading) ||
      !reader->ReadField(FieldKind::kLabel, kFieldMax, &field, &at) ||
      !StartsWith(field, t.file_label)) {
    return false;
  }
  if (reader->ReadField(FieldKind::kPlain, std::string::npos, &half->file_name, &at)) {
    while (!half->file_name.empty() && half->file_name.back() == ' ') half->file_name.pop_back();
  }
  reader->SkipLine();

  // Only the first field of a line is classified: the rest of a numbered
  // line is the source text, whatever it begins with.
  ChangeTable& table = half->table;
  size_t module = 0;
  bool range_open = false;
  bool after_module = false;  // the last entry was made by the module line just before
  auto new_range = [&]() -> ChangeEntry& {
    if (!(after_module && !table.back().HasRange())) table.emplace_back();
    after_module = false;
    return table.back();
  };
  auto marker_of = [](const std::string& text) {
    const size_t open = text.find('(');
    const char m = open != std::string::npos && open + 1 < text.size() ? text[open + 1] : 'C';
    return m == 'A' || m == 'D' ? m : 'C';
  };
  for (;;) {
    if (!reader->ReadField(FieldKind::kPlain, kFieldMax, &field, &at)) {
      if (reader->AtEnd()) break;
      reader->SkipLine();
      continue;
    }
    if (StartsWith(field, t.old_heading) || StartsWith(field, t.new_heading)) {
      half->end = at;
      return true;
    }
    if (field[0] >= '0' && field[0] <= '9') {
      uint32_t line = 0;
      for (size_t i = 0; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        line = line * 10 + static_cast<uint32_t>(field[i] - '0');
      }
      if (!table.empty()) {
        ChangeEntry& block = table[module];
        if (block.first_line == 0) block.first_line = line;
        block.last_line = line;
        if (range_open) {
          ChangeEntry& range = table.back();
          if (range.range_first == 0) range.range_first = line;
          range.range_last = line;
        }
      }
      after_module = false;
    } else if (StartsWith(field, t.module_label)) {
      ChangeEntry entry;
      entry.position = at;
      table.push_back(entry);
      module = table.size() - 1;
      range_open = false;
      after_module = true;
    } else if (table.empty()) {
      // Nothing before the first module line belongs to a block.
    } else if (!range_open && StartsWith(field, t.top_marker)) {
      ChangeEntry& range = new_range();
      range.marker = marker_of(field);
      range_open = true;
    } else if (range_open && StartsWith(field, t.bottom_marker)) {
      range_open = false;
    } else if (!range_open && StartsWith(field, t.gap_marker)) {
      const uint32_t before = table[module].last_line;
      ChangeEntry& range = new_range();
      range.marker = marker_of(field);
      range.gap = true;
      range.range_first = before;
      range.range_last = 0;
    }
    reader->SkipLine();
  }
  half->end = reader->Position();
  return true;
}

// The function name of a header record: its text up to the parenthesis.
std::string_view FunctionName(const ChartRecord& header) {
  std::string_view text = header.text;
  return text.substr(0, text.find('('));
}

// Copies the work file's bytes from `from` to `to` onto standard output.
class ListCopier {
 public:
  explicit ListCopier(FileHandle file)
      : file_(file), buffer_(static_cast<char*>(AllocFileBuffer(kListBlock))) {
    if (buffer_ == nullptr) throw std::bad_alloc();
  }
  ~ListCopier() { FreeFileBuffer(buffer_); }
  ListCopier(const ListCopier&) = delete;
  ListCopier& operator=(const ListCopier&) = delete;

  void Copy(uint64_t from, uint64_t to) {
    if (from >= to || DosChgFilePtr(file_, static_cast<int64_t>(from), 0, nullptr) != 0) return;
    for (uint64_t left = to - from; left > 0;) {
      uint32_t done = 0;
      const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(left, kListBlock));
      if (DosRead(file_, buffer_, want, &done) != 0 || done == 0) break;
      Write(buffer_, done);
      left -= done;
    }
  }
  void Write(const char* bytes, size_t size) {
    if (size == 0) return;
    last_ = bytes[size - 1];
    uint32_t written = 0;
    const uint16_t code = DosWrite(kStdOut, bytes, static_cast<uint32_t>(size), &written);
    // One message for the half: the copy goes on, every write would fail alike.
    if (code != 0 && !reported_) {
      WriteMessage("ZELCVW406 : stdout WRITE ERROR !!! rc=%d\n", code);
      reported_ = true;
    }
  }
  char last() const { return last_; }

 private:
  FileHandle file_;
  char* buffer_;
  char last_ = 0;
  bool reported_ = false;
};

// The list half copied to standard output byte for byte, the names of the
// functions of each module's ranges put in after its module label.
void PrintListHalf(FileHandle file, const ListHalf& half, const ChartStore& charts,
                   const Settings& s) {
  if (s.Printer() && s.Japanese()) {
    std::fwrite(kListPrinterSetup, 1, sizeof kListPrinterSetup - 1, stdout);
  }
  const size_t label = std::char_traits<char>::length(CompareTextsFor(s).module_label);
  ListCopier copier(file);
  uint64_t at = half.start;
  for (size_t i = 0; i < half.table.size(); ++i) {
    const ChangeEntry& entry = half.table[i];
    if (!entry.IsModule()) continue;
    copier.Copy(at, entry.position + label);
    at = entry.position + label;
    const std::string names = ModuleFunctionNames(charts, half.table, i);
    copier.Write(names.data(), names.size());
  }
  copier.Copy(at, half.end);
  if (!s.Printer()) {
    std::printf("\n\n\n\n\n");
  } else if (copier.last() != '\f') {
    std::printf("\f");
  }
}

// Both sources can be opened: an empty list then means that they do not
// differ. Returns 0 or the failing open's code after ZELCVW002.
int CheckSourcesOpen(const Settings& s) {
  for (const std::string* name : {&s.file_name, &s.file_name2}) {
    FileHandle file = 0;
    uint16_t action = 0;
    const uint16_t code = DosOpen(*name, &file, &action, 0, kNormalFile, kExistOpen | kMissingFail,
                                  kAccessRead | kReadDenyReadWrite);
    if (code != 0) {
      WriteMessage("ZELCVW002 : SOURCE FILE OPEN ERROR !! rc=%d\n", code);
      return code;
    }
    DosClose(file);
  }
  return 0;
}

// Loads and charts the half's source, then prints the list half and the
// charts. Returns 0 or the failing step's code.
int PrintHalf(FileHandle file, ListHalf* half, int number, Settings* s) {
  const std::string& name = number == 1 ? s->file_name : s->file_name2;
  std::fprintf(stderr, "C SOURCE FILE NAME : %s\n", name.c_str());
  s->base_name = BaseNameOf(name);
  LineStore lines;
  ChartStore charts;
  int result = LoadSource(name, s, &lines, nullptr);
  if (result == 0) result = AnalyseByCRole(lines, *s, &charts);
  lines.Release();
  if (result == 0) {
    MatchChanges(&charts, &half->table);
    PrintListHalf(file, *half, charts, *s);
    CompareHalf shown;
    shown.number = number;
    shown.file_name = half->file_name;
    PrintChangedCharts(&charts, half->table, shown, *s);
    std::fprintf(stderr, "COMPLETED THE LISTING %d\n", number);
  }
  charts.Release();
  return result;
}

}  // namespace

const CompareTexts& CompareTextsFor(const Settings& settings) {
  return settings.Japanese() ? kTextsJ : kTexts;
}

void BuildCompareCommand(const Settings& s, std::string* program, std::string* tail) {
  *program = s.machine_mode == 0 ? "ZELCMPR.EXE" : "ZELCMP.EXE";
  *tail = s.Japanese() ? "-GJ " : "-G ";
  if (s.tab_width != 8) {
    char tab[16];
    std::snprintf(tab, sizeof tab, "-T%02d ", s.tab_width);
    *tail += tab;
  }
  *tail += s.file_name + " " + s.file_name2;
}

int CompareView(Settings* settings) {
  const int result = RunCompareProgram(*settings);
  if (result != 0) return result;
  return ShowCompareList(settings);
}

int ShowCompareList(Settings* s) {
  FileHandle handle = 0;
  uint16_t action = 0;
  const uint16_t code = DosOpen(kCompareWorkFile, &handle, &action, 0, kNormalFile,
                                kExistOpen | kMissingFail, kAccessRead | kReadDenyReadWrite);
  if (code != 0) {
    WriteMessage("ZELCVW404 : COMPARED LIST FILE OPEN ERROR !! rc=%d\n", code);
    return code;
  }
  OpenWorkFile work(handle);
  s->option_flags |= kDigitDetail;
  const CompareTexts& t = CompareTextsFor(*s);
  ListReader reader(work.handle(), s->Japanese());
  int result = 0;
  bool invalid = false;
  uint64_t start = 0;
  for (int number = 1; number <= 2 && result == 0 && !invalid; ++number) {
    ListHalf half;
    half.start = start;
    reader.Seek(start);
    if (reader.AtEnd()) {
      if (reader.error() == 0 && number == 1) {
        // No list at all: the files do not differ, or the compare program
        // could not read one of them (it said why); the run fails then too.
        result = CheckSourcesOpen(*s);
        break;
      }
      // A list without its second half.
      result = reader.error();
      invalid = true;
      break;
    }
    if (!ReadHalf(&reader, t, number, &half)) {
      invalid = true;
      break;
    }
    start = half.end;
    if (!half.table.empty()) result = PrintHalf(work.handle(), &half, number, s);
  }
  if (invalid) {
    WriteMessage("ZELCVW405 : INVALID THE COMPARED LIST FILE !!\n");
    if (result == 0) result = -1;
  }
  return result;
}

void MatchChanges(ChartStore* charts, ChangeTable* table) {
  std::vector<ChartRecord>& recs = charts->records;
  std::vector<size_t> ranges;  // the boxes, in the list's order
  for (size_t j = 0; j < table->size(); ++j) {
    const ChangeEntry& e = (*table)[j];
    if (e.HasRange() && !e.gap && e.range_last != 0) ranges.push_back(j);
  }
  // Records and ranges both run in line order: one walk over each.
  std::vector<int> header_of(recs.size(), -1);
  int header = -1;
  size_t p = 0;
  for (size_t k = 0; k < recs.size(); ++k) {
    if (recs[k].level == 0) header = static_cast<int>(k);
    header_of[k] = header;
    const uint32_t first = recs[k].first_line;
    const uint32_t last = std::max(recs[k].last_line, first);
    while (p < ranges.size() && (*table)[ranges[p]].range_last < first) ++p;
    if (p == ranges.size() || (*table)[ranges[p]].range_first > last) continue;
    ChangeEntry& range = (*table)[ranges[p]];
    recs[k].marks |= kMarkChanged;
    if (range.first_record < 0) range.first_record = static_cast<int>(k);
    range.last_record = static_cast<int>(k);
  }

  // Each function's extent: its header's first line to its last record's
  // last line.
  struct Extent {
    uint32_t first, last;
    int header;
  };
  std::vector<Extent> extents;
  for (size_t k = 0; k < recs.size(); ++k) {
    if (recs[k].level == 0) {
      extents.push_back({recs[k].first_line, recs[k].last_line, static_cast<int>(k)});
    } else if (!extents.empty()) {
      extents.back().last = std::max(extents.back().last, recs[k].last_line);
    }
  }
  for (ChangeEntry& e : *table) {
    if (!e.HasRange()) continue;
    if (e.first_record >= 0) {
      e.header = header_of[static_cast<size_t>(e.first_record)];
      continue;
    }
    // No record holds the range: the function whose extent holds its first
    // line (for a gap, the line before it).
    auto after = std::upper_bound(extents.begin(), extents.end(), e.range_first,
                                  [](uint32_t line, const Extent& x) { return line < x.first; });
    if (after != extents.begin() && e.range_first <= std::prev(after)->last) {
      e.header = std::prev(after)->header;
    }
  }
}

std::string ModuleFunctionNames(const ChartStore& charts, const ChangeTable& table, size_t module) {
  std::string names;
  // The ranges run in line order, so a function's ranges come together.
  int named = -1;
  for (size_t j = module; j < table.size() && (j == module || !table[j].IsModule()); ++j) {
    const int header = table[j].header;
    if (!table[j].HasRange() || header < 0 || header == named) continue;
    named = header;
    if (!names.empty()) names += ',';
    names += FunctionName(charts.records[static_cast<size_t>(header)]);
  }
  return names.empty() ? "-" : names;
}

}  // namespace cvw
