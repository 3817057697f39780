/*
 * Turns the collected table of files, definitions and calls into a numbered module list or a map
 * of boxes that shows which definition calls which. The list needs just the module numbers and
 * looks names up as it prints. For the map, PrepareModules resolves the calls, links the live
 * entries through list_next, cuts recursion and works out depths and counts; MapDrawer then walks
 * that list. Entry fields change meaning on the way: a definition's state drops to 0 once it is
 * drawn, and depth_kind holds a depth, a last module number or a position kind, depending on the
 * entry's level.
 */
#include "cvw/module_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>

#include "cvw/pieces.h"

namespace cvw {
namespace {

// Lookups over the module table, built once every file is collected.
struct TableIndex {
  std::unordered_map<std::string, int> first_definition;  // by name, table order
  std::vector<int> file_before;                           // last file entry before each
  std::vector<int> by_number;                             // definition of a module number
};

bool IsDefinitionEntry(const ModuleEntry& e) { return e.level == kLevelDefinition && e.state != 0; }

// `definitions` must be no less than the highest module_no in the table, which is used as an index
// unchecked. Slot 0 stays -1, as numbers begin at 1.
TableIndex BuildIndex(const ModuleTable& table, int definitions) {
  TableIndex index;
  index.by_number.assign(static_cast<size_t>(definitions) + 1, -1);
  index.file_before.assign(table.entries.size(), -1);
  int file = -1;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    const ModuleEntry& e = table.entries[i];
    if (e.level == kLevelFile) file = static_cast<int>(i);
    index.file_before[i] = file;
    if (IsDefinitionEntry(e)) {
      // emplace leaves an existing key alone, so a name defined twice keeps its first definition.
      index.first_definition.emplace(e.name, static_cast<int>(i));
      if (e.module_no > 0) index.by_number[e.module_no] = static_cast<int>(i);
    }
  }
  return index;
}

// FindDefinition: the first definition of `name`, or -1.
int FindDefinition(const TableIndex& index, const std::string& name) {
  auto it = index.first_definition.find(name);
  return it == index.first_definition.end() ? -1 : it->second;
}

// The calls of a definition are the entries linked after it, up to the next definition or file.
bool EndsCallRun(const ModuleEntry& e) {
  return e.level == kLevelDefinition || e.level == kLevelFile;
}

// Cuts the calls that would close a recursion. A definition whose walk made
// no cut and was not stopped by the path's length reaches no cycle and no
// number of any path leading to it, so walking it again would change
// nothing: it is not walked again. One whose walk made no cut but was
// stopped by the path's length is not walked again deeper down the path,
// where less of the path is left: without this, the walks of a call graph
// deeper than the path that calls the same functions along many routes
// would be as many as the routes.
struct RecursionMarker {
  static constexpr int kClean = 0;
  // One above the greatest depth of a walk, so q <= depth in Walk fails for a definition not yet
  // walked.
  static constexpr int kNotWalked = kRecursionPathMax + 1;

  ModuleTable* table;
  const TableIndex* index;
  // Module numbers from the root of the walk downwards; the first `depth` slots are in use.
  uint32_t path[kRecursionPathMax] = {};
  // The shallowest depth at which a walk of each definition made no cut;
  // kClean where that walk was not stopped by the path's length either.
  std::vector<int> quiet;
  // A running total: Walk compares it before and after to learn whether something below was cut.
  long cuts = 0;
  bool bounded = false;

  // Walks `definition` at `depth` unless that can change nothing; leaves
  // `bounded` set when the walk (or one it stands for) met the path's end.
  void Walk(int depth, int definition) {
    int& q = quiet[definition];
    if (q == kClean) return;
    if (q <= depth) {
      bounded = true;
      return;
    }
    const long cuts_before = cuts;
    const bool bounded_before = bounded;
    // Cleared so that the value after Mark speaks for this walk alone. The earlier value is merged
    // back at the end, or the caller would forget that one of its previous calls met the path's
    // end.
    bounded = false;
    Mark(depth, definition);
    // After a cut q stays as it was: what gets cut depends on the path that led here, so another
    // path has to walk the definition again.
    if (cuts == cuts_before) q = bounded ? std::min(q, depth) : kClean;
    bounded = bounded || bounded_before;
  }

  // Follows the calls of one definition depth first; its own number is already in path[depth - 1].
  // Say module 1 calls 2 and 2 calls 1: the walk from 1 puts 2 into path[1], then finds the call
  // of 1 in the path and cuts it. Neither becomes clean, as `cuts` has risen. When 2 is walked as
  // a root later, its cut call is skipped and 2 becomes clean.
  void Mark(int depth, int definition) {
    auto& entries = table->entries;
    for (int e = entries[definition].list_next; e >= 0 && !EndsCallRun(entries[e]);
         e = entries[e].list_next) {
      ModuleEntry& call = entries[e];
      if (call.call_info == 0) continue;
      if (std::find(path, path + depth, call.call_info) != path + depth) {
        // module_no is kept, so the cut call can still be counted for its callee and drawn with
        // its number.
        call.call_info = 0;
        call.level = kLevelCut;
        ++cuts;
        // Ends the walk of this definition; the one that called it goes on with its next call.
        return;
      }
      const int callee = index->by_number[call.call_info];
      if (callee < 0 || quiet[callee] == kClean) continue;
      if (depth >= kRecursionPathMax) {
        bounded = true;  // the path is full: deeper chains are not followed
        continue;
      }
      path[depth] = call.call_info;
      Walk(depth + 1, callee);
    }
  }
};

// Uses the same test as the numbering in PrepareModules, so after that has run the count is also
// the highest module_no.
int CountDefinitions(const ModuleTable& table) {
  int n = 0;
  for (const ModuleEntry& e : table.entries) {
    if (e.level == kLevelDefinition && e.state == 0xFF) ++n;
  }
  return n;
}

}  // namespace

// Numbers the definitions from 1 in table order and, unless mode is 'M', resolves and links the
// calls and fills in the derived fields. Returns the index of the first linked entry, or -1 if
// there is none; mode 'M' links nothing and returns 0 for a table with entries.
int PrepareModules(ModuleTable* table, char mode) {
  auto& entries = table->entries;
  uint32_t number = 0;
  for (ModuleEntry& e : entries) {
    e.module_no = e.depth_kind = e.call_info = e.caller_count = 0;
    e.list_next = -1;
    if (e.level == kLevelDefinition && e.state == 0xFF) e.module_no = ++number;
  }
  if (mode == 'M') return entries.empty() ? -1 : 0;

  // Has to follow the numbering, since by_number is filled from module_no.
  const TableIndex index = BuildIndex(*table, static_cast<int>(number));
  for (ModuleEntry& e : entries) {
    if (e.level == kLevelFile) {
      e.state = 0xFF;
    } else if (e.level != kLevelDefinition && e.state == 0xFF) {
      // A call whose name has no definition in the table keeps this 0 and so drops out of the list
      // and the map.
      e.state = 0;
      const int d = FindDefinition(index, e.name);
      if (d >= 0) {
        e.state = 0xFF;
        e.level = kLevelCall;
        e.module_no = e.call_info = entries[d].module_no;
      }
    }
  }

  int head = -1;
  int last = -1;
  // Linking in table order keeps each definition ahead of its own calls, which EndsCallRun depends
  // on.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].state == 0) continue;
    if (last < 0) {
      head = static_cast<int>(i);
    } else {
      entries[last].list_next = static_cast<int>(i);
    }
    last = static_cast<int>(i);
  }

  // The initialisers follow the order of the fields. `quiet` has a slot per table entry because it
  // is indexed by entry, not by module number.
  RecursionMarker marker{table, &index, {},
                         std::vector<int>(entries.size(), RecursionMarker::kNotWalked), 0, false};
  for (int e = head; e >= 0; e = entries[e].list_next) {
    if (entries[e].level != kLevelDefinition) continue;
    // The root's own number goes in first, so that a function calling itself directly is found
    // too.
    marker.path[0] = entries[e].module_no;
    marker.bounded = false;
    marker.Walk(1, e);
  }

  // Call depths; a cycle left in place stops after one pass per definition.
  for (uint32_t pass = 0; pass < number; ++pass) {
    bool changed = false;
    uint32_t caller_depth = 0;
    for (int e = head; e >= 0; e = entries[e].list_next) {
      const ModuleEntry& x = entries[e];
      if (x.level == kLevelDefinition) {
        caller_depth = x.depth_kind;
      } else if (x.level == kLevelCall) {
        // Cut calls do not get here: through them the depths around a cycle would rise with each
        // pass.
        ModuleEntry& callee = entries[index.by_number[x.module_no]];
        if (callee.depth_kind < caller_depth + 1) {
          callee.depth_kind = caller_depth + 1;
          changed = true;
        }
      }
    }
    if (!changed) break;
  }

  // From here on a definition's call_info is the number of its calls, cut ones included, while in
  // a call entry it remains the callee's number or 0. The drawer uses the count to tell a leaf
  // from an inner box and to find the last call.
  int definition = -1;
  for (int e = head; e >= 0; e = entries[e].list_next) {
    ModuleEntry& x = entries[e];
    if (x.level == kLevelDefinition) {
      definition = e;
    } else if ((x.level == kLevelCall || x.level == kLevelCut) && definition >= 0) {
      ++entries[definition].call_info;
      const int callee = index.by_number[x.module_no];
      if (callee >= 0) ++entries[callee].caller_count;
    }
  }

  // A file entry takes the number of its first definition as module_no and that of its last as
  // depth_kind; both stay 0 in a file without definitions.
  int file = -1;
  for (int e = head; e >= 0; e = entries[e].list_next) {
    ModuleEntry& x = entries[e];
    if (x.level == kLevelFile) {
      file = e;
    } else if (x.level == kLevelDefinition && file >= 0) {
      if (entries[file].module_no == 0) entries[file].module_no = x.module_no;
      entries[file].depth_kind = x.module_no;
    }
  }
  return head;
}

// Goes through the table itself, as mode 'M' links no list. A called name with a definition is
// followed by the defining file and number; other called names stand alone.
int PrintModuleList(ModuleTable* table, const Settings& settings) {
  if (table->entries.empty()) return -1;
  PrepareModules(table, 'M');
  const bool j = settings.Japanese();
  // " *** モジュール名一覧  ---" / " ソース ファイル名："
  const char* title =
      j ? " *** \x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x96\xBC\x88\xEA\x97\x97  ---"
        : " *** MODULE NAME LIST  ---";
  const char* label =
      j ? " \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46"
        : " SOURCE FILE NAME : ";
  const TableIndex index = BuildIndex(*table, CountDefinitions(*table));
  for (const ModuleEntry& e : table->entries) {
    if (e.level == kLevelFile) {
      std::printf("\n%s%s%.32s\n", title, label, e.name.c_str());
    } else if (e.state != 0xFF) {
      continue;
    } else if (e.level == kLevelDefinition) {
      std::printf("  %04d  %s\n", static_cast<int>(e.module_no), e.name.c_str());
    } else {
      const int d = FindDefinition(index, e.name);
      if (d >= 0) {
        const int file = index.file_before[d];
        std::printf("                %-16.16s", e.name.c_str());
        std::printf("(%s - %03d)\n", file >= 0 ? table->entries[file].name.c_str() : "",
                    static_cast<int>(table->entries[d].module_no));
      } else {
        std::printf("                %s\n", e.name.c_str());
      }
    }
  }
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

namespace {

// What a column shows in the next band: just its connecting line, a full box, or a bracketed
// reference to a box drawn elsewhere.
constexpr uint8_t kBoxNone = 0;
constexpr uint8_t kBoxFull = 0xFF;
constexpr uint8_t kBoxRef = 0x7F;
constexpr int kColumnBytes = 32;
// Five columns of 32 bytes, the terminating zero and three bytes to spare.
constexpr int kRowBytes = 164;
// Three lead rows, three of name, a divider, four of comment, the bottom edge and a spacer make
// 13.
constexpr int kRowSets = 13;  // rows a full box may need
constexpr int kLastRow = 13;  // copy of the last printed row

// The pieces of one character set. Byte widths must agree between the sets, 18 for a box row, 2
// for a connector and 6 for line6, because DrawBox places them at fixed byte offsets. The
// connectors are, from 0: blank, straight, first of several, middle, last, passing line, entry
// into a box and exit from it.
struct MapPieces {
  std::string_view row0, top, side, middle, bottom;
  std::string_view connector[8];
  std::string_view line6, entry_mark, entry_arrow;
  const char *title, *label, *number_label;
};

const MapPieces kSinglePieces = {
    "                  ",
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "\xB3                \xB3",
    "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4",
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    {"  ", "\xC4\xC4", "\xC2\xC4", "\xC3\xC4", "\xC0\xC4", "\xB3 ", "\xB4 ", " \xC3"},
    "\xC4\xC4\xC4\xC4\xC4\xC4",
    " |",
    " V",
    "  *** MODULE RELATIONAL MAP ---",
    " SOURCE FILE NAME : ",
    " MODULE NO        : ",
};

const MapPieces kDoublePieces = {
    "                  ",
    // ┌───────┐
    "\x84\xA1\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\xA2",
    // │              │
    "\x84\xA0              \x84\xA0",
    // ├───────┤
    "\x84\xA5\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\xA7",
    // └───────┘
    "\x84\xA4\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\x9F\x84\xA3",
    // blank ─ ┬ ├ └ │ ┤ ├
    {"  ", "\x84\x9F", "\x84\xA6", "\x84\xA5", "\x84\xA4", "\x84\xA0", "\x84\xA7", "\x84\xA5"},
    "\x84\x9F\x84\x9F\x84\x9F",  // ───
    "\x81\x61",                  // ∥
    "\x81\xC9",                  // ∨
    // "  ***   モジュール関連図    ---"
    "  ***   \x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x8A\xD6\x98\x41\x90\x7D    ---",
    // " ソース ファイル名："
    " \x83\x5C\x81\x5B\x83\x58 \x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x81\x46",
    // " モジュール番号   ："
    " \x83\x82\x83\x57\x83\x85\x81\x5B\x83\x8B\x94\xD4\x8D\x86   \x81\x46",
};

constexpr std::string_view kSixBlanks = "      ";
// As many bytes as the title has in either set, so the labels printed after it line up with the
// one behind the title.
const char kIndent[] = "                               ";  // 31 blanks

// Printer set-up: FS "S" 0 0, FS "T" 0 1, ESC "3" 24.
constexpr char kPrinterSetup[] = "\x1C\x53\x00\x00\x1C\x54\x00\x01\x1B\x33\x18";

// One level of the chain being drawn. `kind` is the call's place among its siblings: 1 sole, 2
// first, 3 last, 4 in between, and 0 for a root of depth 0. An `entry` of -1 means unused, and
// FlushRow stops there.
struct Column {
  uint8_t mark = kBoxNone;
  uint16_t kind = 0;
  int entry = -1;
};

// Draws call trees from left to right, a column per call level. DrawTree fills columns_table_
// along the current chain, and FlushRow prints it as a band of rows once the chain can go no
// further. The table and the settings are not copied and must outlive the drawer.
class MapDrawer {
 public:
  MapDrawer(ModuleTable* table, const Settings& settings)
      : table_(table),
        settings_(settings),
        p_(settings.Japanese() ? kDoublePieces : kSinglePieces) {
    const PageGeometry page = ChoosePageGeometry(settings.Japanese(), settings.high_density);
    columns_ = page.columns;
    page_length_ = page.page_length;
    std::memset(rows_, 0, sizeof rows_);
  }

  void Run(int head);

 private:
  std::vector<ModuleEntry>& entries() { return table_->entries; }
  char* Cell(int row, int column) { return rows_[row] + kColumnBytes * column; }
  // A cell is 2 bytes of connector, 6 blanks, 18 of box and 6 blanks, 32 in total. The box
  // therefore begins at byte 8 and the text of a full box at byte 10.
  void Line(int row, int column, std::string_view lead, std::string_view box) {
    CopyPieces(Cell(row, column), kColumnBytes, {lead, kSixBlanks, box, kSixBlanks});
  }
  int DrawBox(int column);
  void FlushRow();
  void EndSheet(bool fill);
  void DrawTree(int entry, int depth);
  void ClearColumns(int from) {
    for (int c = from; c < columns_; ++c) columns_table_[c] = Column();
  }

  ModuleTable* table_;
  const Settings& settings_;
  const MapPieces& p_;
  std::vector<int> by_number_;
  int columns_ = 4;
  int page_length_ = 50;
  int lines_ = 0;
  int sheet_ = 1;
  Column columns_table_[5];
  char rows_[kRowSets + 1][kRowBytes];
};

// Draws one column into rows_ from row 0 and returns the rows filled: 1 for a bare connecting
// line, 5 to 7 for a reference, 9 to 13 for a full box.
int MapDrawer::DrawBox(int column) {
  Column& col = columns_table_[column];
  const ModuleEntry& e = entries()[col.entry];
  const uint16_t k = col.kind;
  // The line goes on beneath a first or middle call, since siblings follow; likewise, a middle or
  // last call has it coming from above.
  const std::string_view below = (k == 2 || k == 4) ? p_.connector[5] : p_.connector[0];
  if (col.mark == kBoxNone) {
    Line(0, column, below, p_.row0);
    return 1;
  }
  const std::string_view above = (k == 3 || k == 4) ? p_.connector[5] : p_.connector[0];
  char number[16];
  std::snprintf(number, sizeof number, "%04d", static_cast<int>(e.module_no));
  Line(0, column, above, p_.row0);
  if (k == 0) std::memcpy(Cell(0, column) + 7, p_.entry_mark.data(), 2);
  Line(1, column, above, p_.row0);
  if (col.mark == kBoxFull) {
    std::memcpy(Cell(1, column) + 9, number, 4);
    if (k == 0) std::memcpy(Cell(1, column) + 7, p_.entry_arrow.data(), 2);
    Line(2, column, above, p_.top);
  } else {
    if (k == 0) std::memcpy(Cell(1, column) + 7, p_.entry_mark.data(), 2);
    Line(2, column, above, p_.row0);
    if (k == 0) std::memcpy(Cell(2, column) + 7, p_.entry_mark.data(), 2);
    char ref[16];
    std::snprintf(ref, sizeof ref, "[%.4s]", number);
    std::memcpy(Cell(2, column) + 9, ref, 6);
  }

  // The connector row: the incoming line, the box side and the name.
  std::string_view in = p_.connector[0];
  std::string_view run = kSixBlanks;
  switch (k) {
    case 1:
      in = p_.connector[1];
      run = p_.line6;
      break;
    case 2:
      in = p_.connector[2];
      run = p_.line6;
      break;
    case 3:
      in = p_.connector[4];
      run = p_.line6;
      break;
    case 4:
      in = p_.connector[3];
      run = p_.line6;
      break;
    default:
      break;
  }
  int row = 3;
  std::string_view name = e.name;
  if (col.mark == kBoxFull) {
    CopyPieces(Cell(row, column), kColumnBytes, {in, run, p_.side, kSixBlanks});
    if (k != 0) std::memcpy(Cell(row, column) + 8, p_.connector[6].data(), 2);
    if (column < columns_ - 1 && columns_table_[column + 1].entry >= 0) {
      // Overwrites the right side at byte 24 with an exit and runs it to the end of the cell,
      // where the next column's incoming line begins.
      CopyPieces(Cell(row, column) + 24, 8, {p_.connector[7], p_.line6});
    }
    // A row has 14 bytes between the sides. What WrapCopy took is removed, and the remainder goes
    // on in up to two more rows; anything longer is not shown.
    name.remove_prefix(WrapCopy(Cell(row, column) + 10, 14, name));
    ++row;
    for (int extra = 0; extra < 2 && !name.empty(); ++extra, ++row) {
      Line(row, column, below, p_.side);
      name.remove_prefix(WrapCopy(Cell(row, column) + 10, 14, name));
    }
    Line(row++, column, below, p_.middle);
    // The comment rows: as many as the comment needs, 2 to 4; the text is
    // shown only with the digit bit 0x02.
    std::string_view comment = e.comment;
    const bool show = (settings_.option_flags & kDigitDetail) != 0;
    for (int n = 0; n < 4 && (n < 2 || !comment.empty()); ++n, ++row) {
      Line(row, column, below, p_.side);
      char scratch[16];
      // A hidden comment is still consumed, through `scratch`, so the box is as tall as it would
      // be with the text shown.
      comment.remove_prefix(WrapCopy(show ? Cell(row, column) + 10 : scratch, 14, comment));
    }
    Line(row++, column, below, p_.bottom);
  } else {
    CopyPieces(Cell(row, column), kColumnBytes, {in, run, p_.row0, kSixBlanks});
    Cell(row, column)[8] = '(';
    size_t taken = WrapCopy(Cell(row, column) + 9, 16, name);
    name.remove_prefix(taken);
    for (int extra = 0; extra < 2 && !name.empty(); ++extra) {
      ++row;
      Line(row, column, below, p_.row0);
      taken = WrapCopy(Cell(row, column) + 9, 16, name);
      name.remove_prefix(taken);
    }
    // `taken` belongs to the last name row, so the bracket closes right behind the name: 5 bytes
    // from byte 9 put it at byte 14.
    Cell(row, column)[9 + taken] = ')';
    ++row;
  }
  Line(row++, column, below, p_.row0);
  // A box is printed once; in later bands of the same chain this column is just a line.
  col.mark = kBoxNone;
  return row;
}

void MapDrawer::FlushRow() {
  int counts[5] = {};
  int used = 0;
  int h = 0;
  for (int c = 0; c < columns_ && columns_table_[c].entry >= 0; ++c) {
    counts[c] = DrawBox(c);
    h = std::max(h, counts[c]);
    used = c + 1;
  }
  if (h == 0) return;
  h = std::min(h, kRowSets);  // a full box needs at most 13 rows
  for (int c = 0; c < used; ++c) {
    // Shorter columns repeat their last row, which holds just the connecting line, so lines to
    // later siblings have no gaps.
    for (int r = counts[c]; r < h; ++r)
      std::memcpy(Cell(r, c), Cell(counts[c] - 1, c), kColumnBytes);
  }
  for (int r = 0; r < h; ++r) rows_[r][kColumnBytes * used] = '\0';
  // Must come before the copy below: the old sheet is filled up with the last row of the previous
  // band, which carries open lines down to its foot.
  if (page_length_ - lines_ < h) EndSheet(true);
  std::memcpy(rows_[kLastRow], rows_[h - 1], kRowBytes);
  for (int r = 0; r < h; ++r) std::printf("%s\n", rows_[r]);
  lines_ += h;
}

// Without paging nothing is printed, but the line count and the sheet number still move on. The
// label has 14 characters, so four columns of 32 bytes give 114 blanks ahead of it.
void MapDrawer::EndSheet(bool fill) {
  if (settings_.Paged()) {
    for (int n = page_length_ - lines_; n > 0; --n)
      std::printf("%s\n", fill ? rows_[kLastRow] : "");
    std::printf("%*s[Sheet No. %02d]\n\f", columns_ * kColumnBytes - 14, "", sheet_);
  }
  lines_ = 0;
  ++sheet_;
}

// Draws `entry` in column `depth`, whose entry and kind the caller has set. Printing waits for the
// end of a chain: if A calls B and B calls C and D, the flush at C prints A, B and C side by side,
// and the one at D prints D beside the lines left of A and B.
void MapDrawer::DrawTree(int entry, int depth) {
  if (entry < 0 || entries()[entry].level == kLevelFile) {
    FlushRow();
    return;
  }
  ModuleEntry& d = entries()[entry];
  Column& col = columns_table_[depth];
  if (d.state == 0) {
    col.mark = kBoxRef;
    FlushRow();
    return;
  }
  if (d.call_info == 0) {
    d.state = 0;
    col.mark = kBoxFull;
    FlushRow();
    return;
  }
  // The state is left alone here, so the queue in Run still finds this definition undrawn.
  if (depth >= columns_ - 1) {
    col.mark = kBoxRef;  // drawn later as a tree of its own
    FlushRow();
    return;
  }
  // Cleared before the calls are followed, so a call back to this definition further down becomes
  // a reference and ends there.
  d.state = 0;
  col.mark = kBoxFull;
  for (int c = d.list_next; c >= 0 && !EndsCallRun(entries()[c]); c = entries()[c].list_next) {
    const ModuleEntry& call = entries()[c];
    Column& next = columns_table_[depth + 1];
    if (call.level == kLevelCall) {
      next.entry = by_number_[call.module_no];
      next.kind = call.depth_kind;
      DrawTree(next.entry, depth + 1);
      // Otherwise the columns of the finished subtree would appear again in the band of the next
      // call.
      ClearColumns(depth + 1);
    } else if (call.level == kLevelOtherFile || call.level == kLevelCut) {
      // The column points at the call entry itself, whose name and module_no fill the reference.
      next.entry = c;
      next.kind = call.depth_kind;
      next.mark = kBoxRef;
      FlushRow();
      columns_table_[depth + 1] = Column();
    }
  }
}

void MapDrawer::Run(int head) {
  auto& all = entries();
  by_number_.assign(all.size() + 1, -1);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].level == kLevelDefinition && all[i].module_no > 0) {
      by_number_[all[i].module_no] = static_cast<int>(i);
    }
  }

  // Position kinds of the calls under each definition.
  uint32_t count = 0;
  uint32_t seen = 0;
  for (int e = head; e >= 0; e = all[e].list_next) {
    ModuleEntry& x = all[e];
    if (x.level == kLevelDefinition) {
      count = x.call_info;
      seen = 0;
    } else if (x.level == kLevelCall || x.level == kLevelCut) {
      ++seen;
      // Three calls get the kinds 2, 4 and 3, a sole call gets 1. This has to precede the per-file
      // step below, which gives some calls a level that is not counted here.
      x.depth_kind = count == 1 ? 1 : seen == 1 ? 2 : seen == count ? 3 : 4;
    }
  }

  if (settings_.option_flags & kDigitPerFile) {
    // One map per file: calls into other files become reference boxes.
    int file = -1;
    for (int e = head; e >= 0; e = all[e].list_next) {
      ModuleEntry& x = all[e];
      if (x.level == kLevelFile) {
        file = e;
      } else if (x.level == kLevelCall && file >= 0 &&
                 (x.module_no < all[file].module_no || x.module_no > all[file].depth_kind)) {
        // In a file holding modules 3 to 5, calls of 2 or 6 end up here while a call of 4 is left
        // as it is.
        x.level = kLevelOtherFile;
      }
    }
  } else {
    // One map for all files: the files are listed first.
    std::vector<int> files;
    std::vector<int> rest;
    for (int e = head; e >= 0; e = all[e].list_next) {
      (all[e].level == kLevelFile ? files : rest).push_back(e);
    }
    // Calls stay behind their definitions in `rest`, and with no file entry in between the drawing
    // loop below takes the definitions as a single part.
    files.insert(files.end(), rest.begin(), rest.end());
    head = files.empty() ? -1 : files[0];
    for (size_t i = 0; i < files.size(); ++i) {
      all[files[i]].list_next = i + 1 < files.size() ? files[i + 1] : -1;
    }
  }

  if (settings_.Printer() && settings_.Japanese()) {
    // Written by length, because the sequence contains zero bytes that would end a string early.
    std::fwrite(kPrinterSetup, 1, sizeof kPrinterSetup - 1, stdout);
  }

  int e = head;
  while (e >= 0) {
    ModuleEntry& x = all[e];
    if (x.level == kLevelFile) {
      if ((settings_.option_flags & kDigitPerFile) || x.module_no == 1) {
        std::printf("\n");
        std::printf("%s%s%s\n", p_.title, p_.label, x.name.c_str());
        std::printf("%s%s(%04d - %04d)\n", kIndent, p_.number_label,
                    static_cast<int>(x.module_no), static_cast<int>(x.depth_kind));
        // Heading lines count towards the sheet, or FlushRow would overrate the room left.
        lines_ += 3;
      } else {
        std::printf("%s%s%s\n", kIndent, p_.label, x.name.c_str());
        std::printf("%s%s(%04d - %04d)\n", kIndent, p_.number_label,
                    static_cast<int>(x.module_no), static_cast<int>(x.depth_kind));
        lines_ += 2;
      }
      e = x.list_next;
      continue;
    }
    // Trees are drawn from the shallowest undrawn definition (the first in
    // list order of equals) until every definition of this part of the list
    // has been drawn. Depths stay as they are while trees are drawn, and a
    // definition once drawn stays drawn, so the definitions are queued once
    // by depth and order and those drawn meanwhile are passed over.
    using Queued = std::tuple<uint32_t, int, int>;  // depth, list order, entry
    std::vector<Queued> queued;
    for (int d = e; d >= 0 && all[d].level != kLevelFile; d = all[d].list_next) {
      if (all[d].level == kLevelDefinition && all[d].state == 0xFF) {
        queued.emplace_back(all[d].depth_kind, static_cast<int>(queued.size()), d);
      }
    }
    std::priority_queue<Queued, std::vector<Queued>, std::greater<Queued>> undrawn(
        std::greater<Queued>(), std::move(queued));
    while (!undrawn.empty()) {
      const int best = std::get<2>(undrawn.top());
      undrawn.pop();
      if (all[best].state != 0xFF) continue;
      ClearColumns(0);
      columns_table_[0].entry = best;
      // A root with callers gets a plain lead-in line; the arrow from above goes to roots of depth
      // 0.
      columns_table_[0].kind = all[best].depth_kind != 0 ? 1 : 0;
      DrawTree(best, 0);
    }
    while (e >= 0 && all[e].level != kLevelFile) e = all[e].list_next;
    // Ends the sheet with blank lines, as no connecting line is open, so a file that follows
    // begins on a new one.
    if (lines_ > 0) EndSheet(false);
  }
}

}  // namespace

// The drawer relies on the links, counts and depths set by PrepareModules. Both change the table,
// and drawn definitions are left with state 0, so a table serves for one map.
int PrintModuleMap(ModuleTable* table, const Settings& settings) {
  if (table->entries.empty()) return -1;
  const int head = PrepareModules(table, 'S');
  std::fprintf(stderr, "COMPLATED THE MODULES CHECK\n");
  MapDrawer drawer(table, settings);
  drawer.Run(head);
  std::fprintf(stderr, "COMPLETED THE LISTING\n");
  return 0;
}

}  // namespace cvw
