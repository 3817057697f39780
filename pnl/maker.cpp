// The panel maker's functions: the maker's panels name them by their
// two-letter codes, and they read, set, test and write the edited panel.
#include "pnl/maker.h"

#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "platform/exec.h"
#include "platform/find.h"
#include "platform/result_codes.h"
#include "platform/system.h"
#include "platform/text.h"
#include "pnl/edit_screen.h"
#include "pnl/navigation.h"
#include "pnl/panel_file.h"
#include "pnl/save_values.h"

// The order matters: the file parser fills values by position, with the geometry in the first five
// entries and the OC, IC, _P and _N groups each running on from their first name.
// MakerState::stored uses the same index.
const ExchangeEntry kExchange[kExchangeCount] = {
    {"CC", 3},    {"LL", 3},    {"WW", 3},    {"HH", 3},    {"B", 3},     {"OC1", 49},
    {"OC2", 49},  {"OC3", 49},  {"OC4", 49},  {"IC1", 49},  {"IC2", 49},  {"IC3", 49},
    {"IC4", 49},  {"_P1", 33},  {"_P2", 33},  {"_P3", 33},  {"_P4", 33},  {"_P5", 33},
    {"_P6", 33},  {"_P7", 33},  {"_P8", 33},  {"_P9", 33},  {"_P10", 33}, {"_P11", 33},
    {"_P12", 33}, {"_N1", 33},  {"_N2", 33},  {"_N3", 33},  {"_N4", 33},  {"_N5", 33},
    {"_N6", 33},  {"_N7", 33},  {"_N8", 33},  {"_N9", 33},  {"_EF", 33},  {"EP", 53},
    {"GOON", 7},  {"EXEC", 7},  {"TERM", 7},  {"DATA", 7},  {"NEXT", 9},
};

namespace {

MakerState g_maker;
// Owns the bytes that body, body_store and image in g_maker point into, so it must not be resized
// while the maker is active.
std::vector<char> g_segment;

constexpr uint16_t kBeepHertz = 512;
constexpr uint16_t kBeepMilliseconds = 100;
// A geometry field gives at most this many characters to its number.
constexpr size_t kGeometryDigits = 2;

// The comparison is exact, so callers upper-case the name first; -1 means an ordinary environment
// name.
int FindExchange(const std::string& name) {
  for (int i = 0; i < kExchangeCount; ++i) {
    if (name == kExchange[i].name) return i;
  }
  return -1;
}

// Needs m.body and m.image already set. A NUL in the first column is enough to empty a body line.
void ClearPanel(MakerState& m) {
  for (int r = 0; r < kBodyLines; ++r) m.body[r][0] = '\0';
  for (int i = 0; i < kImageBytes; i += 2) {
    m.image[i] = ' ';
    m.image[i + 1] = 0x07;
  }
  m.column = m.row = m.width = m.height = m.shadow = 0;
  m.attr_codes.fill(0);
  m.field_codes.fill(0);
  m.h = m.v = 0;
}

// The current panel's fields into the environment block.
uint16_t StoreFields(PanelShell& shell, MakerState& m) {
  EnvPairs pairs;
  for (const PanelField& field : shell.panel.fields) pairs.emplace_back(field.name, field.value);
  return StoreMakerValues(shell, m, pairs);
}

std::string FirstFieldValue(const PanelShell& shell) {
  return shell.panel.fields.empty() ? std::string() : shell.panel.fields[0].value;
}

// The store is allocated before the state is reset, because the new state takes its pointers from
// it. The reset also forgets which exchange variables were stored, so inherited environment values
// stay hidden.
uint16_t Start(PanelShell& shell, MakerState& m, const std::string& edited) {
  try {
    g_segment.assign(kMakerSegment, '\0');
  } catch (const std::bad_alloc&) {
    ReportErrorF(shell, rc::kNotEnoughMemory, "ZELPNL503 : MEMORY ALLOCATE ERROR !! rc=%d\n",
                 rc::kNotEnoughMemory);
    return rc::kNotEnoughMemory;
  }
  m = MakerState{};
  m.active = true;
  m.body_store = g_segment.data();
  m.body = reinterpret_cast<char(*)[kBodyColumns + 1]>(g_segment.data());
  // The cells begin right after the text: 25 lines of 81 bytes put them at offset 2025, and their
  // 4000 bytes fill the segment to 6025.
  m.image = reinterpret_cast<uint8_t*>(g_segment.data() + kBodyLines * (kBodyColumns + 1));
  ClearPanel(m);
  uint16_t result = 0;
  if (!edited.empty()) {
    m.edited_file = edited;
    // MakerCommand ignores "RD" unless active is set, so this has to follow the setup above.
    result = MakerCommand(shell, "RD");
  }
  m.modified = m.file_read = m.reload_for_sv = m.test_values = false;
  return result;
}

uint16_t Read(PanelShell& shell, MakerState& m) {
  uint16_t code = ReadEditedPanel(shell, m);
  // The flags change only on success; after a failed read, unsaved changes to the panel in memory
  // still count as unsaved.
  if (code == 0) {
    m.read_file = m.edited_file;
    m.modified = false;
    m.file_read = true;
    m.reload_for_sv = true;
    // Values from a test of the previous panel must not be appended when this one is written.
    m.test_values = false;
  }
  return code;
}

// Geometry from the first five fields: at most two characters each, digits
// and blanks.
uint16_t SetSize(PanelShell& shell, MakerState& m) {
  const auto& fields = shell.panel.fields;
  uint16_t numbers[5] = {0, 0, 0, 0, 0};
  bool valid = fields.size() >= 5;
  for (size_t i = 0; valid && i < 5; ++i) {
    const std::string& value = fields[i].value;
    // Blanks are skipped and characters past the second are ignored: "7", " 7" and "7 " give 7,
    // "123" gives 12, and an empty field gives 0.
    for (size_t k = 0; k < value.size() && k < kGeometryDigits; ++k) {
      char c = value[k];
      if (c >= '0' && c <= '9') {
        numbers[i] = static_cast<uint16_t>(numbers[i] * 10 + (c - '0'));
      } else if (c != ' ') {
        valid = false;
      }
    }
  }
  const int column = numbers[0], row = numbers[1], width = numbers[2], height = numbers[3];
  // The panel must lie within 80 columns and 25 rows: column 70 with width 10 fits, width 11 is
  // refused. The shadow number is not range-checked here.
  valid = valid && column <= 79 && row <= 24 && width >= 1 && column + width <= 80 &&
          height >= 1 && row + height <= 25;
  if (valid) {
    m.column = numbers[0];
    m.row = numbers[1];
    m.width = numbers[2];
    m.height = numbers[3];
    m.shadow = numbers[4];
    m.modified = true;
  }
  RenderEditImage(shell, m, kRenderAll, 0);
  return valid ? 0 : kMakerFailed;
}

// 64 codes from the first four fields, 16 slots of three characters each;
// the fields are rewritten with each code in the middle of its slot.
uint16_t SetCodes(PanelShell& shell, MakerState& m) {
  auto& fields = shell.panel.fields;
  if (fields.empty()) return 0;
  // The first field's name tells which of the two code sets this panel edits.
  auto& codes = fields[0].name == "OC1" ? m.attr_codes : m.field_codes;
  // Cleared first, so positions that a short or missing field does not reach end up empty.
  codes.fill(0);
  for (size_t f = 0; f < 4 && f < fields.size(); ++f) {
    std::string& value = fields[f].value;
    std::string rewritten;
    for (int slot = 0; slot < 16; ++slot) {
      // The first non-blank character in a slot wins. In the second field (f = 1), slot 2 covers
      // characters 6 to 8 and sets code 18.
      size_t start = static_cast<size_t>(slot) * 3;
      if (start >= value.size()) break;
      uint8_t code = 0;
      for (size_t k = start; k < start + 3 && k < value.size(); ++k) {
        auto c = static_cast<unsigned char>(value[k]);
        if (c > 0x20) {
          code = c;
          break;
        }
      }
      codes[f * 16 + slot] = code;
      rewritten += ' ';
      rewritten += code != 0 ? static_cast<char>(code) : ' ';
      rewritten += ' ';
    }
    if (rewritten.size() > fields[f].length) rewritten.resize(fields[f].length);
    value = rewritten;
  }
  RenderEditImage(shell, m, kRenderAll, 0);
  DrawCodeStrips(m);
  // Stored again after the caller's StoreFields, so that the block holds the rewritten, centred
  // values instead of the typed ones.
  return StoreFields(shell, m);
}

// The test run: a second shell on the work file, then the prompt.
uint16_t RunTest(PanelShell& shell) {
  const char* programs[2] = {"ZELPNL.EXE", "ZELPNLR.EXE"};
  // In machine mode 1 both programs are tried in turn until one starts; otherwise only the second
  // is.
  int first = shell.machine_mode == 1 ? 0 : 1;
  uint16_t code = 0;
  for (int attempt = first; attempt < 2; ++attempt) {
    VioSetCurType(&shell.cursor_normal);
    // Buffered output has to go out before the child writes to the same screen, or it would appear
    // after the child's.
    std::fflush(stdout);
    std::fflush(stderr);
    ScreenSuspend();
    ResultCodes codes;
    code = DosExecPgm(programs[attempt], kWorkFile, nullptr, &codes);
    ScreenResume();
    VioSetCurType(&shell.cursor_hidden);
    ConfirmPrompt(shell, PromptShown::kYes, false);
    if (code == 0) break;
  }
  return code;
}

// "SV" asks before it writes over a file that exists, unless that file is
// the one the edited panel was read from.
bool SameFile(const std::string& a, const std::string& b) {
  std::string x = a;
  std::string y = b;
  return EqualsNoCase(x, y);
}

bool FileExists(const PanelShell& shell, const std::string& name) {
  // With these attributes, hidden, system and read-only files are found too and count as existing.
  const uint16_t attr = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
  uint16_t handle = shell.machine_mode == 1 ? kNewSearchHandle : kSystemSearchHandle;
  FindEntry entry;
  uint16_t count = 1;
  uint16_t code = DosFindFirst(name, &handle, attr, std::span<FindEntry>(&entry, 1), &count);
  // Only the newly requested handle is closed; the shared system handle is left alone.
  if (code == 0 && shell.machine_mode == 1) DosFindClose(handle);
  return code == 0 && count > 0;
}

uint16_t Save(PanelShell& shell, MakerState& m) {
  if (m.file_read && SameFile(m.edited_file, m.read_file)) return MakerCommand(shell, "WR");
  // Nothing is written here, but edited_file already holds the name, so a following "WR" writes
  // over the file without asking.
  if (FileExists(shell, m.edited_file)) return kMakerUnsaved;
  return MakerCommand(shell, "WR");
}

// Fields of a maker panel filled from the environment block.
void LoadFields(PanelShell& shell, const MakerState& m, bool empty_missing) {
  for (PanelField& field : shell.panel.fields) {
    std::string value;
    if (MakerValue(shell, m, field.name, &value)) {
      // Cut to the field's length, as a stored value may be longer than the field showing it.
      if (value.size() > field.length) value.resize(field.length);
      field.value = value;
    } else if (empty_missing) {
      field.value.clear();
    }
  }
}

uint16_t Load(PanelShell& shell, MakerState& m) {
  std::string code = shell.panel.program.substr(0, 2);
  UpperCaseAscii(&code);
  if (code == "SC" || code == "SS" || code == "ST") {
    // A field with no stored value is emptied here, while the "SV" case below leaves it as it
    // stands.
    LoadFields(shell, m, true);
  } else if (code == "SV" && m.reload_for_sv) {
    // Filled once after a read; later displays of the save panel keep what its fields hold.
    m.reload_for_sv = false;
    LoadFields(shell, m, false);
  }
  return 0;
}

}  // namespace

MakerState& Maker() { return g_maker; }

bool MakerValue(const PanelShell& shell, const MakerState& maker, const std::string& name,
                std::string* value) {
  std::string upper = name;
  UpperCaseAscii(&upper);
  int index = FindExchange(upper);
  // An exchange variable that the maker has not stored counts as missing even if the block has an
  // entry of that name, such as an inherited TERM.
  if (index >= 0 && !maker.stored[index]) return false;
  return FindEnvValue(shell, name, value) == 0;
}

uint16_t StoreMakerValues(PanelShell& shell, MakerState& maker, const EnvPairs& pairs) {
  // The stored flags are set only after the block has been built, so a failure leaves them
  // unchanged.
  if (uint16_t code = BuildChildEnvironment(shell, pairs)) return code;
  for (const auto& pair : pairs) {
    std::string upper = pair.first;
    UpperCaseAscii(&upper);
    int index = FindExchange(upper);
    if (index >= 0) maker.stored[index] = true;
  }
  return 0;
}

uint16_t MakerCommand(PanelShell& shell, std::string_view name) {
  if (kReducedBuild || shell.run_mode != RunMode::kMaker) return 0;
  std::string code(name.substr(0, 2));
  UpperCaseAscii(&code);
  MakerState& m = g_maker;
  // Handled before the active check, since this is the call that sets active.
  if (code == "IN") return Start(shell, m, shell.edited_file);
  // Every other function needs the store that "IN" made.
  if (!m.active) return 0;
  if (code == "FN") {
    DosDelete(kWorkFile);
    // The state is reset before the store goes, so no pointer into freed memory remains. The swap
    // releases the memory, which clear() would not have to do.
    m = MakerState{};
    std::vector<char>().swap(g_segment);
    return 0;
  }
  if (code == "RD") return Read(shell, m);
  if (code == "OP") {
    m.edited_file = FirstFieldValue(shell);
    if (uint16_t c = StoreFields(shell, m)) return c;
    if (uint16_t c = SavePanelValues(shell)) return c;
    // The name has already been taken over, so an "RD" after this result reads the new file and
    // drops the changes.
    if (m.modified) return kMakerUnsaved;
    return Read(shell, m);
  }
  if (code == "SS") {
    if (uint16_t c = StoreFields(shell, m)) return c;
    return SetSize(shell, m);
  }
  if (code == "SC") {
    if (uint16_t c = StoreFields(shell, m)) return c;
    m.modified = true;
    return SetCodes(shell, m);
  }
  if (code == "ST") {
    if (uint16_t c = StoreFields(shell, m)) return c;
    m.modified = true;
    return 0;
  }
  if (code == "ED") {
    // Width and height are 0 until a size is set or a panel is read, and there is then no area to
    // edit.
    if (m.width == 0 || m.height == 0) return kMakerFailed;
    DosBeep(kBeepHertz, kBeepMilliseconds);
    EditBody(shell, m);
    return 0;
  }
  if (code == "PR") {
    DrawEditScreen(m);
    DrawCodeStrips(m);
    DosBeep(kBeepHertz, kBeepMilliseconds);
    return 0;
  }
  if (code == "TS") {
    // WriteEditedPanel writes to edited_file, so the test redirects it. The name stays on the work
    // file until "OP" or "SV" sets another.
    m.edited_file = kWorkFile;
    if (uint16_t c = WriteEditedPanel(shell, m, WriteForm::kTest)) return c;
    if (uint16_t c = RunTest(shell)) return c;
    m.modified = true;
    // Makes the next real write append what the test run saved in the work file behind the panel
    // text.
    m.test_values = true;
    return 0;
  }
  if (code == "WR") {
    uint16_t c = WriteEditedPanel(shell, m, WriteForm::kReal);
    // After a failed write modified stays as it was, so "QT" still reports changes that were not
    // saved.
    if (c == 0) {
      m.modified = false;
      m.file_read = false;
    }
    return c;
  }
  if (code == "SV") {
    m.edited_file = FirstFieldValue(shell);
    if (uint16_t c = StoreFields(shell, m)) return c;
    if (uint16_t c = SavePanelValues(shell)) return c;
    return Save(shell, m);
  }
  if (code == "QT") return m.modified ? kMakerUnsaved : 0;
  if (code == "GT") return Load(shell, m);
  return 0;
}

uint16_t RunMakerFunction(PanelShell& shell, std::string_view name) {
  return MakerCommand(shell, name);
}
