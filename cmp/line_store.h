// Line records, range tables and the loader that fills them from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zelcmp {

// "No record": the end of a chain, a line without partner.
inline constexpr uint32_t kNone = 0xFFFFFFFFu;
// Ranges and blocks: 48 of each, the last one also scratch for the refinement.
inline constexpr int kRangeCount = 48;
inline constexpr int kScratchRange = 47;
// The end of a range that covers the whole file. Line numbers are 32-bit here,
// so files of more than 65535 lines are loaded whole.
inline constexpr uint32_t kWholeFile = 0xFFFFFFFFu;
// A file of this many bytes or more is not held: record offsets are 32-bit.
// Input that has no size to ask for (a pipe, a device) is held to the same
// bound while it is read, so that endless input ends with the memory
// message before the memory runs out.
inline constexpr size_t kMaxFileBytes = 0xFFFFFFF0u;

inline constexpr uint8_t kStateSame = 0x88;
inline constexpr uint8_t kStateMoved = 0x44;
inline constexpr uint8_t kStateDeleted = 0x11;
inline constexpr uint8_t kStateAdded = 0x22;

// One stored line. A chain is a run of records that follow each other in
// the store, so the links to the previous and the next line of a chain are
// two bits (see LineStore::Next); partner is a record index in the other
// file's store.
struct LineRecord {
  uint32_t partner = kNone;
  uint32_t lineNo = 0;
  // Text bytes including the terminating NUL (which is not stored: the text
  // ends at length - 1).
  uint32_t length = 0;
  uint32_t partnerLineNo = 0;
  uint32_t runLength = 0;
  // Offset of the text in the store's bytes (files of up to 4 GiB).
  uint32_t text = 0;
  uint8_t state = 0;
  uint8_t links = 0;  // kLinkNext, kLinkPrev
};

inline constexpr uint8_t kLinkNext = 0x01;
inline constexpr uint8_t kLinkPrev = 0x02;

// The bytes of one file and its line records.
class LineStore {
 public:
  LineStore() = default;
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;
  ~LineStore();

  std::vector<LineRecord, LargeBufferAllocator<LineRecord>> records;

  LineRecord& operator[](uint32_t index) { return records[index]; }
  const LineRecord& operator[](uint32_t index) const { return records[index]; }
  // The next and the previous line of record i's chain, or kNone.
  uint32_t Next(uint32_t i) const { return records[i].links & kLinkNext ? i + 1 : kNone; }
  uint32_t Prev(uint32_t i) const { return records[i].links & kLinkPrev ? i - 1 : kNone; }
  // Links record i to `next`, which is i + 1, or ends its chain (kNone).
  void SetNext(uint32_t i, uint32_t next) { SetLink(i, kLinkNext, next != kNone); }
  // Links record i back to `prev`, which is i - 1, or starts a chain (kNone).
  void SetPrev(uint32_t i, uint32_t prev) { SetLink(i, kLinkPrev, prev != kNone); }

  // The text of a record; its byte at length - 1 is the (virtual) NUL.
  const unsigned char* Text(const LineRecord& r) const { return bytes_ + r.text; }
  // Takes ownership of a file buffer (from AllocFileBuffer or AllocLargeBuffer).
  void Adopt(unsigned char* bytes, size_t size);
  void Release();

 private:
  void SetLink(uint32_t i, uint8_t link, bool on) {
    records[i].links = static_cast<uint8_t>(on ? records[i].links | link : records[i].links & ~link);
  }

  unsigned char* bytes_ = nullptr;
  size_t size_ = 0;
};

// Which lines of each file are loaded: range i of file 0 covers
// oldStart[i]..oldEnd[i]. A start of 0 marks an entry not in use.
struct RangeTable {
  uint32_t oldStart[kRangeCount] = {};
  uint32_t oldEnd[kRangeCount] = {};
  uint32_t newStart[kRangeCount] = {};
  uint32_t newEnd[kRangeCount] = {};
  void Clear() { *this = RangeTable(); }
  uint32_t Start(int slot, int i) const { return slot == 0 ? oldStart[i] : newStart[i]; }
  uint32_t End(int slot, int i) const { return slot == 0 ? oldEnd[i] : newEnd[i]; }
};

// Where reports, messages and typed input go.
struct Io {
  FILE* in = stdin;
  FILE* out = stdout;
  FILE* err = stderr;
};

// The loaded files, their chains and ranges: what the compare modes share.
struct CompareData {
  LineStore stores[2];
  uint32_t ListHeads[2][kRangeCount];
  RangeTable ranges;
  int LastRange = 0;
  // The size bound of LoadFile: kMaxFileBytes (tests lower it, to show it
  // without gigabytes of input).
  size_t MaxFileBytes = kMaxFileBytes;
  // Module name of each block ("" until set).
  std::string ModuleNames[kRangeCount];
  CompareData() { ClearHeads(); }
  void ClearHeads() {
    for (auto& side : ListHeads)
      for (auto& head : side) head = kNone;
  }
};

// Whether loading ends with its "ENDED DATA STACK" line (the step count
// loads quietly).
enum class StackLine { kPrint, kQuiet };

// Reads the lines of every range of `slot` (0 old, 1 new) of `name` into the
// slot's store and fills ListHeads[slot]. Returns 0, or the open, read or
// memory error code after printing its message on `io.err`.
uint16_t LoadFile(const char* name, int slot, CompareData* data, const Io& io,
                  StackLine stack_line);
// Frees the slot's store; its chains are gone.
void ReleaseStore(int slot, CompareData* data);

}  // namespace zelcmp
