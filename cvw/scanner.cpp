#include "cvw/scanner.h"

#include <array>
#include <cstring>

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

inline int MatchKeyword(std::string_view word, int limit) {
  // Every keyword is 2 to 8 lower-case letters long.
  if (word.size() < 2 || word.size() > 8) return -1;
  const unsigned letter = static_cast<unsigned char>(word[0]) - 'a';
  if (letter >= 26) return -1;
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
void WalkBackElse(LineStore* store, size_t index, ScanState* st) {
  // An if on the else's own line leaves no earlier line between them.
  if (store->records[index].flags & kLfIf) return;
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
      if (japanese && IsDoubleByteLead(c) && p < end) ++p;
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
    p = static_cast<const unsigned char*>(std::memchr(p, '/', static_cast<size_t>(end - p)));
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
  const unsigned char* begin;
  const unsigned char* end;
};

// Classifies the word of `len` bytes at `word`, completed by the byte at
// `p`. Returns where the scan goes on: after a word that is no keyword, past
// the byte that completed it (unless it is punctuation, which acts next)
// and the blanks and tabs that follow, so that a call's "(" is read next.
const unsigned char* ClassifyWord(const LineScan& ls, const unsigned char* word, size_t len,
                                  const unsigned char* p) {
  ScanState* st = ls.st;
  const std::string_view w(reinterpret_cast<const char*>(word), len);
  const int k = MatchKeyword(w, ls.keyword_limit);
  if (k >= 0) {
    const KeywordEntry& kw = kKeywordTable[k];
    ls.rec->flags |= kw.flag;
    if (k == kKwIf) {
      // An else if keeps the else's level.
      if (st->last_keyword != kLfElse) RaiseLevel(st);
      st->level_table[st->block_level] = {kLfIf, kStatement};
      st->if_level = st->block_level;
    } else if (k == kKwElse) {
      WalkBackElse(ls.store, ls.index, st);
      st->block_level = st->if_level;
      st->level_table[st->block_level] = {kLfElse, kStatement};
      st->if_level = HighestIf(*st, st->block_level - 1);
    } else if (kw.klass == 1) {
      RaiseLevel(st);
      st->level_table[st->block_level] = {kw.flag, kStatement};
    }
    st->last_keyword = kw.flag;
    if (st->stmt_bits == 0) st->stmt_bits = kw.klass;
    return p;
  }
  st->last_keyword = 0;
  const unsigned char* q = p;
  if (q < ls.end && (*ls.actions)[*q] == kOtherByte) ++q;
  while (q < ls.end && (*q == ' ' || *q == '\t')) ++q;
  if (q < ls.end && *q == '(' && !(ls.rec->flags & kLfPreproc)) {
    ls.rec->flags |= kLfCall;
    if (ls.modules != nullptr) {
      ls.modules->AddModuleRef(w, *ls.store, ls.index, static_cast<size_t>(q - ls.begin),
                               st->block_level);
    }
  }
  return q;
}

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
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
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

  const std::array<Action, 256>& actions = japanese ? kActionsDouble : kActionsSingle;
  const LineScan ls{store, index, &rec, st, modules, &actions, settings->keyword_limit, begin, end};
  // Outside comments and constants only one fact about the byte before
  // matters: whether it was a "/" (a "*" then opens a comment, a second "/"
  // ends the line). After a comment it is: the "/" of its "*/".
  bool after_slash = false;
  // A comment or constant left open by the line before.
  if (st->in_comment) {
    p = SkipComment(p, end, begin);
    if (p == nullptr) {
      p = end;
    } else {
      st->in_comment = false;
      after_slash = true;
    }
  } else if (st->in_string || st->in_char) {
    bool closed = false;
    p = SkipConstant(p, end, st->in_string ? '"' : '\'', japanese, &closed);
    if (closed) st->in_string = st->in_char = false;
  }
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
      if (after_slash) break;  // "//": the rest of the line is ignored
      st->last_keyword = 0;
      after_slash = true;
      continue;
    }
    if (action == kStar && after_slash) {
      // The star that opened the comment does not also close it ("/*/").
      p = SkipComment(p, end, p);
      if (p == nullptr) {
        st->in_comment = true;
        break;
      }
      continue;  // after_slash stays set: the comment's "/" is the byte before
    }
    after_slash = false;
    st->last_keyword = 0;
    switch (action) {
      case kOpenParen:
        ++paren;
        st->stmt_bits = static_cast<uint16_t>(st->stmt_bits << 1);
        break;
      case kCloseParen:
        --paren;
        st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
        break;
      case kSemicolon:
        if (st->stmt_bits == 1) {
          st->stmt_bits = 0;
          CloseStatements(st);
        }
        break;
      case kOpenBrace:
        if (st->stmt_bits == 0) {
          RaiseLevel(st);
          st->level_table[st->block_level].flag = 0;
        }
        st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
        st->level_table[st->block_level].state = kBraced;
        break;
      case kCloseBrace:
        CloseBrace(st);
        break;
      case kDoubleQuote:
      case kApostrophe: {
        bool closed = false;
        p = SkipConstant(p, end, action == kDoubleQuote ? '"' : '\'', japanese, &closed);
        if (!closed) {
          if (action == kDoubleQuote) {
            st->in_string = true;
          } else {
            st->in_char = true;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  rec.block_level = st->block_level;
  rec.paren_depth = paren;
}

}  // namespace cvw
