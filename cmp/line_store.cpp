#include "cmp/line_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/dos.h"

namespace zelcmp {
namespace {

// Share mode "deny read and write".
constexpr uint16_t kDenyReadWrite = 0x10;
// Reads go in pieces of this size into one page-aligned buffer that holds
// the whole file; records point into it, so no line is copied.
constexpr uint32_t kReadPiece = 1u << 20;

// Where the line at `pos` ends: its line feed, the end-of-file mark, or
// `size` when the file ends first.
size_t LineEnd(const unsigned char* bytes, size_t pos, size_t eof_mark, size_t size) {
  const void* lf = std::memchr(bytes + pos, '\n', eof_mark - pos);
  if (lf != nullptr) return static_cast<size_t>(static_cast<const unsigned char*>(lf) - bytes);
  return eof_mark < size ? eof_mark : size;
}

// The line feeds among `size` bytes, eight bytes at a step.
size_t CountLineFeeds(const unsigned char* bytes, size_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t count = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    uint64_t x = word ^ (kOnes * '\n');  // a zero byte for each line feed
    // The high bit of each byte that is not zero; no carry crosses a byte.
    uint64_t nonzero = ((x & kLow7) + kLow7) | x;
    // One per line feed in each byte, summed into the top byte.
    count += static_cast<size_t>(((~nonzero & kHigh) >> 7) * kOnes >> 56);
  }
  for (; i < size; ++i) count += bytes[i] == '\n';
  return count;
}

// The first line feed in [pos, limit), or limit: eight bytes at a step
// (the lowest byte whose difference from a line feed is zero marks it).
size_t FindLineFeed(const unsigned char* bytes, size_t pos, size_t limit) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  for (; pos + 8 <= limit; pos += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + pos, 8);
    uint64_t x = word ^ (kOnes * '\n');
    uint64_t zero = (x - kOnes) & ~x & kHigh;
    if (zero != 0) return pos + static_cast<size_t>(std::countr_zero(zero)) / 8;
  }
  while (pos < limit && bytes[pos] != '\n') ++pos;
  return pos;
}

// The records of a file loaded whole, as the range loop below makes them
// for one range that covers every line: a record per line end (its text up
// to and with the line feed, or the end-of-file mark that ends the file),
// the last line without a line end, or an empty final record; all in one
// chain. The records' room is reserved.
__attribute__((flatten)) void StoreWholeFile(const unsigned char* bytes, size_t eof_mark,
                                             size_t size, LineStore* store) {
  auto& recs = store->records;
  LineRecord rec;
  rec.links = kLinkNext | kLinkPrev;
  uint32_t k = 1;
  size_t pos = 0;
  for (;;) {
    rec.lineNo = k;
    rec.text = static_cast<uint32_t>(pos);
    if (pos == size) {
      rec.length = 1;
      recs.push_back(rec);
      break;
    }
    size_t end = FindLineFeed(bytes, pos, eof_mark);
    if (end == eof_mark && eof_mark == size) {
      rec.length = static_cast<uint32_t>(size - pos) + 1;
      recs.push_back(rec);
      break;
    }
    rec.length = static_cast<uint32_t>(end + 1 - pos) + 1;
    recs.push_back(rec);
    ++k;
    pos = end + 1;
    if (end == eof_mark) break;
  }
  recs.front().links &= static_cast<uint8_t>(~kLinkPrev);
  recs.back().links &= static_cast<uint8_t>(~kLinkNext);
}

// The records the range loop below can make for `slot`: one to begin with
// and one more for each line it stores (of `lines` at most), so that a few
// ranges of a big file reserve no more than their lines need.
size_t RangeRecordBound(const CompareData& data, int slot, size_t lines) {
  uint64_t bound = 1;
  for (int j = 0; j < kRangeCount && (j == 0 || j <= data.LastRange); ++j) {
    uint64_t start = data.ranges.Start(slot, j);
    uint64_t end = data.ranges.End(slot, j);
    if (start != 0 && start <= end) bound += std::min<uint64_t>(end - start + 1, lines);
  }
  return static_cast<size_t>(std::min<uint64_t>(bound, lines + 2));
}

void PrintMemoryError(const Io& io) { std::fprintf(io.err, "ZELCMP003 : MEMORY ALLOCATE ERROR\n"); }

// Reads the whole file into a page-aligned buffer. `*size` gets the bytes
// read; on a read error the bytes read so far stay and the code is returned.
// A file of `limit` bytes or more gives the memory error: a file that says
// its size before a byte is read, any other input (a pipe, a device) as
// soon as that many bytes have come, so endless input stops there.
uint16_t ReadWholeFile(FileHandle handle, size_t limit, unsigned char** bytes, size_t* size,
                       const Io& io) {
  FileStatus status;
  size_t capacity = 0;
  if (DosQFileInfo(handle, 1, &status) == 0) {
    if (status.size >= limit) {
      PrintMemoryError(io);
      return rc::kNotEnoughMemory;
    }
    capacity = static_cast<size_t>(status.size);
  }
  capacity += 1;
  auto* buffer = static_cast<unsigned char*>(AllocLargeBuffer(capacity));
  if (buffer == nullptr) {
    PrintMemoryError(io);
    return rc::kNotEnoughMemory;
  }
  // The file fills the buffer it said it needs (the last byte, kept for
  // growth, only in part).
  AskLargePages(buffer, capacity - 1);
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      // The file grew since its size was asked for, or has no size to ask.
      // The buffer grows up to the bound and no further.
      size_t bigger = capacity < limit / 2 ? capacity * 2 : limit;
      auto* grown =
          capacity < limit ? static_cast<unsigned char*>(AllocLargeBuffer(bigger)) : nullptr;
      if (grown == nullptr) {
        FreeFileBuffer(buffer);
        PrintMemoryError(io);
        return rc::kNotEnoughMemory;
      }
      std::memcpy(grown, buffer, used);
      FreeFileBuffer(buffer);
      buffer = grown;
      capacity = bigger;
    }
    size_t room = capacity - used;
    uint32_t want = room > kReadPiece ? kReadPiece : static_cast<uint32_t>(room);
    uint32_t done = 0;
    uint16_t code = DosRead(handle, buffer + used, want, &done);
    if (code != 0) {
      std::fprintf(io.err, "ZELCMP004 : DATA READ ERROR\n");
      *bytes = buffer;
      *size = used;
      return code;
    }
    used += done;
    if (done < want) break;
  }
  *bytes = buffer;
  *size = used;
  return 0;
}

}  // namespace

LineStore::~LineStore() { Release(); }

void LineStore::Adopt(unsigned char* bytes, size_t size) {
  Release();
  bytes_ = bytes;
  size_ = size;
}

void LineStore::Release() {
  if (bytes_ != nullptr) FreeFileBuffer(bytes_);
  bytes_ = nullptr;
  size_ = 0;
  decltype(records)().swap(records);
}

void ReleaseStore(int slot, CompareData* data) { data->stores[slot].Release(); }

uint16_t LoadFile(const char* name, int slot, CompareData* data, const Io& io,
                  StackLine stack_line) {
  LineStore& store = data->stores[slot];
  store.Release();
  for (auto& head : data->ListHeads[slot]) head = kNone;

  FileHandle handle = 0;
  uint16_t action = 0;
  uint16_t code = DosOpen(name, &handle, &action, 0, 0, kExistOpen | kMissingFail,
                          kAccessRead | kDenyReadWrite);
  if (code != 0) {
    std::fprintf(io.err, "ZELCMP002 : FILE %d OPEN ERROR!!!\n", slot + 1);
    return code;
  }
  unsigned char* bytes = nullptr;
  size_t size = 0;
  code = ReadWholeFile(handle, data->MaxFileBytes, &bytes, &size, io);
  DosClose(handle);
  if (bytes != nullptr) store.Adopt(bytes, size);

  if (code != rc::kNotEnoughMemory && size >= data->MaxFileBytes) {
    // Record offsets are 32-bit.
    PrintMemoryError(io);
    code = rc::kNotEnoughMemory;
  }
  if (code != rc::kNotEnoughMemory) {
    try {
      const RangeTable& ranges = data->ranges;
      auto& recs = store.records;
      // One record per line end, the final record and the chain starts.
      // Nothing after the first end-of-file mark is read.
      const void* mark = std::memchr(bytes, 0x1A, size);
      size_t eof_mark =
          mark ? static_cast<size_t>(static_cast<const unsigned char*>(mark) - bytes) : size;
      size_t line_ends = CountLineFeeds(bytes, eof_mark);
      if (ranges.Start(slot, 0) == 1 && ranges.End(slot, 0) == kWholeFile) {
        // Every record reserved is made.
        recs.reserve(line_ends + 1);
        AskLargePages(recs.data(), recs.capacity() * sizeof(LineRecord));
        StoreWholeFile(bytes, eof_mark, size, &store);
        data->ListHeads[slot][0] = 0;
        if (stack_line == StackLine::kPrint) {
          std::fprintf(io.err, "ENDED DATA STACK %d\n", slot + 1);
        }
        return code;
      }
      recs.reserve(RangeRecordBound(*data, slot, line_ends + 1));

      uint32_t k = 1;
      int j = 0;
      size_t pos = 0;
      bool finished = false;
      uint32_t stored = 0;  // text bytes of the current record so far
      bool closed = false;  // the current record has its length
      auto start_record = [&]() -> uint32_t {
        LineRecord r;
        r.lineNo = k;
        r.text = static_cast<uint32_t>(pos);
        recs.push_back(r);
        stored = 0;
        closed = false;
        return static_cast<uint32_t>(recs.size() - 1);
      };
      auto close_record = [&](uint32_t cur) {
        recs[cur].length = stored + 1;
        closed = true;
      };
      uint32_t cur = start_record();
      data->ListHeads[slot][0] = cur;

      while (!finished) {
        // Skip the lines in front of the range.
        while (ranges.Start(slot, j) > k && !finished) {
          size_t end = LineEnd(bytes, pos, eof_mark, size);
          if (end == size) {
            pos = size;
            finished = true;
            break;
          }
          pos = end + 1;
          ++k;
          if (end == eof_mark) finished = true;
        }
        // Store the lines of the range.
        while (!finished && ranges.Start(slot, j) <= k && k <= ranges.End(slot, j)) {
          if (pos == size) {
            // The end of the file finishes the current record as a line.
            close_record(cur);
            ++k;
            finished = true;
            break;
          }
          if (stored == 0) {
            recs[cur].lineNo = k;
            recs[cur].text = static_cast<uint32_t>(pos);
          }
          size_t end = LineEnd(bytes, pos, eof_mark, size);
          if (end == size) {
            // The last line has no line end.
            stored += static_cast<uint32_t>(size - pos);
            pos = size;
            continue;
          }
          stored += static_cast<uint32_t>(end + 1 - pos);
          pos = end + 1;
          close_record(cur);
          ++k;
          if (end == eof_mark) {
            finished = true;
            break;
          }
          uint32_t fresh = start_record();
          if (k <= ranges.End(slot, j)) {
            store.SetNext(cur, fresh);
            store.SetPrev(fresh, cur);
          }
          cur = fresh;
        }
        if (!finished && k > ranges.Start(slot, j)) {
          ++j;
          if (j > data->LastRange || j >= kRangeCount) {
            finished = true;
          } else {
            data->ListHeads[slot][j] = cur;
          }
        }
      }
      // A record left open by a 0x1A or a read error in front of its range
      // still ends as a line, so that every chain record has its length.
      if (!closed) close_record(cur);
    } catch (const std::bad_alloc&) {
      PrintMemoryError(io);
      code = rc::kNotEnoughMemory;
    }
  }
  if (stack_line == StackLine::kPrint) std::fprintf(io.err, "ENDED DATA STACK %d\n", slot + 1);
  return code;
}

}  // namespace zelcmp
