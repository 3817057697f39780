#include "cvw/analysis.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cvw/modules.h"
#include "cvw/scanner.h"

namespace cvw {

int KeywordIndex(std::string_view word, uint16_t* flag) {
  const int k = FindKeyword(word, kKeywordCount);
  *flag = k < 0 ? 0 : kKeywordTable[k].flag;
  return k < 0 ? kKeywordCount : k;
}

namespace {

constexpr size_t kTokenWordMax = 128;
constexpr size_t kConstantMax = 255;

constexpr std::array<bool, 256> kPunct = [] {
  std::array<bool, 256> table{};
  for (const char* p = "!\"%&'()*+,-/:;<=>?[]^~{|}"; *p != '\0'; ++p) {
    table[static_cast<unsigned char>(*p)] = true;
  }
  return table;
}();

struct Token {
  std::string word;
  char delim = 0;  // punctuation, ' ' for a blank, 0 for none
  char next = 0;   // the character after a punctuation delimiter
  size_t delim_record = 0;
  size_t delim_pos = 0;
  // Source lines of the token's first byte (its word's, or its delimiter's
  // when there is no word) and of its last (a punctuation delimiter, else
  // the word's end).
  uint32_t word_line = 0;
  uint32_t last_line = 0;
};

// Reads the line records as a stream of tokens, passing over preprocessor
// lines and comments.
class TokenReader {
 public:
  TokenReader(const LineStore& lines, bool japanese) : lines_(lines), japanese_(japanese) {}

  void Seek(size_t record) {
    record_ = record;
    pos_ = 0;
    after_quote_ = false;
    in_comment_ = false;
  }
  size_t record() const { return record_; }
  uint8_t level() const {
    return record_ < lines_.size() ? lines_.records[record_].block_level : 0;
  }

  // Reads the next token; false at the end of the store.
  bool Next(Token* t);
  bool Read(Token* t);
  // Gives back the delimiter of the token just read.
  void GiveBack(const Token& t) {
    record_ = t.delim_record;
    pos_ = t.delim_pos;
    after_quote_ = false;
  }

  struct State {
    size_t record, pos;
    bool after_quote, in_comment;
  };
  State Save() const { return {record_, pos_, after_quote_, in_comment_}; }
  void Restore(const State& s) {
    record_ = s.record;
    pos_ = s.pos;
    after_quote_ = s.after_quote;
    in_comment_ = s.in_comment;
  }

 private:
  // Moves past the end of the current record's text to the next record
  // that is no preprocessor line; false at the end of the store.
  bool NextRecord() {
    do {
      ++record_;
    } while (record_ < lines_.size() && (lines_.records[record_].flags & kLfPreproc));
    pos_ = 0;
    return record_ < lines_.size();
  }
  bool AtLineEnd() const { return pos_ >= lines_.records[record_].length; }
  uint32_t LineNo() const { return static_cast<uint32_t>(record_ + 1); }
  std::string_view Text() const { return lines_.Text(record_); }

  const LineStore& lines_;
  bool japanese_;
  size_t record_ = 0;
  size_t pos_ = 0;
  bool after_quote_ = false;
  bool in_comment_ = false;
};

bool TokenReader::Next(Token* t) {
  const bool got = Read(t);
  if (t->delim == 0 || t->delim == ' ') {
    t->delim_record = record_;
    t->delim_pos = pos_;
  }
  if (t->last_line == 0) t->last_line = t->word_line;
  return got;
}

bool TokenReader::Read(Token* t) {
  t->word.clear();
  t->delim = 0;
  t->next = 0;
  t->word_line = t->last_line = 0;
  if (record_ >= lines_.size()) return false;
  if (after_quote_) {
    // A constant is read whole, up to its closing quote; an escaped
    // backslash escapes nothing, and the second byte of a double-byte
    // character is never a backslash.
    after_quote_ = false;
    const char quote = Text()[pos_ - 1];
    unsigned char prev = 0;
    bool pending = false;
    while (t->word.size() < kConstantMax) {
      if (AtLineEnd() && !NextRecord()) return true;
      const unsigned char c = static_cast<unsigned char>(Text()[pos_++]);
      if (t->word.empty()) t->word_line = LineNo();
      t->last_line = LineNo();
      t->word.push_back(static_cast<char>(c));
      if (pending) {
        pending = false;
        prev = 0;
        continue;
      }
      if (japanese_ && ((c >= 0x81 && c <= 0x9F) || c >= 0xE0)) {
        pending = true;
        prev = c;
        continue;
      }
      if (c == static_cast<unsigned char>(quote) && prev != '\\') break;
      prev = (prev == '\\' && c == '\\') ? 0 : c;
    }
    return true;
  }
  for (;;) {
    if (AtLineEnd()) {
      if (!t->word.empty() && t->delim == 0) t->delim = ' ';
      if (!NextRecord()) return !t->word.empty();
      continue;
    }
    const std::string_view text = Text();
    const size_t n = text.size();
    const unsigned char c = static_cast<unsigned char>(text[pos_]);
    const unsigned char c2 = pos_ + 1 < n ? static_cast<unsigned char>(text[pos_ + 1]) : 0;
    if (in_comment_) {
      // Only "*/" within the line ends the comment.
      const void* star = std::memchr(text.data() + pos_, '*', n - pos_);
      if (star == nullptr) {
        pos_ = n;
        continue;
      }
      pos_ = static_cast<size_t>(static_cast<const char*>(star) - text.data()) + 1;
      if (pos_ < n && text[pos_] == '/') {
        in_comment_ = false;
        ++pos_;
      }
      continue;
    }
    if (c == '/' && c2 == '*') {
      in_comment_ = true;
      pos_ += 2;
      if (!t->word.empty()) t->delim = ' ';
      continue;
    }
    if (c == '/' && c2 == '/') {
      pos_ = n;
      if (!t->word.empty()) t->delim = ' ';
      continue;
    }
    if (c != ' ' && kPunct[c]) {
      t->delim = static_cast<char>(c);
      t->delim_record = record_;
      t->delim_pos = pos_;
      t->last_line = LineNo();
      if (t->word.empty()) t->word_line = t->last_line;
      t->next = static_cast<char>(c2);
      ++pos_;
      if (c == '"' || c == '\'') after_quote_ = true;
      return true;
    }
    if (c <= 0x20) {
      if (!t->word.empty()) t->delim = ' ';
      do {
        ++pos_;
      } while (pos_ < n && static_cast<unsigned char>(text[pos_]) <= 0x20);
      continue;
    }
    if (t->delim == ' ') return true;  // the next word ends this token
    // The run of word bytes up to the next blank, control character or
    // punctuation; bytes past the word's limit are passed over. A
    // double-byte character is taken whole.
    size_t p = pos_;
    if (t->word.empty()) t->word_line = LineNo();
    if (!japanese_) {
      while (p<n&& static_cast<unsigned char>(text[p])> 0x20 &&
             !kPunct[static_cast<unsigned char>(text[p])])
        ++p;
      const size_t room = kTokenWordMax - std::min(kTokenWordMax, t->word.size());
      t->word.append(text.data() + pos_, std::min(room, p - pos_));
    } else {
      while (p < n) {
        const unsigned char b = static_cast<unsigned char>(text[p]);
        if (b <= 0x20 || kPunct[b]) break;
        const bool pair = ((b >= 0x81 && b <= 0x9F) || b >= 0xE0) && p + 1 < n && text[p + 1] != 0;
        const size_t width = pair ? 2 : 1;
        if (t->word.size() + width <= kTokenWordMax) t->word.append(text.data() + p, width);
        p += width;
      }
    }
    pos_ = p;
  }
}

class Analyser {
 public:
  Analyser(const LineStore& lines, const Settings& settings, ChartStore* charts)
      : lines_(lines), reader_(lines, settings.Japanese()), charts_(charts) {}

  int Run();

 private:
  // Adds the token's word and (unless `Delimiter::kDropped`) its delimiter
  // to the text; the record's lines become those of the bytes it holds.
  enum class Delimiter { kKept, kDropped };
  bool Append(const Token& t, Delimiter delimiter = Delimiter::kKept);
  void Close();
  void NewRecord() {
    current_ = ChartRecord();
    text_.clear();
  }
  // Appends tokens up to the one whose delimiter closes the bracket opened
  // before (`open`/`close`); false on a too large record.
  bool AppendBracketed(char open, char close);
  int Header(size_t record, bool* definition);
  // Built at the first header looked at.
  std::unique_ptr<DefinitionTable> definitions_;
  int Body();
  void Raise(char closer) {
    if (level_ < kChartLevelMax) ++level_;
    closer_[level_] = closer;
  }
  void CloseIf(char closer) {
    if (closer_[level_] == closer && level_ > 0) --level_;
  }
  void TouchAppended() {
    if (current_.level == 0) current_.level = level_;
  }

  const LineStore& lines_;
  TokenReader reader_;
  ChartStore* charts_;
  ChartRecord current_;
  // The current record's text, built here and copied into the record when
  // it is closed (the buffer keeps its room from record to record).
  std::string text_;
  uint8_t level_ = 0;
  char closer_[kChartLevelMax + 1] = {};
  bool pending_ = false;
  bool too_large_ = false;
};

bool Analyser::Append(const Token& t, Delimiter delimiter) {
  const std::string_view word = t.word;
  const char delim = delimiter == Delimiter::kKept ? t.delim : 0;
  const char next = t.next;
  char tail[2];
  size_t tail_len = 0;
  if ((delim == '*' || delim == '&') && static_cast<unsigned char>(next) > 0x20) {
    tail[0] = ' ';
    tail[1] = delim;
    tail_len = 2;
  } else if (delim != 0 && !(delim == ' ' && word.empty() && text_.empty())) {
    tail[0] = delim;
    tail_len = 1;
  }
  if (kChartHeaderSize + text_.size() + word.size() + tail_len > kChartRecordMax) {
    std::fprintf(stderr, "ZELCVW301 : SYNTAX ERROR - TOO LARGE RECORD!!");
    too_large_ = true;
    return false;
  }
  text_.append(word);
  text_.append(tail, tail_len);
  if (word.empty() && tail_len == 0) return true;
  // A word never spans lines (a constant, which may, has no delimiter), so
  // a word without its punctuation ends on the line it starts.
  const bool punct = t.delim != 0 && t.delim != ' ';
  const uint32_t last = tail_len > 0 || !punct ? t.last_line : t.word_line;
  if (current_.first_line == 0) current_.first_line = word.empty() ? last : t.word_line;
  current_.last_line = last;
  return true;
}

void Analyser::Close() {
  // A record without text stays the current record.
  if (text_.empty()) return;
  current_.text.assign(text_);
  charts_->records.push_back(std::move(current_));
  NewRecord();
}

bool Analyser::AppendBracketed(char open, char close) {
  int depth = 1;
  Token t;
  while (depth > 0 && reader_.Next(&t)) {
    if (!Append(t)) return false;
    if (t.delim == open) ++depth;
    if (t.delim == close) --depth;
  }
  return true;
}

int Analyser::Header(size_t record, bool* definition) {
  *definition = false;
  reader_.Seek(record);
  Token t;
  while (reader_.Next(&t) && t.delim_record == record) {
    uint16_t flag = 0;
    if (t.word.empty() || t.delim != '(' || KeywordIndex(t.word, &flag) != kKeywordCount) continue;
    if (definitions_ == nullptr) definitions_ = std::make_unique<DefinitionTable>(lines_);
    if (!definitions_->At(t.delim_record, t.delim_pos)) return 0;
    *definition = true;
    NewRecord();
    current_.first_line = current_.last_line = static_cast<uint32_t>(record + 1);
    current_.kind = kKindCall;
    if (!Append(t) || !AppendBracketed('(', ')')) return -1;
    // Old-style parameter declarations are not kept; the box reaches down
    // to the body's brace.
    while (reader_.Next(&t) && t.delim != '{') {
    }
    if (t.delim == '{') current_.last_line = t.last_line;
    Close();
    return 0;
  }
  return 0;
}

int Analyser::Body() {
  level_ = 1;
  closer_[1] = '}';
  pending_ = false;
  Token t;
  while (reader_.record() < lines_.size() && reader_.level() != 0) {
    NewRecord();
    bool complete = false;
    bool more = true;
    while (!complete && (more = reader_.Next(&t))) {
      const bool has_word = !t.word.empty();
      if (pending_ && (has_word || (t.delim != ';' && t.delim != '{'))) {
        closer_[level_] = ';';
        pending_ = false;
      }
      uint16_t flag = 0;
      const int k = has_word ? KeywordIndex(t.word, &flag) : kKeywordCount;
      if (k < kKeywordCount && kKeywordTable[k].klass == 1) {
        current_.kind |= flag;
        current_.level = level_;
        if (k != kKwElse && t.delim == '(') {
          if (!Append(t) || !AppendBracketed('(', ')')) return -1;
          Raise('}');
          pending_ = true;
          complete = true;
        } else if (k == kKwElse && t.delim == ' ') {
          if (!Append(t)) return -1;
          const TokenReader::State saved = reader_.Save();
          Token peek;
          const bool is_if = reader_.Next(&peek) && peek.word == "if";
          reader_.Restore(saved);
          if (!is_if) {
            Raise('}');
            pending_ = true;
            complete = true;
          }
        } else {
          if (k == kKwDo) {
            current_.kind |= kKindOperator;
            current_.expr |= kExprDo;
          }
          if (t.delim == '{') {
            Raise('}');
          } else {
            Raise(';');
            if (t.delim != 0 && t.delim != ' ') reader_.GiveBack(t);
          }
          if (!Append(t, Delimiter::kDropped)) return -1;
          complete = true;
        }
        if (complete) break;
        continue;
      }

      if (k < kKeywordCount) current_.kind |= flag;
      const bool has_text = !text_.empty() || has_word;
      if (has_text && current_.level == 0) current_.level = level_;
      bool appended = false;
      switch (t.delim) {
        case '(':
          if (!Append(t)) return -1;
          appended = true;
          if (has_word && k == kKeywordCount) current_.kind |= kKindCall;
          break;
        case '+':
        case '-':
        case '=':
          if (!Append(t)) return -1;
          appended = true;
          current_.kind |= kKindOperator;
          current_.expr |= kExprAssign;
          break;
        case ':':
          if (!Append(t)) return -1;
          appended = true;
          current_.kind |= kKindOperator;
          if (!(current_.expr & kExprQuestion)) {
            current_.expr |= kExprLabel;
            complete = true;
          }
          current_.expr &= static_cast<uint8_t>(~kExprQuestion);
          break;
        case '?':
          if (!Append(t)) return -1;
          appended = true;
          current_.kind |= kKindOperator;
          current_.expr |= kExprQuestion;
          break;
        case ';':
          if (has_text) {
            if (!Append(t)) return -1;
            appended = true;
            complete = true;
            CloseIf(';');
          } else if (pending_) {
            if (level_ > 0) --level_;
          } else {
            CloseIf(';');
          }
          pending_ = false;
          break;
        case '{':
          if (has_text && current_.kind < 0x1000 && flag < 0x1000) {
            // An initializer: kept whole in the statement.
            if (!Append(t) || !AppendBracketed('{', '}')) return -1;
            appended = true;
          } else {
            if (has_text) {
              if (!Append(t, Delimiter::kDropped)) return -1;
              appended = true;
              complete = true;
            }
            if (pending_) {
              pending_ = false;
            } else {
              Raise('}');
            }
          }
          break;
        case '}':
          if (has_text) {
            if (!Append(t, Delimiter::kDropped)) return -1;
            appended = true;
            complete = true;
          }
          CloseIf('}');
          while (level_ >= 2 && closer_[level_] == ';') --level_;
          break;
        default:
          if (!Append(t)) return -1;
          appended = true;
          break;
      }
      if (appended) TouchAppended();
      if (reader_.level() == 0) break;
    }
    Close();
    if (!more) break;
  }
  return 0;
}

int Analyser::Run() {
  size_t r = 0;
  while (r < lines_.size()) {
    const LineRecord& rec = lines_.records[r];
    const uint8_t before = r > 0 ? lines_.records[r - 1].block_level : 0;
    if (before != 0 || !(rec.flags & kLfCall) || (rec.flags & kLfPreproc)) {
      ++r;
      continue;
    }
    bool definition = false;
    if (Header(r, &definition) != 0) return too_large_ ? -1 : 0;
    if (definition && Body() != 0) return too_large_ ? -1 : 0;
    r = (definition ? reader_.record() : r) + 1;
  }
  return 0;
}

}  // namespace

int AnalyseByCRole(const LineStore& lines, const Settings& settings, ChartStore* charts) {
  charts->Release();
  // About one chart record for every two source lines.
  charts->records.reserve(lines.size() / 2 + 16);
  Analyser analyser(lines, settings, charts);
  const int result = analyser.Run();
  if (result == 0) std::fprintf(stderr, "COMPLETED THE ANALYZING BY C ROLE\n");
  return result;
}

}  // namespace cvw
