/*
 * Turns a panel file into shell.panel, in three steps that share one open file and its position.
 * ParseControlText reads the seven control lines, leaves the position just after them and has
 * ParseControlKeywords check and interpret the result. ParsePanelBody starts from that position,
 * lays out the lines between "#START" and "#END" as screen cells and input fields, and then lets
 * ReadSavedValues fill those fields. The order matters: the layout relies on the trimmed size and
 * on codes already cleared of duplicates. Bad content mostly gives a message and parsing goes on;
 * a failed read or a missing "#START" ends it.
 */
#include "pnl/panel_file.h"

#include <cstring>

#include "platform/files.h"
#include "platform/text.h"

// The index is the place of a code within its line, so a code in position 16 of either line
// selects entry 16. Entry 0 is also the attribute in force before the body names one.
const uint8_t kAttributeTable[kCodePositions] = {
    0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x00,  //
    0x7F, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x78,  //
    0x70, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x71,  //
    0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x72,  //
    0x0C, 0x1C, 0x2C, 0x3C, 0x4C, 0x5C, 0x6C, 0x75,  //
    0x0E, 0x1E, 0x2E, 0x3E, 0x4E, 0x5E, 0x6E, 0x76,  //
    0x09, 0x19, 0x29, 0x39, 0x49, 0x59, 0x69, 0x73,  //
    0xFC, 0x9C, 0xAC, 0xBC, 0xCC, 0xDC, 0xEC, 0x8C,  //
};

namespace {

// Lies outside 0 to 255, the range of a byte from PanelReader, so a 0xFF in the file is not taken
// for the end.
constexpr int kEnd = -1;
// Ends a line but not the file: reading goes on behind it, so saved values that follow such a byte
// are still found.
constexpr unsigned char kEofMark = 0x1A;
constexpr uint32_t kChunk = 1024;

// Line feed, carriage return, NUL and 0x1A count as blank too, so a loop that skips blanks within
// one line must test EndsLine as well. kEnd is not blank.
bool IsBlank(int c) { return c >= 0 && c <= 0x20; }
bool EndsLine(int c) { return c == '\n' || c == kEofMark; }

// The panel file a character at a time, read in chunks of 1024 bytes. A
// failed read is reported once and then reads as the end of the file.
class PanelReader {
 public:
  // Moves the position of the shared file handle, so two readers on the same shell must not take
  // turns; one has to be finished with before the next is made.
  PanelReader(PanelShell& shell, uint64_t offset) : shell_(shell), base_(offset) {
    DosChgFilePtr(shell.file, static_cast<int64_t>(offset), 0, nullptr);
  }

  int Peek() {
    if (pos_ == count_ && !Fill()) return kEnd;
    // Without the cast, bytes from 0x80 up could come out negative where char is signed, and 0xFF
    // would equal kEnd.
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  int Get() {
    int c = Peek();
    if (c != kEnd) ++pos_;
    return c;
  }
  // Consumes everything up to and including the next line feed or 0x1A.
  void SkipLine() {
    for (int c = Get(); c != kEnd && !EndsLine(c); c = Get()) {
    }
  }
  // The file offset of the next character.
  uint64_t Offset() const { return base_ + pos_; }
  // Must be asked after a parsing loop, since a failed read looks just like the end of the file
  // inside it.
  uint16_t error() const { return error_; }
  // Leaves the file position just after the last character used.
  void SeekBack() { DosChgFilePtr(shell_.file, static_cast<int64_t>(Offset()), 0, nullptr); }

 private:
  // Called when the buffer is used up. Adding the old count to base_ before clearing pos_ keeps
  // Offset right: after a full first chunk from offset 0 it goes from 0 + 1024 to 1024 + 0.
  bool Fill() {
    if (at_end_) return false;
    base_ += count_;
    pos_ = 0;
    count_ = 0;
    uint32_t done = 0;
    uint16_t code = DosRead(shell_.file, buffer_, kChunk, &done);
    if (code != 0) {
      ReportErrorF(shell_, code, "ZELPNL401 : DATA READ ERROR !! rc=%d\n", code);
      error_ = code;
      at_end_ = true;
      return false;
    }
    count_ = done;
    // A short read is not yet the end; reading stops when a read brings no bytes at all.
    if (done == 0) at_end_ = true;
    return done > 0;
  }

  PanelShell& shell_;
  char buffer_[kChunk];
  uint64_t base_ = 0;
  uint32_t count_ = 0;
  uint32_t pos_ = 0;
  bool at_end_ = false;
  uint16_t error_ = 0;
};

// The shared area of the texts of lines 4 to 7: each text is stored with a
// NUL; what does not fit is cut and remembered.
class ControlTextArea {
 public:
  void Store(std::string* text) {
    // The test keeps the unsigned subtraction from wrapping once the area is full. With two texts
    // of 600 characters, the first uses 601 bytes, the second is cut to 1023 - 601 = 422, and each
    // later text becomes empty.
    size_t room = used_ < kControlTextArea ? kControlTextArea - 1 - used_ : 0;
    if (text->size() > room) {
      text->resize(room);
      overflow_ = true;
    }
    used_ += text->size() + 1;
    if (used_ > kControlTextArea) used_ = kControlTextArea;
  }
  bool overflow() const { return overflow_; }

 private:
  size_t used_ = 0;
  bool overflow_ = false;
};

// Characters other than digits and commas are passed over, so "10, 5 ,40" gives 10, 5 and 40, and
// numbers not given stay 0.
void ReadGeometry(PanelReader& in, PanelDef& panel) {
  uint16_t numbers[5] = {0, 0, 0, 0, 0};
  int index = 0;
  bool line_ended = false;
  while (true) {
    int c = in.Get();
    if (c == kEnd || EndsLine(c)) {
      line_ended = true;
      break;
    }
    if (c == ',') {
      // Leaves before index 5 could be used on the array; a sixth number and what follows are
      // ignored.
      if (++index == 5) break;
    } else if (c >= '0' && c <= '9') {
      numbers[index] = static_cast<uint16_t>(numbers[index] * 10 + (c - '0'));
    }
  }
  panel.column = numbers[0];
  panel.row = numbers[1];
  panel.width = numbers[2];
  panel.height = numbers[3];
  panel.shadow = numbers[4];
  // When the loop has already consumed the line end, another skip would swallow the first code
  // line.
  if (!line_ended) in.SkipLine();
}

void ReadCodeLine(PanelReader& in, std::array<uint8_t, kCodePositions>* codes) {
  codes->fill(0);
  int position = 0;
  for (int c = in.Get(); c != kEnd && !EndsLine(c); c = in.Get()) {
    // Codes past the last position are dropped, but the loop still runs to the line end so that
    // the next reader starts on its own line.
    if (position >= kCodePositions) continue;
    if (c == '\t') {
      // Moves to the next multiple of 8, at least one position on: from 0 or 3 to 8, from 8 to 16.
      position = (position / 8 + 1) * 8;
    } else {
      if (!IsBlank(c)) (*codes)[position] = static_cast<uint8_t>(c);
      ++position;
    }
  }
}

// Lines 4 and 5: entries separated by commas, the last word of each
// counting.
void ReadEntries(PanelReader& in, KeyEntry* entries, int count, ControlTextArea& area) {
  for (int i = 0; i < count; ++i) entries[i] = KeyEntry{};
  int index = 0;
  int c = in.Get();
  while (true) {
    if (c == kEnd || EndsLine(c)) return;
    if (c == ',') {
      if (++index == count) break;
      c = in.Get();
      continue;
    }
    if (IsBlank(c)) {
      c = in.Get();
      continue;
    }
    std::string word;
    // A line end is blank too and so ends the word without being consumed; the test at the top of
    // the outer loop then sees it.
    while (c != kEnd && !IsBlank(c) && c != ',') {
      word += static_cast<char>(c);
      c = in.Get();
    }
    // Words replaced by a later one in the same entry use up room in the area as well.
    area.Store(&word);
    entries[index].name = word;
  }
  in.SkipLine();
}

void ReadProgramLine(PanelReader& in, PanelDef& panel, ControlTextArea& area) {
  int c = in.Get();
  while (c != kEnd && !EndsLine(c) && IsBlank(c)) c = in.Get();
  std::string name;
  // An operator ends the name without a blank, so "P.COM<in" gives the name "P.COM" and leaves
  // "<in" to the parameters.
  while (c != kEnd && !IsBlank(c) && c != '<' && c != '>') {
    name += static_cast<char>(c);
    c = in.Get();
  }
  while (c != kEnd && !EndsLine(c) && IsBlank(c)) c = in.Get();
  std::string params;
  bool blank = false;
  while (c != kEnd && !EndsLine(c)) {
    // Runs of spaces and tabs become one space and other control characters, such as a carriage
    // return, vanish. SplitRedirections relies on this when it looks back over a single blank.
    if (c == ' ' || c == '\t') {
      if (!blank) params += ' ';
      blank = true;
    } else if (c > 0x20) {
      params += static_cast<char>(c);
      blank = false;
    }
    c = in.Get();
  }
  area.Store(&name);
  area.Store(&params);
  panel.program = name;
  panel.params = params;
}

// The last word of the line counts, so "unused exec=clear" yields "exec=clear", and a list of
// options must not contain blanks.
void ReadOptionLine(PanelReader& in, PanelDef& panel, ControlTextArea& area) {
  std::string last;
  int c = in.Get();
  while (c != kEnd && !EndsLine(c)) {
    if (IsBlank(c)) {
      c = in.Get();
      continue;
    }
    std::string word;
    while (c != kEnd && !IsBlank(c)) {
      word += static_cast<char>(c);
      c = in.Get();
    }
    last = word;
  }
  area.Store(&last);
  panel.option_text = last;
}

// A word that is not one of the known actions is taken as a panel name. The comparisons upper-case
// the entry as far as they go, so the stored name may change case in part.
void ClassifyEntries(KeyEntry* entries, int count) {
  static const struct {
    const char* word;
    KeyAction action;
  } kActions[] = {{"EXIT", KeyAction::kExit}, {"LOOK", KeyAction::kLook},
                  {"CMD", KeyAction::kCmd},   {"FILE", KeyAction::kFile},
                  {"IGNO", KeyAction::kIgno}};
  for (int i = 0; i < count; ++i) {
    KeyEntry& entry = entries[i];
    if (entry.name.empty()) {
      entry.action = KeyAction::kUndefined;
      continue;
    }
    entry.action = KeyAction::kPanel;
    for (const auto& known : kActions) {
      if (EqualsNoCase(entry.name, known.word)) {
        entry.action = known.action;
        break;
      }
    }
  }
}

bool AnyKey(const PanelDef& panel, KeyAction action) {
  for (const KeyEntry& key : panel.keys) {
    if (key.action == action) return true;
  }
  return false;
}

void Warn(PanelShell& shell, const char* text) { ReportError(shell, text, 0); }

// Keeps the panel, its image and its shadow's anchor on the 80 x 25 screen:
// a panel placed off the screen is moved to its last column or row, and one
// that reaches past an edge is cut there.
void KeepOnScreen(PanelDef& panel) {
  // Position first: the size limits below are worked out from it. Column 85 with width 10 becomes
  // column 79, which leaves a width of 1; column 70 with width 20 keeps its place and gets width
  // 10.
  if (panel.column > kScreenColumns - 1) panel.column = kScreenColumns - 1;
  if (panel.row > kScreenRows - 1) panel.row = kScreenRows - 1;
  if (panel.width > kScreenColumns - panel.column) panel.width = kScreenColumns - panel.column;
  if (panel.height > kScreenRows - panel.row) panel.height = kScreenRows - panel.row;
}

// Takes copies because the comparisons change their arguments. Options add up from left to right:
// NEXT=MAIN followed by NEXT=AGAIN keeps the name MAIN. An unknown keyword or value gives a
// warning and sets nothing.
void ApplyOption(PanelShell& shell, std::string keyword, std::string value) {
  PanelOptions& o = shell.panel.options;
  bool known = true;
  if (EqualsNoCase(keyword, "EXEC")) {
    if (EqualsNoCase(value, "CLEAR")) {
      o.clear_screen = true;
    } else if (EqualsNoCase(value, "BACK")) {
      o.back_screen = true;
    } else if (EqualsNoCase(value, "LEAVE")) {
      o.clear_screen = false;
      o.back_screen = false;
    } else {
      known = false;
    }
  } else if (EqualsNoCase(keyword, "TERM")) {
    if (EqualsNoCase(value, "WAIT")) {
      o.wait = true;
    } else if (EqualsNoCase(value, "NOWAIT")) {
      o.wait = false;
    } else if (EqualsNoCase(value, "REPLY")) {
      o.reply = true;
    } else {
      known = false;
    }
  } else if (EqualsNoCase(keyword, "NEXT")) {
    // Tested first, since an empty value would otherwise reach the last branch and count as a
    // panel name.
    if (value.empty()) {
      known = false;
    } else if (EqualsNoCase(value, "AGAIN")) {
      o.next_active = true;
    } else if (EqualsNoCase(value, "EXIT")) {
      o.next_active = false;
    } else if (EqualsNoCase(value, "ENV_N")) {
      o.next_active = true;
      o.next_by_code = true;
    } else {
      o.next_active = true;
      o.next_by_name = true;
      o.next_name = value.substr(0, kNextNameLength);
    }
  } else if (EqualsNoCase(keyword, "DATA")) {
    if (EqualsNoCase(value, "NOSAVE")) {
      o.no_save = true;
    } else if (EqualsNoCase(value, "SAVE")) {
      o.no_save = false;
    } else {
      known = false;
    }
  } else if (EqualsNoCase(keyword, "GOON")) {
    if (EqualsNoCase(value, "ENTER")) {
      o.goon_enter = true;
    } else if (EqualsNoCase(value, "ANDPF")) {
      o.goon_enter = true;
      o.goon_pf = true;
    } else if (EqualsNoCase(value, "NOWAIT")) {
      o.goon_nowait = true;
    } else if (EqualsNoCase(value, "WAIT")) {
      o.goon_enter = false;
    } else {
      known = false;
    }
  } else {
    known = false;
  }
  if (!known) Warn(shell, "ZELPNL025 : INVALID A KEYWORD IN PANEL FILE !\n");
}

// Walks the text in steps of up to four characters and accepts a keyword when exactly four stand
// before a "=". Other pieces are passed over without a message: in "NEXT=,XY,TERM=WAIT" the empty
// NEXT is warned about, XY is skipped and TERM is applied.
void ParseOptions(PanelShell& shell) {
  const std::string& t = shell.panel.option_text;
  size_t i = 0;
  const size_t n = t.size();
  while (i < n) {
    size_t start = i;
    size_t count = 0;
    while (count < 4 && i < n && t[i] != ',') {
      ++i;
      ++count;
    }
    if (count == 4 && i < n && t[i] == '=') {
      std::string keyword = t.substr(start, 4);
      ++i;
      std::string value;
      while (i < n && t[i] != ',' && value.size() < kOptionValueLength) value += t[i++];
      if (i < n && t[i] == ',') ++i;
      ApplyOption(shell, keyword, value);
    } else if (i < n && t[i] == ',') {
      ++i;
    }
  }
}

// A digit names a handle only when it stands alone: in "a 2>err" it does, in "a2>err" it belongs
// to the word before and the operator means standard output.
bool IsDigitBefore(const std::string& p, size_t k, char digit) {
  return k >= 1 && p[k - 1] == digit && (k == 1 || p[k - 2] == ' ');
}

// One entry of the body line being laid out.
struct BodyCell {
  uint8_t ch;
  uint8_t attr;
};

}  // namespace

bool EqualsNoCase(std::string& a, std::string& b) {
  size_t i = 0;
  for (;; ++i) {
    char x = i < a.size() ? a[i] : '\0';
    char y = i < b.size() ? b[i] : '\0';
    // Past its end a string reads as NUL, which is not a letter, so the write stays inside the
    // string. "DIR" and "DIRS" part at index 3, NUL against S.
    if (x >= 'a' && x <= 'z') a[i] = x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') b[i] = y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

bool EqualsNoCase(std::string& a, const char* keyword) {
  std::string b = keyword;
  return EqualsNoCase(a, b);
}

// First finds the operators, then takes as each name the text up to the next redirection. For "a
// 2>err 1>out" the first starts at index 1 and the second at 7, which gives "err", "out" and the
// parameters "a". A name may hold blanks: "<in x" gives "in x".
void SplitRedirections(std::string* params, std::string* std_in, std::string* std_out,
                       std::string* std_err) {
  const std::string& p = *params;
  struct Redirection {
    size_t start;  // where the redirection begins (blank, digit or operator)
    size_t name;   // first character after the operator
    int handle;
  };
  std::vector<Redirection> found;
  for (size_t k = 0; k < p.size(); ++k) {
    if (p[k] != '<' && p[k] != '>') continue;
    Redirection r;
    r.handle = p[k] == '<' ? 0 : 1;
    r.start = k;
    if (p[k] == '>' && IsDigitBefore(p, k, '2')) {
      r.handle = 2;
      r.start = k - 1;
    } else if ((p[k] == '<' && IsDigitBefore(p, k, '0')) ||
               (p[k] == '>' && IsDigitBefore(p, k, '1'))) {
      r.start = k - 1;
    }
    if (r.start > 0 && p[r.start - 1] == ' ') --r.start;
    // ">>" is one operator: the output goes to the file all the same.
    char op = p[k];
    while (k + 1 < p.size() && p[k + 1] == op) ++k;
    r.name = k + 1;
    found.push_back(r);
  }
  // The three names are left as they were when there is no operator.
  if (found.empty()) return;
  std::string* targets[3] = {std_in, std_out, std_err};
  bool taken[3] = {false, false, false};
  for (size_t i = 0; i < found.size(); ++i) {
    size_t end = i + 1 < found.size() ? found[i + 1].start : p.size();
    size_t begin = found[i].name;
    while (begin < end && static_cast<unsigned char>(p[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(p[end - 1]) <= 0x20) --end;
    int h = found[i].handle;
    // The first redirection of a handle wins; in ">log >second" the second is dropped.
    if (taken[h]) continue;
    taken[h] = true;
    *targets[h] = begin < end ? p.substr(begin, end - begin) : std::string();
  }
  // Has to come last, as p refers to this same string. Everything from the first redirection on
  // goes, including plain words after it, which already belong to a file name.
  params->resize(found[0].start);
}

uint16_t ParseControlText(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  // Clears whatever an earlier panel left, fields and options included, before the first line is
  // read.
  panel = PanelDef{};
  PanelReader in(shell, 0);
  ControlTextArea area;
  ReadGeometry(in, panel);
  ReadCodeLine(in, &panel.attr_codes);
  ReadCodeLine(in, &panel.field_codes);
  ReadEntries(in, panel.keys.data(), kFunctionKeys, area);
  ReadEntries(in, panel.selections.data(), kSelections, area);
  ReadProgramLine(in, panel, area);
  ReadOptionLine(in, panel, area);
  in.SeekBack();
  if (in.error() != 0) return in.error();
  if (area.overflow()) {
    Warn(shell, "ZELPNL005 : THE CONTROL TEXT IN PANLE FILE IS TOO LONG !!\n");
  }
  return ParseControlKeywords(shell);
}

uint16_t ParseControlKeywords(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  // These checks look at the numbers as written and so must precede KeepOnScreen, after which they
  // could not fail. The sums are computed as int and do not wrap at 65535.
  if (panel.column > 79) Warn(shell, "ZELPNL021 : INVALID THE PANEL POSITION !\n");
  if (panel.row > 24) Warn(shell, "ZELPNL021 : INVALID THE PANEL POSITION !\n");
  if (panel.column + panel.width > 80) Warn(shell, "ZELPNL022 : INVALID THE PANEL SIZE !\n");
  if (panel.row + panel.height > 25) Warn(shell, "ZELPNL022 : INVALID THE PANEL SIZE !\n");
  KeepOnScreen(panel);

  auto duplicate = [&](uint8_t* code) {
    ReportErrorF(shell, 0, "ZELPNL023 : A CONTROL CODE IS DUPLICATED ! code=%c\n", *code);
    *code = 0;
  };
  // The earliest position of the attribute line wins over later ones and over the field line. With
  // "AB A" and "XB", the second A and the B of the field line are emptied; an emptied position
  // holds 0 and is skipped from then on.
  for (int i = 0; i < kCodePositions; ++i) {
    uint8_t code = panel.attr_codes[i];
    if (code == 0) continue;
    for (int j = i + 1; j < kCodePositions; ++j) {
      if (panel.attr_codes[j] == code) duplicate(&panel.attr_codes[j]);
    }
    for (int j = 0; j < kCodePositions; ++j) {
      if (panel.field_codes[j] == code) duplicate(&panel.field_codes[j]);
    }
  }
  for (int i = 0; i < kCodePositions; ++i) {
    uint8_t code = panel.field_codes[i];
    if (code == 0) continue;
    for (int j = i + 1; j < kCodePositions; ++j) {
      if (panel.field_codes[j] == code) duplicate(&panel.field_codes[j]);
    }
  }

  ClassifyEntries(panel.keys.data(), kFunctionKeys);
  ClassifyEntries(panel.selections.data(), kSelections);
  const struct {
    KeyAction action;
    int key;
    const char* word;
  } kDefaults[] = {{KeyAction::kLook, 3, "LOOK"}, {KeyAction::kCmd, 4, "CMD"},
                   {KeyAction::kFile, 5, "FILE"}};
  // Relies on the entries being classified already. A default is set if no key has its action and
  // its own place is free: with "look" on the first key, keys[3] stays undefined while keys[4]
  // still gets CMD.
  for (const auto& d : kDefaults) {
    KeyEntry& entry = panel.keys[d.key];
    if (!AnyKey(panel, d.action) && entry.action == KeyAction::kUndefined) {
      entry.action = d.action;
      entry.name = d.word;
    }
  }

  panel.kind = ProgramKind::kNone;
  if (!panel.program.empty()) {
    size_t dot = panel.program.find('.');
    if (dot == std::string::npos) {
      panel.kind = ProgramKind::kPanel;
    } else {
      // The extension runs from the first dot, so a name with a second dot matches none of the
      // kinds below.
      std::string ext = panel.program.substr(dot);
      const struct {
        const char* ext;
        ProgramKind kind;
      } kKinds[] = {{".EXE", ProgramKind::kProgram},     {".COM", ProgramKind::kProgram},
                    {".BAT", ProgramKind::kCommandFile}, {".CMD", ProgramKind::kCommandFile},
                    {".PNL", ProgramKind::kPanel},       {".FNC", ProgramKind::kMakerFunction}};
      for (const auto& k : kKinds) {
        if (EqualsNoCase(ext, k.ext)) {
          panel.kind = k.kind;
          break;
        }
      }
      if (panel.kind == ProgramKind::kNone) {
        Warn(shell, "ZELPNL024 : INVALID THE PROGRAM NAME IN PANEL FILE !\n");
      }
    }
  }
  SplitRedirections(&panel.params, &panel.std_in, &panel.std_out, &panel.std_err);
  ParseOptions(shell);
  return 0;
}

// Collects the body lines, lays them out row by row, settles the field names, reads the saved
// values and at last moves the fields to screen positions. Calling it needs the file position that
// ParseControlText left.
uint16_t ParsePanelBody(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  // The control text left the file position where the body search starts.
  uint64_t start = 0;
  // A move by 0 from the current position changes nothing and just returns the offset.
  DosChgFilePtr(shell.file, 0, 1, &start);
  PanelReader body(shell, start);

  bool found = false;
  while (!found && body.Peek() != kEnd) {
    // The marker must stand at the very start of a line; a line that begins with a blank is
    // skipped whole.
    if (IsBlank(body.Peek())) {
      body.SkipLine();
      continue;
    }
    std::string word;
    while (body.Peek() != kEnd && !IsBlank(body.Peek())) {
      int c = body.Get();
      // One character more than "#START" has is kept, so that a longer word such as "#STARTX" does
      // not match.
      if (word.size() < 7) word += static_cast<char>(c);
    }
    found = EqualsNoCase(word, "#START");
    body.SkipLine();
  }
  // Asked before `found`, or a failed read would be reported as a missing body.
  if (body.error() != 0) return body.error();
  if (!found) {
    ReportError(shell, "ZELPNL006 : PANEL DATA NOTFOUND !!\n", 0xFFFF);
    return 0xFFFF;
  }

  // The body lines up to "#END"; only the first `height` are laid out.
  std::vector<std::string> lines;
  panel.no_end = true;
  panel.body_end = 0;
  while (body.Peek() != kEnd) {
    std::string line;
    int c;
    while ((c = body.Get()) != kEnd && !EndsLine(c)) line += static_cast<char>(c);
    size_t word_end = 0;
    // Looks at one character more than "#END" has, so "#ENDX" is an ordinary body line. A carriage
    // return after the word counts as blank and does no harm.
    while (word_end < line.size() && word_end < 5 &&
           static_cast<unsigned char>(line[word_end]) > 0x20) {
      ++word_end;
    }
    bool whole_word = word_end == line.size() || static_cast<unsigned char>(line[word_end]) <= 0x20;
    std::string word = line.substr(0, word_end);
    if (whole_word && EqualsNoCase(word, "#END")) {
      panel.no_end = false;
      panel.body_end = body.Offset();
      break;
    }
    // Surplus lines are read but not kept, as the search for "#END" has to go on.
    if (lines.size() < panel.height) lines.push_back(std::move(line));
  }
  if (body.error() != 0) return body.error();

  // Lay out the rows.
  const bool dbcs = shell.code_page == 932;
  const int width = panel.width;
  panel.image.assign(static_cast<size_t>(width) * panel.height * 2, 0);
  panel.fields.clear();
  panel.fields.reserve(kMaxFields);
  // Declared outside the loop because the attribute carries over from row to row, whereas `open`
  // starts empty in each row and so no field spans two rows.
  uint8_t attr = kAttributeTable[0];
  for (int r = 0; r < panel.height; ++r) {
    uint8_t* row = panel.image.data() + static_cast<size_t>(r) * width * 2;
    int column = 0;
    PanelField* open = nullptr;
    // Does not check the width itself; callers make sure that column is still below it.
    auto put = [&](uint8_t ch, uint8_t a) {
      row[column * 2] = ch;
      row[column * 2 + 1] = a;
      ++column;
    };
    // A character of the field's text, or of the row outside a field.
    auto text = [&](uint8_t ch) {
      // Inside a field the characters are not drawn: the cell shows a blank, and the text is kept
      // to supply the field's name later.
      if (open != nullptr) {
        put(' ', open->attr);
        ++open->length;
        open->text += static_cast<char>(ch);
      } else {
        put(ch, attr);
      }
    };
    if (r < static_cast<int>(lines.size())) {
      const std::string& line = lines[r];
      for (size_t i = 0; i < line.size() && column < width; ++i) {
        auto ch = static_cast<uint8_t>(line[i]);
        // Both bytes of a double-byte character are taken as text together, so neither can be
        // mistaken for a control code.
        if (dbcs && IsSjisLead(ch)) {
          text(ch);
          if (i + 1 < line.size() && column < width) text(static_cast<uint8_t>(line[++i]));
          continue;
        }
        // Empty positions hold 0 in the code arrays, so searching for a NUL byte would find one of
        // them.
        const uint8_t* a = static_cast<const uint8_t*>(
            ch != 0 ? std::memchr(panel.attr_codes.data(), ch, kCodePositions) : nullptr);
        const uint8_t* f = static_cast<const uint8_t*>(
            ch != 0 ? std::memchr(panel.field_codes.data(), ch, kCodePositions) : nullptr);
        if (a != nullptr) {
          attr = kAttributeTable[a - panel.attr_codes.data()];
          open = nullptr;
          put(' ', attr);
        } else if (f != nullptr) {
          // The code's own cell is drawn in the old attribute and still counts for a field open
          // before it: in "#FILE#DIR" the field FILE has 5 cells.
          put(' ', attr);
          if (open != nullptr) {
            ++open->length;
            open->text += ' ';
          }
          attr = kAttributeTable[f - panel.field_codes.data()];
          // Once the table is full a further code starts no field, and its cells go on lengthening
          // the field still open in that row, if there is one.
          if (panel.fields.size() < kMaxFields) {
            PanelField field;
            // Relative to the panel for now; the panel's position is added at the end.
            field.column = static_cast<uint16_t>(column);
            field.row = static_cast<uint16_t>(r);
            field.attr = attr;
            panel.fields.push_back(field);
            open = &panel.fields.back();
          }
        } else if (ch == '\t') {
          // Fills at least one cell and stops at the next multiple of 8 or at the right edge.
          // Inside a field these cells belong to the field.
          do {
            text(' ');
          } while (column < width && column % 8 != 0);
        } else if (ch >= 0x20) {
          text(ch);
        }
      }
    }
    while (column < width) put(' ', attr);
  }

  // Names, dropped fields and duplicates.
  std::vector<PanelField> kept;
  for (PanelField& field : panel.fields) {
    // A field code with a blank after it, or in the last column, thus changes the attribute
    // without making a field.
    if (field.length == 0 || field.text.empty() ||
        static_cast<unsigned char>(field.text[0]) <= 0x20) {
      continue;
    }
    size_t blank = 0;
    while (blank < field.text.size() && static_cast<unsigned char>(field.text[blank]) > 0x20) {
      ++blank;
    }
    field.name = field.text.substr(0, blank);
    bool duplicate = false;
    // Compares with the fields already kept, so the first of several equal names stays and the
    // later ones are reported and dropped.
    for (PanelField& earlier : kept) {
      if (EqualsNoCase(field.name, earlier.name)) {
        duplicate = true;
        break;
      }
    }
    if (duplicate) {
      ReportError(shell, "ZELPNL031 : A FIELD NAME IS DUPLICATED !\n", 0);
      WriteMessageLine(shell, " INPUT FIELD NAME=%s\n", field.name.c_str());
      continue;
    }
    kept.push_back(std::move(field));
  }
  panel.fields = std::move(kept);
  for (PanelField& field : panel.fields) field.value.clear();
  // Needs the final table, since values are matched by name and cut to the field's length.
  if (uint16_t code = ReadSavedValues(shell)) return code;

  panel.has_fields = !panel.fields.empty();
  panel.selection_field = -1;
  for (size_t i = 0; i < panel.fields.size(); ++i) {
    PanelField& field = panel.fields[i];
    field.column = static_cast<uint16_t>(field.column + panel.column);
    field.row = static_cast<uint16_t>(field.row + panel.row);
    if (panel.selection_field < 0 && EqualsNoCase(field.name, "N")) {
      // An index into the table after the dropped fields are gone.
      panel.selection_field = static_cast<int>(i);
    }
  }
  return 0;
}

uint16_t ReadSavedValues(PanelShell& shell) {
  PanelDef& panel = shell.panel;
  if (panel.fields.empty()) return 0;
  // Without "#END" the scan covers the whole file, so a body line such as "A=12" can also supply
  // the value of field A.
  PanelReader in(shell, panel.no_end ? 0 : panel.body_end);
  while (in.Peek() != kEnd) {
    if (IsBlank(in.Peek())) {
      in.SkipLine();
      continue;
    }
    std::string name;
    // The "=" must follow the name directly; a blank before it ends the name and the line is
    // ignored.
    while (in.Peek() != kEnd && !IsBlank(in.Peek()) && in.Peek() != '=') {
      int c = in.Get();
      if (name.size() < kSavedNameLength) name += static_cast<char>(c);
    }
    if (in.Peek() == '=') {
      in.Get();
      for (PanelField& field : panel.fields) {
        if (!EqualsNoCase(name, field.name)) continue;
        std::string value;
        // Stops at a blank or at the field's length: "abcdefghij" for a field of 8 cells gives
        // "abcdefgh". A later line for the same field replaces the value.
        while (in.Peek() != kEnd && !IsBlank(in.Peek()) && value.size() < field.length) {
          value += static_cast<char>(in.Get());
        }
        field.value = value;
        break;
      }
    }
    // The rest of the line, unless the value ended on its line end.
    in.SkipLine();
  }
  return in.error();
}
