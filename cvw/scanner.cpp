#include "cvw/scanner.h"

#include <array>
#include <cstring>

#include "cvw/modules.h"

namespace cvw {

const KeywordEntry kKeywordTable[kKeywordCount] = {
    {"if", 0x8000, 1},     {"else", 0x4000, 1},     {"while", 0x2000, 1},   {"do", 0x2000, 1},
    {"for", 0x2000, 1},    {"switch", 0x1000, 1},   {"case", 0x0800, 0},    {"default", 0x0800, 0},
    {"break", 0x0400, 0},  {"continue", 0x0400, 0}, {"return", 0x0200, 0},  {"goto", 0x0100, 0},
    {"sizeof", 0x0040, 0}, {"void", 0x0040, 0},     {"auto", 0x0040, 0},    {"static", 0x0040, 0},
    {"extern", 0x0040, 0}, {"const", 0x0040, 0},    {"enum", 0x0040, 0},    {"register", 0x0040, 0},
    {"struct", 0x0040, 0}, {"union", 0x0040, 0},    {"typedef", 0x0040, 0}, {"char", 0x0011, 0},
    {"int", 0x0012, 0},    {"short", 0x0012, 0},    {"signed", 0x0012, 0},  {"unsigned", 0x0012, 0},
    {"long", 0x0014, 0},   {"float", 0x0014, 0},    {"double", 0x0014, 0},
};

int FindKeyword(std::string_view word, int limit) {
  // Every keyword is 2 to 8 lower-case letters long; most words are told
  // apart by their first letter and length alone.
  if (word.size() < 2 || word.size() > 8) return -1;
  static const auto kCandidates = [] {
    std::array<std::array<int8_t, 8>, 26> table{};
    for (auto& row : table) row.fill(-1);
    for (int k = 0; k < kKeywordCount; ++k) {
      auto& row = table[static_cast<size_t>(kKeywordTable[k].name[0] - 'a')];
      size_t slot = 0;
      while (row[slot] >= 0) ++slot;
      row[slot] = static_cast<int8_t>(k);
    }
    return table;
  }();
  const unsigned char first = static_cast<unsigned char>(word[0]);
  if (first < 'a' || first > 'z') return -1;
  for (int8_t k : kCandidates[first - 'a']) {
    if (k < 0 || k >= limit) break;
    const char* name = kKeywordTable[k].name;
    if (std::strlen(name) == word.size() && std::memcmp(name, word.data(), word.size()) == 0) {
      return k;
    }
  }
  return -1;
}

namespace {

// The punctuation set less the blank: a blank ends a word like any control
// character but does not clear the last keyword, which keeps "else if" on
// one level.
constexpr std::array<bool, 256> kPunct = [] {
  std::array<bool, 256> table{};
  for (const char* p = "!\"%&'()*+,-/:;<=>?[]^~{|}"; *p != '\0'; ++p)
    table[static_cast<unsigned char>(*p)] = true;
  return table;
}();

// Byte classes of the word loop.
constexpr uint8_t kOtherByte = 0;  // blanks, control characters, 0x7F
constexpr uint8_t kWordChar = 1;
constexpr uint8_t kPunctChar = 2;
constexpr uint8_t kHighByte = 3;  // 0x80 and above
constexpr std::array<uint8_t, 256> kClass = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0x21; c <= 0x7E; ++c) table[c] = kPunct[c] ? kPunctChar : kWordChar;
  for (int c = 0x80; c <= 0xFF; ++c) table[c] = kHighByte;
  return table;
}();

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

}  // namespace

void ScanLine(LineStore* store, size_t index, ScanState* st, Settings* settings,
              ModuleTable* modules) {
  LineRecord& rec = store->records[index];
  const std::string_view text = store->Text(index);
  const size_t n = text.size();
  const bool japanese = settings->Japanese();
  const int keyword_limit = settings->keyword_limit;
  uint8_t paren = index > 0 ? store->records[index - 1].paren_depth : 0;
  unsigned char prev = '\n';
  size_t i = 0;

  if (!st->in_comment && !st->in_string && !st->in_char) {
    size_t j = 0;
    while (j < n && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j < n && text[j] == '#') {
      if (settings->Defines()) {
        EvalDirective(text.substr(j + 1), &st->cond, settings, &rec.flags);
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

  char word[kWordMax];
  bool pending = false;
  for (;;) {
    size_t len = 0;
    bool complete = false;
    bool line_ended = false;
    while (i < n && !complete) {
      if (st->in_comment) {
        // Inside a comment only "*/" matters.
        const void* slash = std::memchr(text.data() + i, '/', n - i);
        if (slash == nullptr) {
          prev = static_cast<unsigned char>(text[n - 1]);
          i = n;
          break;
        }
        const size_t k = static_cast<size_t>(static_cast<const char*>(slash) - text.data());
        const unsigned char before = k == i ? prev : static_cast<unsigned char>(text[k - 1]);
        if (before == '*') st->in_comment = false;
        prev = '/';
        i = k + 1;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(text[i]);
      const uint8_t cls = kClass[c];
      if (cls == kOtherByte && !pending) {
        // Blanks, tabs and control characters end a word and do nothing else.
        size_t run = i + 1;
        while (run < n && kClass[static_cast<unsigned char>(text[run])] == kOtherByte) ++run;
        prev = static_cast<unsigned char>(text[run - 1]);
        i = run;
        if (len > 0) complete = true;
        continue;
      }
      const bool in_const = st->in_string || st->in_char;
      if (pending) {
        // The second byte of a double-byte character is never a backslash,
        // brace or quote.
        pending = false;
        if (!in_const) word[len++] = static_cast<char>(c);
        prev = 0;
        ++i;
      } else if (cls == kWordChar && !in_const) {
        // A run of word characters; a word that reaches the buffer's size is
        // dropped whole and collecting starts again.
        size_t run = i + 1;
        while (run < n && kClass[static_cast<unsigned char>(text[run])] == kWordChar) ++run;
        for (; i < run; ++i) {
          word[len++] = text[i];
          if (len == kWordMax) len = 0;
        }
        prev = static_cast<unsigned char>(text[run - 1]);
        continue;
      } else if (cls == kWordChar) {
        prev = (prev == '\\' && c == '\\') ? 0 : c;
        ++i;
      } else if (cls == kHighByte && japanese && IsDoubleByteLead(c)) {
        pending = true;
        if (!in_const) word[len++] = static_cast<char>(c);
        prev = c;
        ++i;
      } else if (cls != kPunctChar) {
        prev = c;
        ++i;
        if (len > 0) complete = true;
        continue;
      } else if (c == '*' && prev == '/' && !in_const) {
        // The opening "*" cannot also close the comment ("/*/").
        st->in_comment = true;
        prev = 0;
        ++i;
        if (len > 0) complete = true;
        continue;
      } else if (c == '/' && prev == '/' && !in_const) {
        line_ended = true;
        i = n;
        break;
      } else {
        if (len > 0 && !in_const) {
          complete = true;  // the character is read again for the next word
          break;
        }
        if (!in_const) st->last_keyword = 0;
        switch (c) {
          case '(':
            if (!in_const) {
              ++paren;
              st->stmt_bits = static_cast<uint16_t>(st->stmt_bits << 1);
            }
            break;
          case ')':
            if (!in_const) {
              --paren;
              st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
            }
            break;
          case ';':
            if (!in_const && st->stmt_bits == 1) {
              st->stmt_bits = 0;
              CloseStatements(st);
            }
            break;
          case '{':
            if (!in_const) {
              if (st->stmt_bits == 0) {
                RaiseLevel(st);
                st->level_table[st->block_level].flag = 0;
              }
              st->stmt_bits = static_cast<uint16_t>(st->stmt_bits >> 1);
              st->level_table[st->block_level].state = kBraced;
            }
            break;
          case '}':
            if (!in_const) CloseBrace(st);
            break;
          case '"':
            if (st->in_string) {
              if (prev != '\\') st->in_string = false;
            } else if (!st->in_char) {
              st->in_string = true;
            }
            break;
          case '\'':
            if (st->in_char) {
              if (prev != '\\') st->in_char = false;
            } else if (!st->in_string) {
              st->in_char = true;
            }
            break;
          default:
            break;
        }
        // An escaped backslash does not escape what follows it.
        const bool now_const = st->in_string || st->in_char;
        prev = (now_const && prev == '\\' && c == '\\') ? 0 : c;
        ++i;
        continue;
      }
      if (len == kWordMax) len = 0;  // too long: dropped whole
    }
    if (len == 0) {
      if (line_ended || i >= n) break;
      continue;
    }

    const std::string_view w(word, len);
    const int k = FindKeyword(w, keyword_limit);
    if (k >= 0) {
      const KeywordEntry& kw = kKeywordTable[k];
      rec.flags |= kw.flag;
      if (k == kKwIf) {
        if (st->last_keyword != kLfElse) RaiseLevel(st);
        st->level_table[st->block_level] = {kLfIf, kStatement};
        st->if_level = st->block_level;
      } else if (k == kKwElse) {
        WalkBackElse(store, index, st);
        st->block_level = st->if_level;
        st->level_table[st->block_level] = {kLfElse, kStatement};
        st->if_level = HighestIf(*st, st->block_level - 1);
      } else if (kw.klass == 1) {
        RaiseLevel(st);
        st->level_table[st->block_level] = {kw.flag, kStatement};
      }
      st->last_keyword = kw.flag;
      if (st->stmt_bits == 0) st->stmt_bits = kw.klass;
    } else {
      st->last_keyword = 0;
      while (i < n && (text[i] == ' ' || text[i] == '\t'))
        prev = static_cast<unsigned char>(text[i++]);
      if (i < n && text[i] == '(' && !(rec.flags & kLfPreproc)) {
        rec.flags |= kLfCall;
        if (modules != nullptr) {
          modules->AddModuleRef(w, *store, index, i, st->block_level);
        }
      }
    }
    if (line_ended) break;
  }
  rec.block_level = st->block_level;
  rec.paren_depth = paren;
}

}  // namespace cvw
