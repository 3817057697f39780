/*
 * Sorts the lines of a loaded file into command, comment and blank lines and prints the counts as
 * tables. A scanner reads the lines in order and carries an open comment from one line to the
 * next. For a tree, the directory scan delivers folder and file entries in batches; a file is
 * loaded into slot 1, counted, added to the folder and grand totals, and released before the next
 * is loaded. The table printer keeps no state, so its callers must ask for the pieces in order and
 * with one file class throughout.
 */
#include "cmp/step_count.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "cmp/dir_scan.h"
#include "platform/paths.h"

namespace zelcmp {
namespace {

// Width of a file name in a row; longer names are printed whole.
constexpr size_t kNameWidth = 12;
// The scan's entry buffer. Larger than the 1024 bytes the batches were once
// sized for, so that a big tree is re-walked for fewer batches; the batches
// give the same entries either way.
constexpr uint16_t kEntryBufferSize = 65535;

// "|　命令　|　注釈　|　空行　|　合計　|\n"
constexpr const char* kCountHeadingJ =
    "|\x81\x40\x96\xBD\x97\xDF\x81\x40|\x81\x40\x92\x8D\x8E\xDF\x81\x40|"
    "\x81\x40\x8B\xF3\x8D\x73\x81\x40|\x81\x40\x8D\x87\x8C\x76\x81\x40|\n";
constexpr const char* kCountHeading = "|COMMAND |COMMENT |SPACE   |TOTAL   |\n";
// "| 文字行 |　空行　|　合計　|\n"
constexpr const char* kTextHeadingJ =
    "| \x95\xB6\x8E\x9A\x8D\x73 "
    "|\x81\x40\x8B\xF3\x8D\x73\x81\x40|\x81\x40\x8D\x87\x8C\x76\x81\x40|\n";
constexpr const char* kTextHeading = "|NORMAL  |SPACE   |TOTAL   |\n";
// "|%s|　命令　|　注釈　|　空行　|　合計　|\n"
constexpr const char* kTableHeadingJ =
    "|%s|\x81\x40\x96\xBD\x97\xDF\x81\x40|\x81\x40\x92\x8D\x8E\xDF\x81\x40|"
    "\x81\x40\x8B\xF3\x8D\x73\x81\x40|\x81\x40\x8D\x87\x8C\x76\x81\x40|\n";
// A printf format whose one %s takes an 18-column label. The labels below have that width, and so
// has the start of a row, "%03u| %s " with a 12-column name: 3 + 1 + 1 + 12 + 1.
constexpr const char* kTableHeading = "|%s|COMMAND |COMMENT |SPACE   |TOTAL   |\n";
// "|%s| 文字行 |　空行　|　合計　|\n"
constexpr const char* kTextTableHeadingJ =
    "|%s| \x95\xB6\x8E\x9A\x8D\x73 "
    "|\x81\x40\x8B\xF3\x8D\x73\x81\x40|\x81\x40\x8D\x87\x8C\x76\x81\x40|\n";
constexpr const char* kTextTableHeading = "|%s|NORMAL  |SPACE   |TOTAL   |\n";
// " # |  ファイル名  "
constexpr const char* kHeaderLabelJ = " # |  \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC  ";
constexpr const char* kHeaderLabel = " # |FILE NAME     ";
// "     合    計     "
constexpr const char* kTotalLabelJ = "     \x8D\x87    \x8C\x76     ";
constexpr const char* kTotalLabel = "TOTAL OF FILES    ";
// "   総   合   計   "
constexpr const char* kGrandLabelJ = "   \x91\x8D   \x8D\x87   \x8C\x76   ";
constexpr const char* kGrandLabel = "TOTAL OF ALL FILES";
constexpr const char* kGrandHeaderLabel = " ---------------- ";

// An 18-column label and four cells of 9 columns, bar included, give 54 dashes; the text table has
// three cells and so 45.
constexpr const char* kRuleCode = "------------------------------------------------------";
constexpr const char* kRuleText = "---------------------------------------------";

// Control bytes such as tabs, line ends and 0x1A count as blank too. A double-byte space does not,
// as its bytes are above 0x20.
bool IsWhite(unsigned char b) { return b <= 0x20; }

// The bytes of a line up to its first NUL.
struct LineBytes {
  const unsigned char* bytes;
  uint32_t size;
};

// The last byte that the record's length counts is left out. The length must be at least 1: at 0
// the unsigned subtraction would wrap.
LineBytes BytesOf(const LineStore& store, const LineRecord& r) {
  const unsigned char* bytes = store.Text(r);
  uint32_t size = r.length - 1;
  const void* nul = std::memchr(bytes, 0, size);
  if (nul != nullptr) size = static_cast<uint32_t>(static_cast<const unsigned char*>(nul) - bytes);
  return {bytes, size};
}

// Looks for COMMENT in upper or lower case, and only as a prefix, so COMMENTS matches too. The
// length is checked before each read, so a line that ends early is no match.
bool StartsComment(const LineBytes& line, uint32_t at) {
  static const char kWord[] = "COMMENT";
  for (uint32_t i = 0; i < 7; ++i) {
    if (at + i >= line.size) return false;
    if (std::toupper(line.bytes[at + i]) != kWord[i]) return false;
  }
  return true;
}

enum class LineKind { kCommand, kComment, kBlank };

// State of one file. Each file needs a new scanner that gets every line in order, or an open
// comment would be lost or leak into other lines. `delimiter` is only compared while an assembler
// comment is open.
struct StepScanner {
  FileClass file_class;
  bool in_comment = false;
  int delimiter = -1;  // the assembler comment's closing character

  LineKind Classify(const LineBytes& line) {
    bool blank = true;
    bool command = false;
    const unsigned char* b = line.bytes;
    uint32_t n = line.size;
    uint32_t i = 0;
    switch (file_class) {
      case FileClass::kC:
        while (i < n) {
          if (IsWhite(b[i])) {
            ++i;
          } else if (!in_comment) {
            if (b[i] == '/' && i + 1 < n && b[i + 1] == '*') {
              in_comment = true;
              blank = false;
              i += 2;
            } else if (b[i] == '/' && i + 1 < n && b[i + 1] == '/') {
              blank = false;
              // Leaves the loop, as the rest of the line is comment; the next line starts outside
              // it. In "a; // y" `command` is already true, so the line stays a command.
              break;
            } else {
              blank = false;
              command = true;
              ++i;
            }
          } else if (b[i] == '*' && i + 1 < n && b[i + 1] == '/') {
            in_comment = false;
            blank = false;
            i += 2;
          } else {
            blank = false;
            ++i;
          }
        }
        break;
      case FileClass::kAssembler:
        while (i < n) {
          if (IsWhite(b[i])) {
            ++i;
          } else if (in_comment) {
            blank = false;
            // Text after the closing byte is code again: where "*" closes the block, the line "
            // *z" becomes a command line because of z.
            if (b[i] == delimiter) in_comment = false;
            ++i;
          } else if (b[i] == ';') {
            blank = false;
            break;
          } else {
            blank = false;
            command = true;
            if (!StartsComment(line, i)) break;  // only a line's first word counts
            // COMMENT <delimiter> ... <delimiter>: past the word (COMMENTS
            // too) and the blanks after it; the next byte closes the comment.
            i += 7;
            while (i < n && !IsWhite(b[i])) ++i;
            while (i < n && (b[i] == ' ' || b[i] == '\t')) ++i;
            // Stays true for the lines that follow. In "COMMENT * x" the scan moves to index 7,
            // skips the blank, takes "*" as the closing byte and reads x as comment; the line
            // itself remains a command.
            in_comment = true;
            if (i >= n) {
              delimiter = 0;  // never met: only bytes above 0x20 are compared
              break;
            }
            delimiter = b[i];
            ++i;
          }
        }
        break;
      case FileClass::kText:
        for (; i < n; ++i) {
          if (!IsWhite(b[i])) {
            command = true;
            break;
          }
        }
        // Text has no comment lines, so `values[1]` stays 0 for this class and its tables leave
        // that column out.
        blank = !command;
        break;
    }
    if (command) return LineKind::kCommand;
    if (blank) return LineKind::kBlank;
    return LineKind::kComment;
  }
};

void PrintRule(FileClass file_class, char left, char right, FILE* out) {
  std::fprintf(out, "%c%s%c\n", left, file_class == FileClass::kText ? kRuleText : kRuleCode,
               right);
}

std::string PaddedName(const char* name) {
  std::string padded(name);
  if (padded.size() < kNameWidth) padded.resize(kNameWidth, ' ');
  return padded;
}

// Cuts after the last "\", "/" or ":", so "C:x.c" gives "x.c"; a path that ends in one of them
// gives an empty name.
std::string LastComponent(const char* path) {
  const char* start = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') start = c + 1;
  }
  return start;
}

}  // namespace

FileClass ClassOfLetter(char letter) {
  if (letter == 'A') return FileClass::kAssembler;
  if (letter == 'C') return FileClass::kC;
  return FileClass::kText;
}

void CountSteps(const CompareData& data, FileClass file_class, StepCounts* counts,
                const Settings& settings, FILE* out) {
  const LineStore& store = data.stores[1];
  StepScanner scanner{file_class};
  uint32_t command = 0;
  uint32_t comment = 0;
  uint32_t blank = 0;
  // Follows the chain of range 0 in the new file's slot. A final line end leaves an empty last
  // record, which counts as blank: "a;\n" gives 1 command and 1 blank.
  for (uint32_t r = data.ListHeads[1][0]; r != kNone; r = store.Next(r)) {
    switch (scanner.Classify(BytesOf(store, store[r]))) {
      case LineKind::kCommand:
        ++command;
        break;
      case LineKind::kComment:
        ++comment;
        break;
      case LineKind::kBlank:
        ++blank;
        break;
    }
  }
  uint32_t total = command + comment + blank;
  // With `counts` nothing is printed and `out` may be null.
  if (counts != nullptr) {
    counts->values[0] = command;
    counts->values[1] = comment;
    counts->values[2] = blank;
    counts->values[3] = total;
    return;
  }
  bool japanese = settings.Japanese();
  std::fprintf(out, "\n");
  if (file_class == FileClass::kText) {
    std::fprintf(out, "%s", japanese ? kTextHeadingJ : kTextHeading);
    std::fprintf(out, "|%7u |%7u |%7u |\n", command, blank, total);
  } else {
    std::fprintf(out, "%s", japanese ? kCountHeadingJ : kCountHeading);
    std::fprintf(out, "|%7u |%7u |%7u |%7u |\n", command, comment, blank, total);
  }
}

void PrintStepTable(TableKind kind, FileClass file_class, const std::string& name,
                    const uint32_t values[4], uint32_t number, const Settings& settings,
                    FILE* out) {
  bool japanese = settings.Japanese();
  bool text = file_class == FileClass::kText;
  // Code page 437 corners and tees; 0xA5 for all of them in Japanese.
  char top_left = japanese ? '\xA5' : '\xDA';
  char top_right = japanese ? '\xA5' : '\xBF';
  char left_tee = japanese ? '\xA5' : '\xC3';
  char right_tee = japanese ? '\xA5' : '\xB4';
  char bottom_left = japanese ? '\xA5' : '\xC0';
  char bottom_right = japanese ? '\xA5' : '\xD9';
  const char* heading = text ? (japanese ? kTextTableHeadingJ : kTextTableHeading)
                             : (japanese ? kTableHeadingJ : kTableHeading);
  auto totals = [&](const char* label) {
    // The rule comes first and joins the total to the rows above, so callers ask for no separate
    // one.
    PrintRule(file_class, left_tee, right_tee, out);
    if (text) {
      std::fprintf(out, "|%s|%7u |%7u |%7u |\n", label, values[0], values[2], values[3]);
    } else {
      std::fprintf(out, "|%s|%7u |%7u |%7u |%7u |\n", label, values[0], values[1], values[2],
                   values[3]);
    }
  };
  switch (kind) {
    case TableKind::kHeader:
      PrintRule(file_class, top_left, top_right, out);
      std::fprintf(out, heading, japanese ? kHeaderLabelJ : kHeaderLabel);
      PrintRule(file_class, left_tee, right_tee, out);
      break;
    case TableKind::kFileRow:
      if (text) {
        std::fprintf(out, "|%03u| %s |%7u |%7u |%7u |\n", number, name.c_str(), values[0],
                     values[2], values[3]);
      } else {
        std::fprintf(out, "|%03u| %s |%7u |%7u |%7u |%7u |\n", number, name.c_str(), values[0],
                     values[1], values[2], values[3]);
      }
      break;
    case TableKind::kDirectoryTotal:
      totals(japanese ? kTotalLabelJ : kTotalLabel);
      break;
    case TableKind::kClosingRule:
      PrintRule(file_class, bottom_left, bottom_right, out);
      break;
    case TableKind::kGrandHeader:
      std::fprintf(out, "\n\n");
      PrintRule(file_class, top_left, top_right, out);
      // No rule follows here, because kGrandTotal begins with one.
      std::fprintf(out, heading, kGrandHeaderLabel);
      break;
    case TableKind::kGrandTotal:
      totals(japanese ? kGrandLabelJ : kGrandLabel);
      break;
  }
}

void StepTree(const char* path_name, char class_letter, char subdir_letter, CompareData* data,
              Settings* settings, const Io& io) {
  settings->QuietLoad = true;
  FileClass file_class = ClassOfLetter(class_letter);
  FILE* out = io.out;
  const uint32_t zero[4] = {};

  DirScan scan;
  if (scan.Bind() != 0) {
    std::fprintf(io.err, "ZELCMP308 : ZELDIR.DLL LOAD ERROR\n");
    // Without the scan the path is counted as one file.
    if (LoadFile(path_name, 1, data, io, StackLine::kQuiet) != 0) return;
    StepCounts counts;
    CountSteps(*data, file_class, &counts, *settings, out);
    ReleaseStore(1, data);
    std::string name = PaddedName(LastComponent(path_name).c_str());
    PrintStepTable(TableKind::kHeader, file_class, name, zero, 0, *settings, out);
    // The number 0 prints as 000: the file was not reached through a folder, and no total row
    // follows.
    PrintStepTable(TableKind::kFileRow, file_class, name, counts.values, 0, *settings, out);
    PrintStepTable(TableKind::kClosingRule, file_class, name, zero, 0, *settings, out);
    return;
  }

  std::vector<unsigned char> buffer;
  try {
    buffer.resize(kEntryBufferSize);
  } catch (const std::bad_alloc&) {
    std::fprintf(io.err, "ZELCMP303 : MEMORY ALLOCATE ERROR\n");
    return;
  }
  // The routine upper-cases the path in place.
  std::vector<char> path(path_name, path_name + std::strlen(path_name) + 1);
  uint16_t mode = ScanMode(subdir_letter == 'S' ? 'A' : ' ', ' ');
  uint16_t count = 0;
  // `n` is the number of file entries in the batch; folder entries are not counted in it. A result
  // of 0 ends the walk.
  uint16_t n = scan.Scan(&count, path.data(), mode, buffer.data(), kEntryBufferSize);

  // These and the folder names below outlive a batch, so a folder whose files are spread over two
  // batches keeps one table, one numbering and one total.
  uint32_t dir_totals[4] = {};
  uint32_t grand_totals[4] = {};
  uint32_t file_number = 0;
  bool table_closed = false;
  bool new_directory = true;
  std::string directory;
  std::string host_directory;
  bool broken = false;
  while (n != 0 && !broken) {
    size_t at = 0;
    while (n != 0 && at + 3 <= buffer.size()) {
      // An entry is a kind byte, a 16-bit length with the low byte first, and the text. Length
      // bytes 0x05 0x01 mean 0x0105 = 261.
      unsigned char kind = buffer[at];
      size_t length = buffer[at + 1] | static_cast<size_t>(buffer[at + 2]) << 8;
      if (length == 0 || at + 3 + length > buffer.size()) {
        broken = true;  // a batch that does not hold its files: no further calls
        break;
      }
      const char* text = reinterpret_cast<const char*>(&buffer[at + 3]);
      // Copied, because the next scan call writes into the same buffer. A text without a NUL ends
      // at `length`.
      std::string entry(text, std::find(text, text + length, '\0'));
      at += 3 + length;
      if (kind == 'P') {
        if (entry != directory) {
          new_directory = true;
          // The scan gives the path upper-cased; finding each of its
          // components again for every file would search every folder on the
          // way, so the folder is found once and its files opened in it.
          if (ResolvePath(entry, &host_directory) != 0) host_directory = entry;
        }
        directory = entry;
        if (new_directory) {
          // Closes the table of the folder before. With files in two folders, the first table is
          // closed here and the second after the loop.
          if (file_number != 0) {
            PrintStepTable(TableKind::kDirectoryTotal, file_class, "", dir_totals, 0, *settings,
                           out);
            PrintStepTable(TableKind::kClosingRule, file_class, "", zero, 0, *settings, out);
            table_closed = true;
            file_number = 0;
          }
          for (auto& v : dir_totals) v = 0;
          std::fprintf(out, "%s\n", directory.c_str());
          PrintStepTable(TableKind::kHeader, file_class, "", zero, 0, *settings, out);
          new_directory = false;
        }
        continue;
      }
      // Raised before the load: a file that cannot be loaded gets no row but leaves a gap in the
      // numbers.
      ++file_number;
      std::string full = host_directory + "/" + entry;
      if (LoadFile(full.c_str(), 1, data, io, StackLine::kQuiet) == 0) {
        StepCounts counts;
        CountSteps(*data, file_class, &counts, *settings, out);
        for (int i = 0; i < 4; ++i) {
          dir_totals[i] += counts.values[i];
          grand_totals[i] += counts.values[i];
        }
        PrintStepTable(TableKind::kFileRow, file_class, PaddedName(entry.c_str()), counts.values,
                       file_number, *settings, out);
      }
      ReleaseStore(1, data);
      --n;
    }
    n = scan.Scan(&count, path.data(), mode, buffer.data(), kEntryBufferSize);
  }
  // No further folder entry comes to close the last table, so that is done here. With a single
  // folder `table_closed` is still false, and the grand table, which would only repeat the same
  // totals, is left out.
  if (count != 0) {
    if (file_number != 0) {
      PrintStepTable(TableKind::kDirectoryTotal, file_class, "", dir_totals, 0, *settings, out);
      PrintStepTable(TableKind::kClosingRule, file_class, "", zero, 0, *settings, out);
    }
    if (table_closed) {
      PrintStepTable(TableKind::kGrandHeader, file_class, "", zero, 0, *settings, out);
      PrintStepTable(TableKind::kGrandTotal, file_class, "", grand_totals, 0, *settings, out);
      PrintStepTable(TableKind::kClosingRule, file_class, "", zero, 0, *settings, out);
    }
  }
}

}  // namespace zelcmp
