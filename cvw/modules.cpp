#include "cvw/modules.h"

#include <algorithm>

#include <cstdio>
#include <unordered_set>

#include "platform/dos.h"

namespace cvw {

void ModuleTable::AddFileEntry(std::string_view base_name, uint32_t record) {
  ModuleEntry e;
  e.ref_record = record;
  e.level = kLevelFile;
  e.name = std::string(base_name.substr(0, kModuleTextMax - 1));
  entries.push_back(std::move(e));
  file_start_ = entries.size();
  capture_store_ = nullptr;
}

namespace {

// The comment capture: a "*" after "/" makes it wait, the first character
// after that which is neither a blank nor "*" turns it on, a "/" after "*"
// turns it off; while it is on, each character before the current one is
// kept (control characters as blanks).
enum CaptureState : uint8_t { kCaptureOff, kCaptureWaiting, kCaptureOn, kCaptureStates };

// One step of the capture at a character `c` after `prev`, entered in state
// `s`: whether `prev` is kept, and the state the step leaves.
bool CaptureKeeps(unsigned char prev, unsigned char c, uint8_t s, uint8_t* next) {
  if (c == '/' && prev == '*') s = kCaptureOff;
  const bool keep = s == kCaptureOn;
  if (c == '*' && prev == '/') {
    s = kCaptureWaiting;
  } else if (s == kCaptureWaiting && c != ' ' && c != '*') {
    s = kCaptureOn;
  }
  *next = s;
  return keep;
}

}  // namespace

// The capture of each reference starts at its "(" and runs to the line end.
// Past its first character a run's state is all it carries (the character
// before is the text's), so the runs of all the references of a line are
// planned at once, from the end backwards: for each position and state, the
// next position at which a run would keep a byte. A reference then follows
// the plan for the few bytes it keeps, whatever the length of the line.
void ModuleTable::PlanCapture(const LineStore& store, size_t record, size_t from) {
  const std::string_view text = store.Text(record);
  const size_t n = text.size();
  capture_store_ = &store;
  capture_record_ = record;
  capture_from_ = from;
  capture_steps_.assign((n - from + 1) * kCaptureStates,
                        CaptureStep{static_cast<uint32_t>(n), kCaptureOff});
  for (size_t i = n; i-- > from + 1;) {
    for (uint8_t s = 0; s < kCaptureStates; ++s) {
      uint8_t next = 0;
      const bool keep = CaptureKeeps(static_cast<unsigned char>(text[i - 1]),
                                     static_cast<unsigned char>(text[i]), s, &next);
      capture_steps_[(i - from) * kCaptureStates + s] =
          keep ? CaptureStep{static_cast<uint32_t>(i), s}
               : capture_steps_[(i + 1 - from) * kCaptureStates + next];
    }
  }
}

std::string ModuleTable::CaptureComment(size_t paren, size_t room) const {
  const std::string_view text = capture_store_->Text(capture_record_);
  std::string comment;
  // The "(" itself leaves the capture off.
  size_t i = paren + 1;
  uint8_t s = kCaptureOff;
  while (comment.size() < room && i < text.size()) {
    const CaptureStep step = capture_steps_[(i - capture_from_) * kCaptureStates + s];
    if (step.at >= text.size()) break;
    const unsigned char prev = static_cast<unsigned char>(text[step.at - 1]);
    comment.push_back(prev < 0x20 ? ' ' : static_cast<char>(prev));
    CaptureKeeps(prev, static_cast<unsigned char>(text[step.at]), step.state, &s);
    i = step.at + 1;
  }
  return comment;
}

void ModuleTable::AddModuleRef(std::string_view name, const LineStore& store, size_t record,
                               size_t paren, uint8_t level) {
  ModuleEntry e;
  e.ref_record = static_cast<uint32_t>(record);
  e.ref_paren = static_cast<int64_t>(paren);
  e.level = level;
  e.name = std::string(name);
  // A comment after the "(" on the same line is kept with the name; several
  // comments are joined. References come in text order, so a plan made for
  // the first one on a line serves the others.
  if (capture_store_ != &store || capture_record_ != record || paren < capture_from_) {
    PlanCapture(store, record, paren);
  }
  e.comment = CaptureComment(paren, kModuleTextMax - (e.name.size() + 1));
  entries.push_back(std::move(e));
}

uint8_t IsDefinition(const LineStore& store, size_t record, size_t pos) {
  int depth = 0;
  for (size_t r = record; r < store.size(); ++r, pos = 0) {
    const std::string_view text = store.Text(r);
    for (size_t i = pos; i < text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (depth == 0 && c > 0x20) {
        return c == ';' ? 0 : 0xFF;
      }
    }
  }
  return 0;
}

DefinitionTable::DefinitionTable(const LineStore& store) : store_(store) {
  // The depth before a byte is the count of "(" before it less the count of
  // ")". IsDefinition at a "(" decides at the first later byte above 0x20,
  // other than a parenthesis, whose depth is the "(" one's; going backwards,
  // the nearest such byte of every depth is at hand.
  record_start_.reserve(store.size());
  uint64_t offset = 0;
  int64_t depth = 0;
  int64_t low = 0;
  int64_t high = 0;
  for (size_t r = 0; r < store.size(); ++r) {
    record_start_.push_back(offset);
    const std::string_view text = store.Text(r);
    offset += text.size();
    for (char ch : text) {
      if (ch == '(') {
        ++depth;
      } else if (ch == ')') {
        --depth;
      }
      low = std::min(low, depth);
      high = std::max(high, depth);
    }
  }
  // The byte that decides at each depth (-1: none later in the text).
  std::vector<int16_t> decider(static_cast<size_t>(high - low + 1), -1);
  for (size_t r = store.size(); r-- > 0;) {
    const std::string_view text = store.Text(r);
    for (size_t i = text.size(); i-- > 0;) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '(') {
        --depth;
      } else if (c == ')') {
        ++depth;
      }
      int16_t& at_depth = decider[static_cast<size_t>(depth - low)];
      if (c == '(') {
        opens_.push_back(record_start_[r] + i);
        answers_.push_back(at_depth < 0 ? 0 : at_depth == ';' ? 0 : 0xFF);
      } else if (c != ')' && c > 0x20) {
        at_depth = static_cast<int16_t>(c);
      }
    }
  }
  std::reverse(opens_.begin(), opens_.end());
  std::reverse(answers_.begin(), answers_.end());
}

uint8_t DefinitionTable::At(size_t record, size_t pos) const {
  if (record < record_start_.size()) {
    const uint64_t offset = record_start_[record] + pos;
    auto found = std::lower_bound(opens_.begin(), opens_.end(), offset);
    if (found != opens_.end() && *found == offset && pos < store_.Text(record).size()) {
      return answers_[static_cast<size_t>(found - opens_.begin())];
    }
  }
  return IsDefinition(store_, record, pos);
}

namespace {

// Whether a pass at position `i` of record `r` has reached the "(" of `e`.
bool ReachedBy(const ModuleEntry& e, size_t r, size_t i) {
  return e.ref_record < r || (e.ref_record == r && static_cast<size_t>(e.ref_paren) <= i);
}

}  // namespace

// IsDefinition of one reference decides at the first byte above 0x20, other
// than a parenthesis, met at the depth of its "(". One pass over the text
// decides them all: each reference waits at the depth its "(" stands at,
// counted from where the pass began, until such a byte comes; those still
// waiting at the end of the file are declarations. Where no reference is
// waiting the pass leaps to the next one.
void ModuleTable::DecideDefinitions(const LineStore& store) {
  std::vector<size_t> candidates;
  for (size_t e = file_start_; e < entries.size(); ++e) {
    if (entries[e].level == kLevelDefinition) {
      entries[e].state = 0;
      candidates.push_back(e);
    }
  }
  // The references waiting at each depth, chained through `link` (indexes
  // into `candidates`, -1 ends a chain); depths below 0 in `below`.
  constexpr long kNone = -1;
  std::vector<long> at_or_above;
  std::vector<long> below;
  std::vector<long> link(candidates.size(), kNone);
  auto chain = [&](long d) -> long& {
    std::vector<long>& heads = d >= 0 ? at_or_above : below;
    const size_t k = static_cast<size_t>(d >= 0 ? d : -d - 1);
    if (k >= heads.size()) heads.resize(k + 1, kNone);
    return heads[k];
  };
  size_t waiting = 0;
  long depth = 0;
  size_t next = 0;
  size_t r = 0;
  size_t i = 0;
  while (next < candidates.size() || waiting > 0) {
    if (waiting == 0) {
      const ModuleEntry& e = entries[candidates[next]];
      r = e.ref_record;
      i = static_cast<size_t>(e.ref_paren);
      depth = 0;
    }
    if (r >= store.size()) break;
    const std::string_view text = store.Text(r);
    for (; i < text.size(); ++i) {
      while (next < candidates.size() && ReachedBy(entries[candidates[next]], r, i)) {
        long& head = chain(depth);
        link[next] = head;
        head = static_cast<long>(next++);
        ++waiting;
      }
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '(') {
        ++depth;
      } else if (c == ')') {
        --depth;
      } else if (c > 0x20 && waiting > 0) {
        long& head = chain(depth);
        for (; head != kNone; head = link[static_cast<size_t>(head)], --waiting) {
          entries[candidates[static_cast<size_t>(head)]].state = c == ';' ? 0 : 0xFF;
        }
        if (waiting == 0) break;
      }
    }
    if (waiting > 0) {
      ++r;
      i = 0;
    }
  }
}

int ModuleTable::CollectModules(const LineStore& store) {
  if (entries.empty()) return 0xFFFF;
  DecideDefinitions(store);
  // Only the first call of a name inside one definition counts: the names
  // met since the current definition began.
  long current = -1;
  std::unordered_set<std::string_view> seen;
  for (size_t e = file_start_; e < entries.size(); ++e) {
    ModuleEntry& entry = entries[e];
    if (entry.level == kLevelFile) continue;
    if (entry.level == kLevelDefinition) {
      if (entry.state) {
        current = static_cast<long>(e);
        seen.clear();
      } else if (current >= 0) {
        seen.insert(entry.name);
      }
      continue;
    }
    if (current < 0) {
      entry.state = 0;
      continue;
    }
    entry.state = seen.insert(entry.name).second ? 0xFF : 0;
  }
  file_start_ = entries.size();
  return 0;
}

void ModuleTable::Release() {
  std::vector<ModuleEntry>().swap(entries);
  file_start_ = 0;
}

SourceSearch::~SourceSearch() {
  if (searching_) DosFindClose(handle_);
  CloseLnk();
}

void SourceSearch::CloseLnk() {
  if (lnk_handle_ != 0) DosClose(lnk_handle_);
  lnk_handle_ = 0;
}

namespace {

bool EndsWithLnk(std::string_view name) {
  if (name.size() < 5) return false;
  std::string tail(name.substr(name.size() - 4));
  UpperCaseAscii(&tail);
  return tail == ".LNK";
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Folders, and what the search marks as a system file of no size: a pipe, a
// device or a socket (reading one could wait for ever).
bool IsNoSourceFile(const FindEntry& e) {
  return (e.attr & kAttrDirectory) != 0 || ((e.attr & kAttrSystem) != 0 && e.size == 0);
}

}  // namespace

bool SourceSearch::NextSourceFile(std::string_view argument, std::string* name) {
  bool found = false;
  if (!started_) {
    started_ = true;
    FindEntry entry;
    uint16_t count = 1;
    handle_ = SearchHandle();
    uint16_t rc = DosFindFirst(argument, &handle_, 0x35, std::span<FindEntry>(&entry, 1), &count);
    if (rc != 0) {
      WriteMessage("ZELCVW201 : SOURCE FILE NOT FOUND !! rc=%d\n", rc);
      return false;
    }
    searching_ = true;
    const bool wildcard = argument.find_first_of("*?") != std::string_view::npos;
    if ((entry.attr & kAttrDirectory) && !wildcard) {
      std::string path(argument);
      path += "\\*.c";
      prefix_ = std::string(argument) + "\\";
      DosFindClose(handle_);
      searching_ = false;
      handle_ = SearchHandle();
      count = 1;
      rc = DosFindFirst(path, &handle_, 0x25, std::span<FindEntry>(&entry, 1), &count);
      if (rc == 0) {
        searching_ = true;
        rc = PassOver(&entry);
      }
      if (rc != 0) {
        WriteMessage("ZELCVW201 : SOURCE FILE NOT FOUND !! rc=%d\n", rc);
        return false;
      }
      *name = prefix_ + entry.name;
      found = true;
    } else {
      std::string_view copied = argument.substr(0, argument.find_first_of("*?"));
      size_t sep = copied.find_last_of("\\/");
      prefix_ =
          sep == std::string_view::npos ? std::string() : std::string(copied.substr(0, sep + 1));
      // A file named on the command line is read whatever it is; of those a
      // wildcard matches, folders, pipes and devices are passed over. When
      // nothing is left, nothing was found.
      if (wildcard) rc = PassOver(&entry);
      if (rc != 0) {
        WriteMessage("ZELCVW201 : SOURCE FILE NOT FOUND !! rc=%d\n", rc);
        return false;
      }
      if (EndsWithLnk(entry.name)) {
        // The response file found (a wildcard may have named it).
        DosFindClose(handle_);
        searching_ = false;
        lnk_mode_ = true;
        lnk_name_ = prefix_ + entry.name;
        found = ReadLnkName(name);
      } else {
        *name = prefix_ + entry.name;
        found = true;
      }
    }
  } else if (lnk_mode_) {
    found = ReadLnkName(name);
  } else if (searching_) {
    FindEntry entry;
    uint16_t count = 1;
    uint16_t rc = DosFindNext(handle_, std::span<FindEntry>(&entry, 1), &count);
    if (rc == 0 && count == 0) rc = rc::kNoMoreFiles;
    if (rc != 0) {
      DosFindClose(handle_);
      searching_ = false;
    } else {
      rc = PassOver(&entry);
    }
    if (rc == 0) {
      *name = prefix_ + entry.name;
      found = true;
    }
  }
  if (found) std::fprintf(stderr, "C SOURCE FILE NAME : %s\n", name->c_str());
  return found;
}

uint16_t SourceSearch::PassOver(FindEntry* entry) {
  while (IsNoSourceFile(*entry)) {
    uint16_t count = 1;
    uint16_t rc = DosFindNext(handle_, std::span<FindEntry>(entry, 1), &count);
    if (rc == 0 && count == 0) rc = rc::kNoMoreFiles;
    if (rc != 0) {
      DosFindClose(handle_);
      searching_ = false;
      return rc;
    }
  }
  return 0;
}

bool SourceSearch::ReadLnkName(std::string* name) {
  if (lnk_done_) return false;
  if (lnk_handle_ == 0) {
    uint16_t action = 0;
    uint16_t rc = DosOpen(lnk_name_, &lnk_handle_, &action, 0, 0, kExistOpen | kMissingFail,
                          kAccessRead | 0x10);
    if (rc != 0) {
      lnk_handle_ = 0;
      lnk_done_ = true;
      WriteMessage("ZELCVW205 : .LNK FILE OPEN ERROR !! rc=%d\n", rc);
      return false;
    }
  }
  // The file is read afresh from the saved offset on every call.
  char chunk[kReadChunk];
  uint32_t count = 0;
  size_t at = 0;
  auto refill = [&]() {
    lnk_offset_ += at;
    at = 0;
    uint16_t rc = DosChgFilePtr(lnk_handle_, static_cast<int64_t>(lnk_offset_), 0, nullptr);
    if (rc == 0) rc = DosRead(lnk_handle_, chunk, sizeof chunk, &count);
    if (rc != 0) {
      // A read that fails is no end of the list: the modules after it
      // would be left out without a word.
      WriteMessage("ZELCVW004 : DATA READ ERROR !! rc=%d\n", rc);
      failure_ = rc;
      return false;
    }
    return count > 0;
  };
  auto end = [&]() {
    CloseLnk();
    lnk_done_ = true;
    return false;
  };
  if (!refill()) return end();
  for (;;) {
    if (at >= count && !refill()) return end();
    const unsigned char c = static_cast<unsigned char>(chunk[at]);
    if (IsLetter(c)) {
      continuation_ = false;
      std::string module;
      bool file_end = false;
      for (;;) {
        if (at >= count && !refill()) {
          file_end = true;
          break;
        }
        const unsigned char m = static_cast<unsigned char>(chunk[at]);
        if (m <= 0x20 || m == '.' || m == '+' || m == '/' || m == '-' || m == ',') break;
        module.push_back(static_cast<char>(m));
        ++at;
      }
      // An extension is passed over with its name.
      if (!file_end && chunk[at] == '.') {
        ++at;
        for (;;) {
          if (at >= count && !refill()) break;
          const unsigned char m = static_cast<unsigned char>(chunk[at]);
          if (!IsLetter(m) && !IsDigit(m)) break;
          ++at;
        }
      }
      lnk_offset_ += at;
      if (file_end) lnk_done_ = true;
      *name = module + ".C";
      if (file_end) CloseLnk();
      return true;
    }
    if (c == '+') {
      continuation_ = true;
      ++at;
    } else if (c == '\n') {
      if (!continuation_) return end();
      ++at;
    } else if (c == 0x1A || c == ',') {
      return end();
    } else if (c == '/' || c == '-') {
      ++at;
      for (;;) {
        if (at >= count && !refill()) return end();
        if (!IsLetter(static_cast<unsigned char>(chunk[at]))) break;
        ++at;
      }
    } else {
      ++at;
    }
  }
}

}  // namespace cvw
