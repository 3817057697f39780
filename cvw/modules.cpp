#include "cvw/modules.h"

#include <cstdio>

#include "platform/dos.h"

namespace cvw {

void ModuleTable::AddFileEntry(std::string_view base_name, uint32_t record) {
  ModuleEntry e;
  e.ref_record = record;
  e.level = kLevelFile;
  e.name = std::string(base_name.substr(0, kModuleTextMax - 1));
  entries.push_back(std::move(e));
  file_start_ = entries.size();
}

void ModuleTable::AddModuleRef(std::string_view name, const LineStore& store, size_t record,
                               size_t paren, uint8_t level) {
  ModuleEntry e;
  e.ref_record = static_cast<uint32_t>(record);
  e.ref_paren = static_cast<int64_t>(paren);
  e.level = level;
  e.name = std::string(name);
  // A comment after the "(" on the same line is kept with the name: capture
  // starts at the first character of a comment that is neither a blank nor
  // "*", and several comments are joined.
  const size_t room = kModuleTextMax - (e.name.size() + 1);
  const std::string_view text = store.Text(record);
  enum { kOff, kWaiting, kOn } capture = kOff;
  unsigned char prev = ' ';
  for (size_t i = paren; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '/' && prev == '*') capture = kOff;
    if (capture == kOn && e.comment.size() < room) {
      e.comment.push_back(prev < 0x20 ? ' ' : static_cast<char>(prev));
    }
    if (c == '*' && prev == '/') {
      capture = kWaiting;
    } else if (capture == kWaiting && c != ' ' && c != '*') {
      capture = kOn;
    }
    prev = c;
  }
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

int ModuleTable::CollectModules(const LineStore& store) {
  if (entries.empty()) return 0xFFFF;
  long current = -1;
  for (size_t e = file_start_; e < entries.size(); ++e) {
    ModuleEntry& entry = entries[e];
    if (entry.level == kLevelFile) continue;
    if (entry.level == kLevelDefinition) {
      entry.state = IsDefinition(store, entry.ref_record, static_cast<size_t>(entry.ref_paren));
      if (entry.state) current = static_cast<long>(e);
      continue;
    }
    if (current < 0) {
      entry.state = 0;
      continue;
    }
    // Only the first call of a name inside one definition counts.
    entry.state = 0xFF;
    for (size_t k = static_cast<size_t>(current) + 1; k < e; ++k) {
      if (entries[k].name == entry.name) {
        entry.state = 0;
        break;
      }
    }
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
      if (rc != 0) {
        WriteMessage("ZELCVW201 : SOURCE FILE NOT FOUND !! rc=%d\n", rc);
        return false;
      }
      searching_ = true;
      *name = prefix_ + entry.name;
      found = true;
    } else {
      std::string_view copied = argument.substr(0, argument.find_first_of("*?"));
      size_t sep = copied.find_last_of("\\/");
      prefix_ =
          sep == std::string_view::npos ? std::string() : std::string(copied.substr(0, sep + 1));
      // Directories that match a wildcard are no source files.
      while (entry.attr & kAttrDirectory) {
        count = 1;
        if (DosFindNext(handle_, std::span<FindEntry>(&entry, 1), &count) != 0 || count == 0) {
          DosFindClose(handle_);
          searching_ = false;
          return false;
        }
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
    while (rc == 0 && count > 0 && (entry.attr & kAttrDirectory)) {
      count = 1;
      rc = DosFindNext(handle_, std::span<FindEntry>(&entry, 1), &count);
    }
    if (rc != 0 || count == 0) {
      DosFindClose(handle_);
      searching_ = false;
    } else {
      *name = prefix_ + entry.name;
      found = true;
    }
  }
  if (found) std::fprintf(stderr, "C SOURCE FILE NAME : %s\n", name->c_str());
  return found;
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
    if (DosChgFilePtr(lnk_handle_, static_cast<int64_t>(lnk_offset_), 0, nullptr) != 0)
      return false;
    return DosRead(lnk_handle_, chunk, sizeof chunk, &count) == 0 && count > 0;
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
