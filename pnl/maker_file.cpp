// Reading a panel file into the maker and writing the made panel out.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "pnl/edit_screen.h"
#include "pnl/maker.h"
#include "pnl/panel_file.h"

namespace {

constexpr char kEofMark = 0x1A;
constexpr uint32_t kChunk = 1024;
// Line 7 items: a keyword keeps this many characters, a value this many.
constexpr size_t kOptionKeyword = 5;
constexpr size_t kOptionValue = 8;
const char* const kOptionNames[] = {"GOON", "EXEC", "TERM", "NEXT", "DATA"};

bool IsBlank(unsigned char c) { return c <= 0x20; }

// The file's bytes a line at a time; a line ends at a line feed or 0x1A,
// which is consumed and not part of it.
class LineSource {
 public:
  explicit LineSource(const std::string& data) : data_(data) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  std::string Next() {
    size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] != '\n' && data_[pos_] != kEofMark) ++pos_;
    std::string line = data_.substr(start, pos_ - start);
    if (pos_ < data_.size()) ++pos_;
    return line;
  }

 private:
  const std::string& data_;
  size_t pos_ = 0;
};

uint16_t ReadWholeFile(FileHandle file, std::string* out) {
  out->clear();
  char buffer[kChunk];
  while (true) {
    uint32_t got = 0;
    if (uint16_t code = DosRead(file, buffer, kChunk, &got)) return code;
    if (got == 0) return 0;
    out->append(buffer, got);
  }
}

void ReadCodes(const std::string& line, std::array<uint8_t, kCodePositions>* codes) {
  codes->fill(0);
  int position = 0;
  for (unsigned char c : line) {
    if (position >= kCodePositions) break;
    if (c == '\t') {
      position = (position / 8 + 1) * 8;
    } else {
      if (!IsBlank(c)) (*codes)[position] = c;
      ++position;
    }
  }
}

// The four 48-character values of a code line: each code in the middle of
// its slot of three.
void CodeValues(const std::array<uint8_t, kCodePositions>& codes, std::string* values) {
  for (int i = 0; i < 4; ++i) values[i].assign(48, ' ');
  for (int p = 0; p < kCodePositions; ++p) {
    if (codes[p] != 0) values[p / 16][(p % 16) * 3 + 1] = static_cast<char>(codes[p]);
  }
}

// Lines 4 and 5: the entries between commas, their blanks dropped.
void ReadEntries(const std::string& line, std::string* values, int count) {
  int index = 0;
  for (unsigned char c : line) {
    if (c == ',') {
      if (++index == count) return;
    } else if (!IsBlank(c)) {
      values[index] += static_cast<char>(c);
    }
  }
}

// A body line as the maker keeps it: characters from 0x20 on, tabs as
// blanks to the next multiple of 8, other control characters dropped, at
// most 80 characters.
void ReadBodyLine(const std::string& line, char* out) {
  size_t n = 0;
  for (unsigned char c : line) {
    if (n >= kBodyColumns) break;
    if (c == '\t') {
      do {
        out[n++] = ' ';
      } while (n < kBodyColumns && n % 8 != 0);
    } else if (c >= 0x20) {
      out[n++] = static_cast<char>(c);
    }
  }
  out[n] = '\0';
}

// The first word of `line` (up to a blank), upper-cased: what the body
// markers are told by.
std::string FirstWord(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && !IsBlank(static_cast<unsigned char>(line[end]))) ++end;
  std::string word = line.substr(0, end);
  UpperCaseAscii(&word);
  return word;
}

int ExchangeIndex(const char* name) {
  for (int i = 0; i < kExchangeCount; ++i) {
    if (std::strcmp(kExchange[i].name, name) == 0) return i;
  }
  return -1;
}

// What the edited panel's file holds, before it replaces the maker's state.
struct ReadPanel {
  uint16_t geometry[5] = {0, 0, 0, 0, 0};
  std::array<uint8_t, kCodePositions> attr_codes{};
  std::array<uint8_t, kCodePositions> field_codes{};
  std::string values[kExchangeCount];
  char body[kBodyLines][kBodyColumns + 1] = {};
};

void ParseControlLines(LineSource& in, ReadPanel& p) {
  // Line 1: the digits make the numbers and, as text, the values.
  std::string line = in.Next();
  int index = 0;
  for (unsigned char c : line) {
    if (c == ',') {
      if (++index == 5) break;
    } else if (c >= '0' && c <= '9') {
      p.geometry[index] = static_cast<uint16_t>(p.geometry[index] * 10 + (c - '0'));
      p.values[index] += static_cast<char>(c);
    }
  }
  ReadCodes(in.Next(), &p.attr_codes);
  ReadCodes(in.Next(), &p.field_codes);
  CodeValues(p.attr_codes, &p.values[ExchangeIndex("OC1")]);
  CodeValues(p.field_codes, &p.values[ExchangeIndex("IC1")]);
  ReadEntries(in.Next(), &p.values[ExchangeIndex("_P1")], kFunctionKeys);
  ReadEntries(in.Next(), &p.values[ExchangeIndex("_N1")], kSelections);

  // Line 6: the program name, then the rest of the line as it stands.
  line = in.Next();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t i = 0;
  while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
  size_t start = i;
  while (i < line.size() && !IsBlank(static_cast<unsigned char>(line[i])) && line[i] != ',') ++i;
  p.values[ExchangeIndex("_EF")] = line.substr(start, i - start);
  if (i < line.size() && line[i] == ',') ++i;
  while (i < line.size() && IsBlank(static_cast<unsigned char>(line[i]))) ++i;
  p.values[ExchangeIndex("EP")] = line.substr(i);

  // Line 7: KEYW=VALUE items between commas.
  line = in.Next();
  i = 0;
  while (i < line.size()) {
    auto c = static_cast<unsigned char>(line[i]);
    if (IsBlank(c) || c == ',') {
      ++i;
      continue;
    }
    std::string keyword;
    while (i < line.size() && !IsBlank(static_cast<unsigned char>(line[i])) && line[i] != '=' &&
           line[i] != ',') {
      if (keyword.size() < kOptionKeyword) keyword += line[i];
      ++i;
    }
    if (i >= line.size() || line[i] != '=') continue;
    ++i;
    std::string value;
    while (i < line.size() && !IsBlank(static_cast<unsigned char>(line[i])) && line[i] != ',') {
      if (value.size() < kOptionValue) value += line[i];
      ++i;
    }
    UpperCaseAscii(&keyword);
    for (const char* name : kOptionNames) {
      if (keyword == name) p.values[ExchangeIndex(name)] = value;
    }
  }
}

void ParseBody(LineSource& in, ReadPanel& p) {
  bool started = false;
  while (!started && !in.AtEnd()) {
    std::string line = in.Next();
    started = !line.empty() && line[0] == '#' && FirstWord(line) == "#START";
  }
  if (!started) return;
  int n = 0;
  while (!in.AtEnd()) {
    std::string line = in.Next();
    if (FirstWord(line) == "#END") break;
    if (n < kBodyLines) ReadBodyLine(line, p.body[n++]);
  }
}

// The text of a body line as it goes into the file: at most `width`
// characters, a double-byte character at the last column kept whole.
std::string BodyLineText(const PanelShell& shell, const char* text, int width) {
  int length = static_cast<int>(strnlen(text, kBodyColumns));
  int i = 0;
  while (i < length && i < width) {
    int w = shell.code_page == 932 && IsSjisLead(static_cast<unsigned char>(text[i])) &&
                    i + 1 < length
                ? 2
                : 1;
    i += w;
  }
  return std::string(text, static_cast<size_t>(i));
}

std::string ValueOf(const PanelShell& shell, const MakerState& maker, const char* name) {
  std::string value;
  if (!MakerValue(shell, maker, name, &value)) value.clear();
  return value;
}

// The panel file's bytes: control text, body and the end marks.
std::string PanelText(const PanelShell& shell, const MakerState& maker, WriteForm form) {
  std::string out;
  char line1[64];
  std::snprintf(line1, sizeof line1, "%02d,%02d,%02d,%02d,%d", maker.column, maker.row,
                maker.width, maker.height, maker.shadow);
  // Line 1 is 13 characters: a shadow type of two digits keeps its first.
  std::string geometry = line1;
  size_t comma = geometry.rfind(',');
  if (comma != std::string::npos && geometry.size() > comma + 2) geometry.resize(comma + 2);
  out += geometry + "\r\n";
  for (const auto* codes : {&maker.attr_codes, &maker.field_codes}) {
    for (uint8_t c : *codes) out += c != 0 ? static_cast<char>(c) : ' ';
    out += "\r\n";
  }
  char name[8];
  for (int k = 1; k <= kFunctionKeys; ++k) {
    std::snprintf(name, sizeof name, "_P%d", k);
    out += ValueOf(shell, maker, name) + ",";
  }
  out += "\r\n";
  for (int k = 1; k <= kSelections; ++k) {
    std::snprintf(name, sizeof name, "_N%d", k);
    out += ValueOf(shell, maker, name) + ",";
  }
  out += "\r\n";
  std::string program = ValueOf(shell, maker, "_EF");
  if (!program.empty()) out += program + " " + ValueOf(shell, maker, "EP");
  out += "\r\n";
  for (const char* option : kOptionNames) {
    // The test run saves the values typed into it, whatever the panel says.
    if (form == WriteForm::kTest && std::strcmp(option, "DATA") == 0) continue;
    std::string value = ValueOf(shell, maker, option);
    if (!value.empty()) out += std::string(option) + "=" + value + ",";
  }
  out += "\r\n#START\r\n";
  int height = maker.height < kBodyLines ? maker.height : kBodyLines;
  int width = maker.width < kBodyColumns ? maker.width : kBodyColumns;
  for (int r = 0; r < height; ++r) out += BodyLineText(shell, maker.body[r], width) + "\r\n";
  out += "#END\r\n";
  out += kEofMark;
  return out;
}

// The work file from the test end offset on: the values the test run saved.
uint16_t ReadTestValues(const MakerState& maker, std::string* out) {
  FileHandle file = 0;
  uint16_t action = 0;
  if (uint16_t code = DosOpen(kWorkFile, &file, &action, 0, 0, kExistOpen | kMissingCreate,
                              kAccessReadWrite | 0x40)) {
    return code;
  }
  uint16_t code = DosChgFilePtr(file, static_cast<int64_t>(maker.test_end), 0, nullptr);
  if (code == 0) code = ReadWholeFile(file, out);
  DosClose(file);
  return code;
}

}  // namespace

uint16_t ReadEditedPanel(PanelShell& shell, MakerState& maker) {
  FileHandle file = 0;
  uint16_t action = 0;
  if (uint16_t code = DosOpen(maker.edited_file, &file, &action, 0, 0, kExistOpen | kMissingFail,
                              kAccessReadWrite | 0x40)) {
    return code;
  }
  std::string data;
  uint16_t code = ReadWholeFile(file, &data);
  DosClose(file);
  if (code != 0) return code;

  auto p = std::make_unique<ReadPanel>();
  LineSource in(data);
  ParseControlLines(in, *p);
  // The values share one area of the size the shell gives its fields'
  // values.
  size_t used = 0;
  for (const std::string& value : p->values) used += value.size() + 1;
  if (used > kControlTextArea) return kMakerFailed;
  ParseBody(in, *p);

  EnvPairs pairs;
  for (int i = 0; i < kExchangeCount; ++i) pairs.emplace_back(kExchange[i].name, p->values[i]);
  if (uint16_t stored = StoreMakerValues(shell, maker, pairs)) return stored;
  maker.column = p->geometry[0];
  maker.row = p->geometry[1];
  maker.width = p->geometry[2];
  maker.height = p->geometry[3];
  maker.shadow = p->geometry[4];
  maker.attr_codes = p->attr_codes;
  maker.field_codes = p->field_codes;
  std::memcpy(maker.body, p->body, sizeof p->body);
  RenderEditImage(shell, maker, kRenderAll, 0);
  maker.h = 0;
  maker.v = 0;
  return 0;
}

uint16_t WriteEditedPanel(PanelShell& shell, MakerState& maker, WriteForm form) {
  std::string text = PanelText(shell, maker, form);
  const uint64_t panel_end = text.size();
  uint16_t carried = 0;
  if (form == WriteForm::kReal && maker.test_values) {
    std::string values;
    carried = ReadTestValues(maker, &values);
    if (carried == 0) text += values;
  }

  // The target is opened as it will be written (created when missing, a
  // read-only file refused), then given its new contents whole.
  FileHandle file = 0;
  uint16_t action = 0;
  if (uint16_t code = DosOpen(maker.edited_file, &file, &action, 0, 0,
                              kExistOpen | kMissingCreate, kAccessReadWrite | 0x40)) {
    return code;
  }
  DosClose(file);
  if (uint16_t code = DosReplaceFile(maker.edited_file, text.data(), text.size())) {
    if (action == kActionCreated) DosDelete(maker.edited_file);
    return code;
  }
  if (form == WriteForm::kTest) maker.test_end = panel_end;
  return carried;
}
