#include "cvw/scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "cvw/byte_masks.h"
#include "cvw/modules.h"

namespace cvw {

constexpr KeywordEntry kKeywordTable[kKeywordCount] = {
    {"if", 0x8000, 1},     {"else", 0x4000, 1},     {"while", 0x2000, 1},   {"do", 0x2000, 1},
    {"for", 0x2000, 1},    {"switch", 0x1000, 1},   {"case", 0x0800, 0},    {"default", 0x0800, 0},
    {"break", 0x0400, 0},  {"continue", 0x0400, 0}, {"return", 0x0200, 0},  {"goto", 0x0100, 0},
    {"sizeof", 0x0040, 0}, {"void", 0x0040, 0},     {"auto", 0x0040, 0},    {"static", 0x0040, 0},
    {"extern", 0x0040, 0}, {"const", 0x0040, 0},    {"enum", 0x0040, 0},    {"register", 0x0040, 0},
    {"struct", 0x0040, 0}, {"union", 0x0040, 0},    {"typedef", 0x0040, 0}, {"char", 0x0011, 0},
    {"int", 0x0012, 0},    {"short", 0x0012, 0},    {"signed", 0x0012, 0},  {"unsigned", 0x0012, 0},
    {"long", 0x0014, 0},   {"float", 0x0014, 0},    {"double", 0x0014, 0},
};

namespace {

// Keywords by first letter, in table order, with their lengths: most words
// are told apart by first letter and length alone.
struct KeywordCandidates {
  int8_t index[26][6];
  uint8_t length[26][6];
};

constexpr KeywordCandidates MakeCandidates() {
  KeywordCandidates c{};
  for (auto& row : c.index) {
    for (auto& k : row) k = -1;
  }
  for (int k = 0; k < kKeywordCount; ++k) {
    const char* name = kKeywordTable[k].name;
    const int letter = name[0] - 'a';
    int slot = 0;
    while (c.index[letter][slot] >= 0) ++slot;
    uint8_t length = 0;
    while (name[length] != '\0') ++length;
    c.index[letter][slot] = static_cast<int8_t>(k);
    c.length[letter][slot] = length;
  }
  return c;
}

constexpr KeywordCandidates kCandidates = MakeCandidates();

// Bit n of the entry for a byte: some keyword of n letters begins with it.
constexpr std::array<uint32_t, 256> kKeywordLengths = [] {
  std::array<uint32_t, 256> table{};
  for (const KeywordEntry& k : kKeywordTable) {
    uint32_t length = 0;
    while (k.name[length] != '\0') ++length;
    table[static_cast<unsigned char>(k.name[0])] |= uint32_t{1} << length;
  }
  return table;
}();

inline int MatchKeyword(std::string_view word, int limit) {
  // Every keyword is 2 to 8 lower-case letters long; most words are told
  // apart by their first letter and length alone.
  if (word.size() - 2 > 6 ||
      ((kKeywordLengths[static_cast<unsigned char>(word[0])] >> word.size()) & 1) == 0) {
    return -1;
  }
  const unsigned letter = static_cast<unsigned char>(word[0]) - 'a';
  for (int slot = 0; slot < 6; ++slot) {
    const int k = kCandidates.index[letter][slot];
    if (k < 0 || k >= limit) break;
    if (kCandidates.length[letter][slot] != word.size()) continue;
    const char* name = kKeywordTable[k].name;
    size_t i = 1;
    while (i < word.size() && name[i] == word[i]) ++i;
    if (i == word.size()) return k;
  }
  return -1;
}

}  // namespace

int FindKeyword(std::string_view word, int limit) { return MatchKeyword(word, limit); }

namespace {

// What a byte does in the word loop, outside comments and constants. The
// blank is "any other byte" there: it ends a word like a control character
// and does not clear the last keyword, which keeps "else if" on one level.
enum Action : uint8_t {
  kOtherByte,  // blanks, control characters, bytes that lead no pair
  kWordChar,
  kLeadByte,  // first byte of a double-byte character (J only)
  kPunct,     // punctuation that only clears the last keyword
  kSlash,
  kStar,
  kOpenParen,
  kCloseParen,
  kSemicolon,
  kOpenBrace,
  kCloseBrace,
  kDoubleQuote,
  kApostrophe,
};

constexpr std::array<Action, 256> MakeActions(bool japanese) {
  std::array<Action, 256> table{};
  for (int c = 0x21; c <= 0x7E; ++c) table[c] = kWordChar;
  for (const char* p = "!\"%&'()*+,-/:;<=>?[]^~{|}"; *p != '\0'; ++p)
    table[static_cast<unsigned char>(*p)] = kPunct;
  table['/'] = kSlash;
  table['*'] = kStar;
  table['('] = kOpenParen;
  table[')'] = kCloseParen;
  table[';'] = kSemicolon;
  table['{'] = kOpenBrace;
  table['}'] = kCloseBrace;
  table['"'] = kDoubleQuote;
  table['\''] = kApostrophe;
  if (japanese) {
    for (int c = 0x81; c <= 0x9F; ++c) table[c] = kLeadByte;
    for (int c = 0xE0; c <= 0xFF; ++c) table[c] = kLeadByte;
  }
  return table;
}
constexpr std::array<Action, 256> kActionsSingle = MakeActions(false);
constexpr std::array<Action, 256> kActionsDouble = MakeActions(true);

constexpr uint64_t kEveryByte = 0x0101010101010101;
static_assert(std::endian::native == std::endian::little,
              "the byte searches below take the first byte as the lowest");

// The high bit of each byte of `v` that is zero.
constexpr uint64_t ZeroBytes(uint64_t v) {
  constexpr uint64_t kLow7 = kEveryByte * 0x7F;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The first byte from `p` on that is neither a blank nor a tab, eight bytes
// at a time (the line's end is neither), or `end`.
const unsigned char* SkipBlanksAndTabs(const unsigned char* p, const unsigned char* end) {
  for (;;) {
    uint64_t chunk;
    std::memcpy(&chunk, p, 8);
    const uint64_t other =
        ~(ZeroBytes(chunk ^ (kEveryByte * ' ')) | ZeroBytes(chunk ^ (kEveryByte * '\t'))) &
        (kEveryByte * 0x80);
    if (other != 0) {
      p += std::countr_zero(other) / 8;
      return p < end ? p : end;
    }
    p += 8;
  }
}

// The end of the run of word characters (single-byte) that starts at `p`:
// the line's end is no word character, so the run stops by itself.
const unsigned char* EndOfWord(const unsigned char* p) {
  for (;;) {
    const uint32_t other = ~WordByteMask16(p) & 0xFFFF;
    if (other != 0) return p + std::countr_zero(other);
    p += 16;
  }
}

bool IsDoubleByteLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

void RaiseLevel(ScanState* st) {
  // Nesting deeper than the level table is folded onto its last entry.
  if (st->block_level < kMaxBlockLevel) ++st->block_level;
}

uint8_t HighestIf(const ScanState& st, int at_most) {
  for (int lv = at_most; lv > 0; --lv) {
    if (st.level_table[lv].flag == kLfIf) return static_cast<uint8_t>(lv);
  }
  return 0;
}

void CloseStatements(ScanState* st) {
  while (st->block_level > 0 && st->level_table[st->block_level].state == kStatement) {
    --st->block_level;
  }
}

void CloseBrace(ScanState* st) {
  CloseStatements(st);
  if (st->block_level > 0) {
    st->level_table[st->block_level].state = kStatement;
    --st->block_level;
    CloseStatements(st);
  }
  int limit = st->block_level + 1;
  if (limit > kMaxBlockLevel) limit = kMaxBlockLevel;
  st->if_level = HighestIf(*st, limit);
}

// The else belongs to the if at IfLevel: the lines between the if's statement
// and the else (the closing brace of its branch, say) take the if's level, so
// the whole if-else draws as one bracket.
void WalkBackElse(LineStore* store, size_t index, uint16_t line_flags, ScanState* st) {
  // An if on the else's own line leaves no earlier line between them.
  if (line_flags & kLfIf) return;
  for (size_t r = index; r-- > 0;) {
    LineRecord& rec = store->records[r];
    if (rec.block_level != st->block_level) break;
    rec.block_level = st->if_level;
    if (rec.flags & kLfIf) break;
  }
}

// Reads on inside a string or character constant closed by `quote`; returns
// the position after the closing quote, or `end` (and *closed false) when
// the line ends first. A backslash escapes the next byte unless it is itself
// escaped; the second byte of a double-byte character is passed over and
// leaves no backslash before the next one.
const unsigned char* SkipConstant(const unsigned char* p, const unsigned char* end,
                                  unsigned char quote, bool japanese, bool* closed) {
  if (!japanese) {
    // Only quotes and backslashes matter, and a backslash takes the byte
    // after it along, whatever it is.
    while (const unsigned char* at = FindEitherByte(p, end, quote, '\\')) {
      if (*at == quote) {
        *closed = true;
        return at + 1;
      }
      p = at + 2;
    }
    *closed = false;
    return end;
  }
  bool escaped = false;
  while (p < end) {
    const unsigned char c = *p++;
    if (c == quote) {
      if (!escaped) {
        *closed = true;
        return p;
      }
      escaped = false;
    } else if (c == '\\') {
      escaped = !escaped;
    } else {
      escaped = false;
      if (IsDoubleByteLead(c) && p < end) ++p;
    }
  }
  *closed = false;
  return end;
}

// Reads on inside a comment from `p`; returns the position after its "*/",
// or nullptr when the line ends first. Only a star at or after `floor`
// counts.
const unsigned char* SkipComment(const unsigned char* p, const unsigned char* end,
                                 const unsigned char* floor) {
  for (;;) {
    p = FindEitherByte(p, end, '/', '/');
    if (p == nullptr) return nullptr;
    if (p > floor && p[-1] == '*') return p + 1;
    ++p;
  }
}

// What one line's scan works on.
struct LineScan {
  LineStore* store;
  size_t index;
  LineRecord* rec;
  ScanState* st;
  ModuleTable* modules;
  const std::array<Action, 256>* actions;
  int keyword_limit;
  bool mark_calls;
  const unsigned char* begin;
  const unsigned char* end;
};

// What keyword `k` does to the flags of line `index` and to the statement
// levels.
void KeywordEffects(LineStore* store, size_t index, uint16_t* flags, ScanState* st, int k) {
  const KeywordEntry& kw = kKeywordTable[k];
  *flags |= kw.flag;
  if (k == kKwIf) {
    // An else if keeps the else's level.
    if (st->last_keyword != kLfElse) RaiseLevel(st);
    st->level_table[st->block_level] = {kLfIf, kStatement};
    st->if_level = st->block_level;
  } else if (k == kKwElse) {
    WalkBackElse(store, index, *flags, st);
    st->block_level = st->if_level;
    st->level_table[st->block_level] = {kLfElse, kStatement};
    st->if_level = HighestIf(*st, st->block_level - 1);
  } else if (kw.klass == 1) {
    RaiseLevel(st);
    st->level_table[st->block_level] = {kw.flag, kStatement};
  }
  st->last_keyword = kw.flag;
  if (st->stmt_bits == 0) st->stmt_bits = kw.klass;
}

// After a word that is no keyword: past the byte that completed it (unless
// it is punctuation, which acts next) and the blanks and tabs that follow.
// A "(" there makes the word a call.
const unsigned char* AfterPlainWord(const LineScan& ls, const unsigned char* p) {
  const unsigned char* q = p;
  if (q < ls.end && (*ls.actions)[*q] == kOtherByte) ++q;
  while (q < ls.end && (*q == ' ' || *q == '\t')) ++q;
  return q;
}

void EnterCall(const LineScan& ls, std::string_view word, const unsigned char* paren) {
  if (ls.rec->flags & kLfPreproc) return;
  if (ls.mark_calls) ls.rec->flags |= kLfCall;
  if (ls.modules != nullptr) {
    ls.modules->AddModuleRef(word, *ls.store, ls.index, static_cast<size_t>(paren - ls.begin),
                             ls.st->block_level);
  }
}

// Classifies the word of `len` bytes at `word`, completed by the byte at
// `p`. Returns where the scan goes on: after a word that is no keyword, past
// what AfterPlainWord passes over, so that a call's "(" is read next.
const unsigned char* ClassifyWord(const LineScan& ls, const unsigned char* word, size_t len,
                                  const unsigned char* p) {
  const std::string_view w(reinterpret_cast<const char*>(word), len);
  const int k = MatchKeyword(w, ls.keyword_limit);
  if (k >= 0) {
    KeywordEffects(ls.store, ls.index, &ls.rec->flags, ls.st, k);
    return p;
  }
  ls.st->last_keyword = 0;
  const unsigned char* q = AfterPlainWord(ls, p);
  if (q < ls.end && *q == '(') EnterCall(ls, w, q);
  return q;
}

// The keywords in a table that their first and last letters and length
// pick the slot of (each keyword has a slot of its own), with their
// letters as the eight bytes a load from the text gives.
struct KeywordSlot {
  uint64_t letters = 0;
  uint64_t mask = 0;  // the bytes of the keyword's length
  uint8_t length = 0xFF;
  int8_t index = -1;
};

constexpr unsigned KeywordSlotOf(unsigned char first, unsigned char last, size_t length) {
  return (first * 14u + (last + static_cast<unsigned>(length)) * 5u) & 63u;
}

constexpr std::array<KeywordSlot, 64> kKeywordSlots = [] {
  std::array<KeywordSlot, 64> slots{};
  for (int k = 0; k < kKeywordCount; ++k) {
    const char* name = kKeywordTable[k].name;
    size_t length = 0;
    uint64_t letters = 0;
    for (; name[length] != '\0'; ++length) {
      letters |= uint64_t{static_cast<unsigned char>(name[length])} << (8 * length);
    }
    KeywordSlot& slot = slots[KeywordSlotOf(static_cast<unsigned char>(name[0]),
                                            static_cast<unsigned char>(name[length - 1]), length)];
    if (slot.index >= 0) throw "two keywords in one slot";
    slot = {letters, length == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * length)) - 1,
            static_cast<uint8_t>(length), static_cast<int8_t>(k)};
  }
  return slots;
}();

// MatchKeyword for a word in the text (eight bytes from `word` may be
// read) of 1 to 31 bytes, without a branch per letter.
inline int KeywordAt(const unsigned char* word, size_t len, int limit) {
  const KeywordSlot& slot = kKeywordSlots[KeywordSlotOf(word[0], word[len - 1], len)];
  uint64_t letters;
  std::memcpy(&letters, word, 8);
  if (slot.length != len || (letters & slot.mask) != slot.letters || slot.index >= limit) {
    return -1;
  }
  return slot.index;
}

// The bracket bytes outside comments and constants, in both loops.
inline void OpenParen(ScanState* st, uint8_t* paren) {
  ++*paren;
  st->stmt_bits = static_cast<uint16_t>(st->stmt_bits << 1);
}

inline void CloseParen(ScanState* st, uint8_t* paren) {
  --*paren;
  st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
}

inline void Semicolon(ScanState* st) {
  if (st->stmt_bits == 1) {
    st->stmt_bits = 0;
    CloseStatements(st);
  }
}

inline void OpenBrace(ScanState* st) {
  if (st->stmt_bits == 0) {
    RaiseLevel(st);
    st->level_table[st->block_level].flag = 0;
  }
  st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
  st->level_table[st->block_level].state = kBraced;
}

// A constant opened by `quote` just before `p`: returns where the scan goes
// on, or nullptr when the constant stays open at the end of the line.
inline const unsigned char* Constant(const LineScan& ls, const unsigned char* p,
                                     unsigned char quote, bool japanese) {
  bool closed = false;
  p = SkipConstant(p, ls.end, quote, japanese, &closed);
  if (closed) return p;
  if (quote == '"') {
    ls.st->in_string = true;
  } else {
    ls.st->in_char = true;
  }
  return nullptr;
}

// The scan of a line from `p`, one byte class at a time (ScanWholeText
// does the same from the byte masks): after_slash when the byte before is
// the "/" of a comment's end.
void ScanBytes(const LineScan& ls, const unsigned char* p, bool after_slash, uint8_t* paren,
               bool japanese) {
  ScanState* const st = ls.st;
  const unsigned char* const end = ls.end;
  const std::array<Action, 256>& actions = *ls.actions;
  while (p < end) {
    const Action action = actions[*p];
    if (action == kWordChar || action == kLeadByte) {
      // A run of word characters and double-byte characters (the second
      // byte of a pair, whatever it is, belongs to the word). A word that
      // reaches 32 bytes is dropped whole and collecting starts again, so
      // what is left is the run's last bytes.
      // A line ends with a line feed or Ctrl-Z, and the store's text with
      // a line feed after it, so a run of word characters stops by itself.
      const unsigned char* start = p;
      for (;;) {
        while (actions[*p] == kWordChar) ++p;
        if (p >= end) {
          p = end;
          break;
        }
        if (actions[*p] != kLeadByte) break;
        p += 2;
        if (p >= end) {
          p = end;
          break;
        }
      }
      after_slash = false;
      const size_t len = static_cast<size_t>(p - start) % kWordMax;
      if (len != 0) p = ClassifyWord(ls, p - len, len, p);
      continue;
    }
    ++p;
    if (action == kOtherByte) {
      while (p < end && actions[*p] == kOtherByte) ++p;
      after_slash = false;
      continue;
    }
    if (action == kSlash) {
      if (after_slash) return;  // "//": the rest of the line is ignored
      st->last_keyword = 0;
      after_slash = true;
      continue;
    }
    if (action == kStar && after_slash) {
      // The star that opened the comment does not also close it ("/*/").
      p = SkipComment(p, end, p);
      if (p == nullptr) {
        st->in_comment = true;
        return;
      }
      continue;  // after_slash stays set: the comment's "/" is the byte before
    }
    after_slash = false;
    st->last_keyword = 0;
    switch (action) {
      case kOpenParen:
        OpenParen(st, paren);
        break;
      case kCloseParen:
        CloseParen(st, paren);
        break;
      case kSemicolon:
        Semicolon(st);
        break;
      case kOpenBrace:
        OpenBrace(st);
        break;
      case kCloseBrace:
        CloseBrace(st);
        break;
      case kDoubleQuote:
      case kApostrophe:
        p = Constant(ls, p, action == kDoubleQuote ? '"' : '\'', japanese);
        if (p == nullptr) return;
        break;
      default:
        break;
    }
  }
}

// Whether the bytes from `from` to `to` clear the last keyword: punctuation,
// or a word that is not dropped whole (see ScanBytes).
bool ClearsLastKeyword(const unsigned char* from, const unsigned char* to) {
  while (from < to) {
    if (IsWordByte(*from)) {
      const unsigned char* start = from;
      while (from < to && IsWordByte(*from)) ++from;
      if ((from - start) % kWordMax != 0) return true;
    } else if (*from >= 0x21 && *from <= 0x7E) {
      return true;
    } else {
      ++from;
    }
  }
  return false;
}

// The scan of a whole text in the single-byte code page, without defined
// names and module references: what ScanLine does line by line, done from
// the byte masks of the text 64 bytes at a time. Only the bytes that act
// are visited: in code " ' ( ) / ; { }, the line ends and the words that
// can be keywords (or hold one in their last bytes); in a comment its end
// and the line ends; in a constant the quote, backslashes and the line
// ends. What the other words and punctuation do is looked back for where it
// matters: at a "(" (is a plain word before it a call?) and at an if after
// an else (was there something between them?).
class WholeTextScan {
 public:
  WholeTextScan(LineStore* store, const Settings& settings)
      : store_(store),
        data_(reinterpret_cast<const unsigned char*>(store->text.data())),
        size_(store->text.size()),
        keyword_limit_(settings.keyword_limit),
        mark_calls_(settings.mark_calls) {}

  void Run() {
    size_t pos = 0;
    while (pos < size_) {
      switch (mode_) {
        case Mode::kCode:
          pos = Code(pos);
          break;
        case Mode::kComment:
          pos = Comment(pos);
          break;
        case Mode::kString:
          pos = Constant(pos, '"');
          break;
        case Mode::kChar:
          pos = Constant(pos, '\'');
          break;
      }
    }
    // The text ran out: the rest is the last record, empty after a line end
    // at the very end.
    EndLine(size_);
  }

 private:
  enum class Mode { kCode, kComment, kString, kChar };

  // Stores the record of the line up to `end` (its line end included) and
  // starts the next one there.
  [[gnu::always_inline]] void EndLine(size_t end) {
    LineRecord rec;
    rec.offset = static_cast<uint32_t>(line_start_);
    rec.length = static_cast<uint32_t>(end - line_start_);
    rec.block_level = st_.block_level;
    rec.paren_depth = paren_;
    rec.flags = flags_;
    store_->records.push_back(rec);
    line_start_ = end;
    flags_ = 0;
  }

  // From `pos` on, the rest of the line is ignored (a "//").
  size_t SkipToLineEnd(size_t pos) {
    const unsigned char* end = FindAnyOf(data_ + pos, data_ + size_, '\n', 0x1A, '\n', 0x1A);
    if (end == nullptr) return size_;
    const size_t at = static_cast<size_t>(end - data_);
    EndLine(at + 1);
    return at + 1;
  }

  // After a "/" of the code or of a comment's "*/", at `pos`: a second "/"
  // ignores the rest of the line, a "*" opens a comment (the star that
  // opens it does not also close it: "/*/").
  size_t AfterSlash(size_t pos) {
    if (data_[pos] == '/') return SkipToLineEnd(pos + 1);
    if (data_[pos] == '*') {
      mode_ = Mode::kComment;
      comment_floor_ = pos + 1;
      return pos + 1;
    }
    return pos;
  }

  // In a comment: up to the "/" of its "*/", whose star stands at or after
  // the floor, storing the lines that end in it.
  size_t Comment(size_t pos) {
    for (;;) {
      const unsigned char* hit = FindAnyOf(data_ + pos, data_ + size_, '/', '\n', 0x1A, '/');
      if (hit == nullptr) return size_;
      const size_t at = static_cast<size_t>(hit - data_);
      if (*hit != '/') {
        EndLine(at + 1);
      } else if (at > comment_floor_ && data_[at - 1] == '*') {
        mode_ = Mode::kCode;
        return AfterSlash(at + 1);
      }
      pos = at + 1;
    }
  }

  // In a constant closed by `quote`: a backslash takes the byte after it
  // along, unless that ends the line (a constant goes on over line ends,
  // and no backslash does).
  size_t Constant(size_t pos, unsigned char quote) {
    for (;;) {
      const unsigned char* hit = FindAnyOf(data_ + pos, data_ + size_, quote, '\\', '\n', 0x1A);
      if (hit == nullptr) return size_;
      const size_t at = static_cast<size_t>(hit - data_);
      if (*hit == quote) {
        mode_ = Mode::kCode;
        return at + 1;
      }
      if (*hit == '\\') {
        pos = data_[at + 1] == '\n' || data_[at + 1] == 0x1A ? at + 1 : at + 2;
      } else {
        EndLine(at + 1);
        pos = at + 1;
      }
    }
  }

  // In code, from `pos` (the byte before it is no word character): returns
  // where a comment or constant begins, or where the scan goes on after a
  // jump. The masks of the block of 64 bytes being read are kept in locals.
  size_t Code(size_t pos) {
    size_t base = pos & ~size_t{63};
    uint64_t word = 0;
    uint64_t starts = 0;
    uint64_t events = 0;
    // Loads the masks of the block at `base`, cut at the end of the text.
    auto load = [&] {
      const CodeMasks& m = BlockMasks(base);
      uint64_t keep = ~uint64_t{0};
      if (size_ - base < 64) keep = (uint64_t{1} << (size_ - base)) - 1;
      word = m.word & keep;
      // A word starts where the byte before is no word character.
      const uint64_t carry = base > 0 && IsWordByte(data_[base - 1]) ? 1 : 0;
      const uint64_t starts_all = word & ~((word << 1) | carry);
      // The words to visit: those that begin with the first two letters of
      // a keyword or with "#", those of 32 bytes or more (their last bytes
      // may be a keyword), and the one that runs on into the next block.
      uint64_t long_run = word & (word >> 1);
      long_run &= long_run >> 2;
      long_run &= long_run >> 4;
      long_run &= long_run >> 8;
      long_run &= long_run >> 16;
      starts = starts_all & (m.beginnings | long_run);
      if ((word >> 63) != 0 && starts_all != 0)
        starts |= uint64_t{1} << (63 - std::countl_zero(starts_all));
      events = starts | (m.acting & keep);
    };
    load();
    events &= ~uint64_t{0} << (pos - base);
    for (;;) {
      while (events == 0) {
        base += 64;
        if (base >= size_) return size_;
        load();
      }
      const int i = std::countr_zero(events);
      events &= events - 1;
      const size_t at = base + static_cast<size_t>(i);
      if ((starts >> i) & 1) {
        // A run that fills the block to its end goes on past it.
        const int run = std::countr_zero(~(word >> i));
        if (i + run < 64) {
          Word(at, at + static_cast<size_t>(run));
          continue;
        }
        size_t end = static_cast<size_t>(EndOfWord(data_ + base + 64) - data_);
        if (end > size_) end = size_;
        Word(at, end);
        return end;
      }
      // The bytes by how often they come in code, line ends first; all but
      // the line ends clear the last keyword.
      const unsigned char c = data_[at];
      if (c == '\n' || c == 0x1A) {
        EndLine(at + 1);
        continue;
      }
      st_.last_keyword = 0;
      if (c == '(') {
        if (mark_calls_ && !(flags_ & (kLfPreproc | kLfCall)) && CallParen(at)) {
          flags_ |= kLfCall;
        }
        OpenParen(&st_, &paren_);
        continue;
      }
      if (c == ')') {
        CloseParen(&st_, &paren_);
        continue;
      }
      if (c == ';') {
        Semicolon(&st_);
        continue;
      }
      switch (c) {
        case '{':
          OpenBrace(&st_);
          break;
        case '}':
          CloseBrace(&st_);
          break;
        case '"':
          mode_ = Mode::kString;
          return at + 1;
        case '\'':
          mode_ = Mode::kChar;
          return at + 1;
        default: {  // "/"
          const size_t next = AfterSlash(at + 1);
          if (next != at + 1 || mode_ != Mode::kCode) return next;
          break;
        }
      }
    }
  }

  // The masks of the block at `base`, from the run of blocks computed
  // last, or from a new run that starts there.
  const CodeMasks& BlockMasks(size_t base) {
    size_t k = (base - run_base_) / 64;
    if (base < run_base_ || k >= run_count_) {
      run_base_ = base;
      run_count_ = std::min(kRunBlocks, (size_ - base + 63) / 64);
#if defined(__x86_64__)
      if (avx2_) {
        CodeMasksRunAvx2(data_ + base, run_count_, run_);
      } else {
        CodeMasksRun(data_ + base, run_count_, run_);
      }
#else
      CodeMasksRun(data_ + base, run_count_, run_);
#endif
      k = 0;
    }
    return run_[k];
  }

  // Whether the "(" at `at` makes the word before it a call: a word that is
  // no keyword and not dropped whole, followed by the byte that completed it
  // and blanks and tabs, or by blanks and tabs alone.
  bool CallParen(size_t at) const {
    const unsigned char* const line = data_ + line_start_;
    const unsigned char* end = data_ + at;
    while (end > line && (end[-1] == ' ' || end[-1] == '\t')) --end;
    if (end > line && !IsWordByte(end[-1])) {
      if (kActionsSingle[end[-1]] != kOtherByte) return false;
      --end;
    }
    const unsigned char* const start = WordStart(end, line);
    const size_t len = static_cast<size_t>(end - start) % kWordMax;
    return len != 0 && KeywordAt(end - len, len, keyword_limit_) < 0;
  }

  // The start of the run of word characters that ends at `end`, not before
  // `line`: from the word mask of the block when the run begins in it.
  const unsigned char* WordStart(const unsigned char* end, const unsigned char* line) const {
    if (end <= line) return end;
    const size_t last = static_cast<size_t>(end - data_) - 1;
    const size_t base = last & ~size_t{63};
    if (base >= run_base_ && base < run_base_ + 64 * run_count_) {
      const uint64_t upto = (uint64_t{2} << (last & 63)) - 1;  // the bits up to the last byte
      const uint64_t other = ~run_[(base - run_base_) / 64].word & upto;
      if (other != 0) {
        const unsigned char* start = data_ + base + 64 - std::countl_zero(other);
        return start > line ? start : line;
      }
    }
    const unsigned char* start = end;
    while (start > line && IsWordByte(start[-1])) --start;
    return start;
  }

  // The word from `at` to `end`.
  void Word(size_t at, size_t end) {
    if (data_[at] == '#' && !SomethingBefore(at)) flags_ = kLfPreproc;
    // A word that reaches 32 bytes is dropped whole: what counts is the
    // run's last bytes.
    const size_t len = (end - at) % kWordMax;
    if (len == 0) return;
    const unsigned char* const word = data_ + end - len;
    const int k = KeywordAt(word, len, keyword_limit_);
    if (k < 0) {
      st_.last_keyword = 0;
      return;
    }
    // Punctuation and plain words clear the last keyword too; they are not
    // visited, so an if looks back for them after an else.
    if (k == kKwIf && st_.last_keyword == kLfElse &&
        ClearsLastKeyword(data_ + keyword_end_, data_ + at)) {
      st_.last_keyword = 0;
    }
    KeywordEffects(store_, store_->records.size(), &flags_, &st_, k);
    keyword_end_ = end;
  }

  // Whether something other than blanks and tabs stands before `at` on its
  // line (a "#" first on its line marks a preprocessor line).
  bool SomethingBefore(size_t at) const {
    for (size_t p = line_start_; p < at; ++p) {
      if (data_[p] != ' ' && data_[p] != '\t') return true;
    }
    return false;
  }

#if defined(__x86_64__)
  const bool avx2_ = CodeMasksAvx2Usable();
#endif
  LineStore* const store_;
  const unsigned char* const data_;
  const size_t size_;
  const int keyword_limit_;
  const bool mark_calls_;
  ScanState st_;
  Mode mode_ = Mode::kCode;
  size_t comment_floor_ = 0;
  // The line being scanned.
  size_t line_start_ = 0;
  uint16_t flags_ = 0;
  uint8_t paren_ = 0;
  size_t keyword_end_ = 0;  // after the last keyword
  // The masks of the blocks of the text being read, computed some blocks
  // at a time.
  static constexpr size_t kRunBlocks = 16;
  CodeMasks run_[kRunBlocks];
  size_t run_base_ = 0;
  size_t run_count_ = 0;
};

}  // namespace

void ScanLine(LineStore* store, size_t index, ScanState* st, Settings* settings,
              ModuleTable* modules) {
  LineRecord& rec = store->records[index];
  const std::string_view text = store->Text(index);
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = begin + text.size();
  const bool japanese = settings->Japanese();
  uint8_t paren = index > 0 ? store->records[index - 1].paren_depth : 0;

  // Leading blanks and tabs do nothing but end no word: the scan starts
  // after them.
  const unsigned char* p = begin;
  if (!st->in_comment && !st->in_string && !st->in_char) {
    p = SkipBlanksAndTabs(p, end);
    const unsigned char* q = p;
    if (q < end && *q == '#') {
      if (settings->Defines()) {
        EvalDirective(text.substr(static_cast<size_t>(q + 1 - begin)), &st->cond, settings,
                      &rec.flags);
        rec.block_level = st->block_level;
        rec.paren_depth = paren;
        return;
      }
      rec.flags = kLfPreproc;
    }
  }
  if (st->cond.skip && settings->Defines()) {
    rec.flags = kLfPreproc;
    rec.block_level = st->block_level;
    rec.paren_depth = paren;
    return;
  }

  const LineScan ls{store,
                    index,
                    &rec,
                    st,
                    modules,
                    japanese ? &kActionsDouble : &kActionsSingle,
                    settings->keyword_limit,
                    settings->mark_calls,
                    begin,
                    end};
  // Outside comments and constants only one fact about the byte before
  // matters: whether it was a "/" (a "*" then opens a comment, a second "/"
  // ends the line). After a comment it is: the "/" of its "*/".
  bool after_slash = false;
  // A comment or constant left open by the line before.
  bool open = false;
  if (st->in_comment) {
    p = SkipComment(p, end, begin);
    if (p == nullptr) {
      open = true;
    } else {
      st->in_comment = false;
      after_slash = true;
    }
  } else if (st->in_string || st->in_char) {
    bool closed = false;
    p = SkipConstant(p, end, st->in_string ? '"' : '\'', japanese, &closed);
    if (closed) {
      st->in_string = st->in_char = false;
    } else {
      open = true;
    }
  }
  if (!open) ScanBytes(ls, p, after_slash, &paren, japanese);
  rec.block_level = st->block_level;
  rec.paren_depth = paren;
}

bool ScanWholeText(LineStore* store, Settings* settings, ModuleTable* modules) {
  // The masks know the first letters of the keywords up to sizeof.
  if (settings->Japanese() || settings->Defines() || modules != nullptr ||
      settings->keyword_limit > kKeywordLimitOther) {
    return false;
  }
  WholeTextScan(store, *settings).Run();
  return true;
}

}  // namespace cvw
