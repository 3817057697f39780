// The line scanner: comments, constants, parentheses, control keywords and
// the open statement levels, leaving each line's block level, parenthesis
// depth and flags in its record.
#pragma once
#include <cstdint>
#include <string_view>

#include "cvw/conditionals.h"
#include "cvw/settings.h"
#include "cvw/source_store.h"

namespace cvw {

struct KeywordEntry {
  const char* name;
  uint16_t flag;
  uint8_t klass;  // 1: opens a statement level
};

inline constexpr int kKeywordCount = 31;
extern const KeywordEntry kKeywordTable[kKeywordCount];

inline constexpr int kKwIf = 0;
inline constexpr int kKwElse = 1;
inline constexpr int kKwDo = 3;
inline constexpr int kKwWhile = 2;

// Index of `word` among the first `limit` keywords, or -1.
int FindKeyword(std::string_view word, int limit);

// Statement levels: entry 0 is never used, so the deepest level is 39.
inline constexpr int kLevelTableSize = 40;
inline constexpr uint8_t kMaxBlockLevel = kLevelTableSize - 1;
inline constexpr uint8_t kBraced = 1;
inline constexpr uint8_t kStatement = 2;

// Longest word collected; a longer run of word characters is dropped whole.
inline constexpr size_t kWordMax = 32;

struct LevelEntry {
  uint16_t flag = 0;
  uint8_t state = 0;
};

struct ScanState {
  bool in_comment = false;
  bool in_string = false;
  bool in_char = false;
  uint8_t block_level = 0;
  LevelEntry level_table[kLevelTableSize];
  uint8_t if_level = 0;
  uint16_t last_keyword = 0;
  uint16_t stmt_bits = 0;
  CondState cond;
};

// Scans record `index` of `store` (the last one stored) and fills its block
// level, parenthesis depth and flags; may rewrite the block levels of
// earlier records when an else is read. In modes S and M (`modules` given)
// each call is entered in the module table.
void ScanLine(LineStore* store, size_t index, ScanState* state, Settings* settings,
              ModuleTable* modules);

// Cuts the text held in `store` (terminated, with its padding) into line
// records and scans them as ScanLine does line by line, for the single-byte
// code page without defined names and without module references: the whole
// text at once, from its byte masks. Returns false, having done nothing,
// for other settings.
bool ScanWholeText(LineStore* store, Settings* settings, ModuleTable* modules);

}  // namespace cvw
