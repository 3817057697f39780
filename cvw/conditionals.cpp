/*
 * Reads the words of a directive line from left to right and decides whether the lines after it
 * are switched off. Directive words add bits to an accumulator that lasts for that line; after a
 * define, if or elif, the next word that is no directive is the operand those bits are applied to.
 * CondState carries the skip flag and open conditionals between calls, so lines must be evaluated
 * in source order.
 */
#include "cvw/conditionals.h"

#include <cstring>

#include "cvw/source_store.h"

namespace cvw {
namespace {

struct Directive {
  const char* name;
  uint8_t value;
};

// Only the first 9 entries are looked up: line and undef are never
// recognised and change nothing.
constexpr Directive kDirectiveTable[] = {
    {"define", 0x40},  {"include", 0x00}, {"if", 0x20},    {"ifdef", 0x24},
    {"ifndef", 0x22},  {"elif", 0x30},    {"else", 0x10},  {"endif", 0x08},
    {"defined", 0x04}, {"line", 0x00},    {"undef", 0x00},
};
constexpr int kDirectivesLookedUp = 9;
constexpr int kDirDefined = 8;
constexpr int kDirElse = 6;
constexpr int kDirEndif = 7;

// Bits combine across words: "if !defined(X)" gathers 0x20 | 0x02 = 0x22, the same as ifndef.
// Opens without elif starts a level; both together (0x30) continue one.
constexpr uint8_t kAccDefine = 0x40;
constexpr uint8_t kAccOpens = 0x20;
constexpr uint8_t kAccElif = 0x10;
constexpr uint8_t kAccDefined = 0x04;
constexpr uint8_t kAccNotDefined = 0x02;

// Words end at punctuation, as in the line scanner.
bool IsPunct(unsigned char c) { return c != 0 && std::strchr(" !\"%&'()*+,-/:;<=>?[]^~{|}", c); }

// With neither defined bit set, no word switches the branch off, so "#if 0" is taken.
bool SwitchedOff(const Settings& s, uint8_t acc, std::string_view word) {
  bool defined = IsDefined(s, word);
  return ((acc & kAccDefined) && !defined) || ((acc & kAccNotDefined) && defined);
}

}  // namespace

bool IsDefined(const Settings& settings, std::string_view word) {
  for (const std::string& name : settings.defines) {
    if (name == word) return true;
  }
  return false;
}

void EvalDirective(std::string_view rest, CondState* cs, Settings* s, uint16_t* flags) {
  constexpr size_t kWordMax = 32;
  uint8_t acc = 0;
  size_t i = 0;
  const size_t n = rest.size();
  for (;;) {
    char word[kWordMax];
    size_t len = 0;
    unsigned char before = '#';
    bool complete = false;
    while (i < n && !complete) {
      unsigned char c = static_cast<unsigned char>(rest[i]);
      if (c >= 0x21 && c <= 0x7E && !IsPunct(c)) {
        if (len == 0) before = i > 0 ? static_cast<unsigned char>(rest[i - 1]) : '#';
        word[len++] = static_cast<char>(c);
        ++i;
        if (len == kWordMax) len = 0;  // too long: dropped whole
      } else if (len > 0) {
        complete = true;  // the ending character is read again
      } else {
        ++i;
      }
    }
    if (len == 0) return;  // end of the line
    std::string_view w(word, len);

    int index = -1;
    for (int d = 0; d < kDirectivesLookedUp; ++d) {
      if (w == kDirectiveTable[d].name) {
        index = d;
        break;
      }
    }
    if (index >= 0) {
      *flags = kLfPreproc;
      if (index == kDirDefined && before == '!') {
        acc |= kAccNotDefined;
      } else {
        acc |= kDirectiveTable[index].value;
      }
      if (index == kDirElse) {
        if (cs->overflow > 0 || cs->depth == 0) return;
        CondEntry& top = cs->stack[cs->depth - 1];
        if (top.taken) {
          cs->skip = true;
        } else {
          top.taken = true;
          cs->skip = false;
        }
        return;
      }
      if (index == kDirEndif) {
        if (cs->overflow > 0) {
          --cs->overflow;
          return;
        }
        if (cs->depth > 0) --cs->depth;
        // Read after the pop, so this is the closed entry's saved state. Slot 0 is filled only
        // while nothing is open and skip is false, so a stray endif leaves skip false.
        cs->skip = cs->stack[cs->depth].saved_skip;
        return;
      }
      continue;
    }

    // The skip flag is not consulted: a define inside a switched-off branch adds its name too.
    if (acc == kAccDefine) {
      if (s->defines.size() < kDefineSlots) {
        s->defines.emplace_back(w.substr(0, kDefineNameMax));
      }
      return;
    }
    if ((acc & kAccOpens) && !(acc & kAccElif)) {
      // The overflow count keeps each inner endif from popping an outer entry.
      if (cs->depth == kCondStackSize) {
        ++cs->overflow;
        return;
      }
      CondEntry& entry = cs->stack[cs->depth];
      entry.saved_skip = cs->skip;
      if (!cs->skip) {
        entry.taken = false;
        if (SwitchedOff(*s, acc, w)) {
          cs->skip = true;
        } else {
          entry.taken = true;
        }
      } else {
        // Marked as taken so that no else or elif in here can switch lines on inside a
        // switched-off region.
        entry.taken = true;
      }
      ++cs->depth;
      return;
    }
    if ((acc & kAccOpens) && (acc & kAccElif)) {
      if (cs->overflow > 0 || cs->depth == 0) return;
      CondEntry& top = cs->stack[cs->depth - 1];
      // Once a branch is taken, later ones stay off, whatever their operand.
      if (top.taken || SwitchedOff(*s, acc, w)) {
        cs->skip = true;
      } else {
        top.taken = true;
        cs->skip = false;
      }
      return;
    }
  }
}

}  // namespace cvw
