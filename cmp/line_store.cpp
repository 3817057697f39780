#include "cmp/line_store.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "platform/dos.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelcmp {
namespace {

// Share mode "deny read and write".
constexpr uint16_t kDenyReadWrite = 0x10;
// Reads go in pieces of this size into one page-aligned buffer that holds
// the whole file; records point into it, so no line is copied.
constexpr uint32_t kReadPiece = 1u << 18;

// Where the line at `pos` ends: its line feed, the end-of-file mark, or
// `size` when the file ends first.
size_t LineEnd(const unsigned char* bytes, size_t pos, size_t eof_mark, size_t size) {
  const void* lf = std::memchr(bytes + pos, '\n', eof_mark - pos);
  if (lf != nullptr) return static_cast<size_t>(static_cast<const unsigned char*>(lf) - bytes);
  return eof_mark < size ? eof_mark : size;
}

// What the whole-file loader needs to know before it makes records: where
// the first end-of-file mark stands (`size` when there is none) and how many
// line feeds come in front of it.
struct FileShape {
  size_t eof_mark;
  size_t line_ends;
};

#if defined(__SSE2__)
// Bit i is set where byte i of the 64 at `p` is a line feed.
inline uint64_t LineFeedMask64(const unsigned char* p) {
  const __m128i lf = _mm_set1_epi8('\n');
  uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    mask |= static_cast<uint64_t>(bits) << (16 * i);
  }
  return mask;
}

// The shape of the file, 64 bytes at a step: the line feeds are counted in
// byte lanes (each lane gains at most 4 a step, so they are summed up every
// 63 steps, before one can pass 255), and the step that holds the mark is
// counted by bytes up to it.
FileShape ShapeOf(const unsigned char* bytes, size_t size) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i mark = _mm_set1_epi8(0x1A);
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;  // two 64-bit sums
  size_t pos = 0;
  while (pos + 64 <= size) {
    __m128i lanes = zero;
    bool marked = false;
    for (int step = 0; step < 63 && pos + 64 <= size; ++step) {
      const auto* p = reinterpret_cast<const __m128i*>(bytes + pos);
      __m128i v0 = _mm_loadu_si128(p);
      __m128i v1 = _mm_loadu_si128(p + 1);
      __m128i v2 = _mm_loadu_si128(p + 2);
      __m128i v3 = _mm_loadu_si128(p + 3);
      __m128i marks = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(v0, mark), _mm_cmpeq_epi8(v1, mark)),
          _mm_or_si128(_mm_cmpeq_epi8(v2, mark), _mm_cmpeq_epi8(v3, mark)));
      if (_mm_movemask_epi8(marks) != 0) {
        marked = true;
        break;
      }
      // A line feed compares as -1, so subtracting counts it.
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v0, lf));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v1, lf));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v2, lf));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v3, lf));
      pos += 64;
    }
    total = _mm_add_epi64(total, _mm_sad_epu8(lanes, zero));
    if (marked) break;
  }
  auto count = static_cast<size_t>(_mm_cvtsi128_si64(total)) +
               static_cast<size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
  for (; pos < size; ++pos) {
    if (bytes[pos] == 0x1A) return {pos, count};
    count += bytes[pos] == '\n';
  }
  return {size, count};
}
#else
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

inline uint64_t LineFeedMask64(const unsigned char* p) {
  uint64_t mask = 0;
  for (int i = 0; i < 64; ++i) mask |= static_cast<uint64_t>(p[i] == '\n') << i;
  return mask;
}

FileShape ShapeOf(const unsigned char* bytes, size_t size) {
  const void* mark = std::memchr(bytes, 0x1A, size);
  size_t eof_mark =
      mark ? static_cast<size_t>(static_cast<const unsigned char*>(mark) - bytes) : size;
  return {eof_mark, CountLineFeeds(bytes, eof_mark)};
}
#endif

// The records of a file loaded whole, as the range loop below makes them
// for one range that covers every line: a record per line end (its text up
// to and with the line feed, or the end-of-file mark that ends the file),
// the last line without a line end, or an empty final record; all in one
// chain. The records' room is reserved.
__attribute__((flatten)) void StoreWholeFile(const unsigned char* bytes, size_t eof_mark,
                                             size_t size, LineStore* store) {
  auto& recs = store->records;
  // Records are made in a small batch that stays in the cache, where only
  // the fields that differ from line to line are written, and the batch is
  // copied to the store as a whole: made one by one in the store, every
  // record costs the store's bookkeeping and a write of all its fields.
  constexpr int kBatch = 128;
  LineRecord batch[kBatch];
  for (LineRecord& rec : batch) rec.links = kLinkNext | kLinkPrev;
  int used = 0;
  uint32_t k = 1;
  size_t pos = 0;
  auto line_to = [&](size_t end) {
    LineRecord& rec = batch[used];
    rec.lineNo = k++;
    rec.text = static_cast<uint32_t>(pos);
    rec.length = static_cast<uint32_t>(end + 2 - pos);
    pos = end + 1;
    if (++used == kBatch) {
      recs.insert(recs.end(), batch, batch + kBatch);
      used = 0;
    }
  };
  // The line feeds of each 64 bytes come as the set bits of a mask, so the
  // loop does not stop at every byte, nor guess wrong at every line end.
  size_t block = 0;
  for (; block + 64 <= eof_mark; block += 64) {
    for (uint64_t bits = LineFeedMask64(bytes + block); bits != 0; bits &= bits - 1) {
      line_to(block + static_cast<size_t>(std::countr_zero(bits)));
    }
  }
  for (; block < eof_mark; ++block) {
    if (bytes[block] == '\n') line_to(block);
  }
  if (eof_mark < size) {
    // The last line ends with the mark, which is part of its text.
    line_to(eof_mark);
  } else {
    // The last line without a line end, or the empty final record: its
    // text runs to the end of the file (size - 1 wraps for an empty one).
    line_to(size - 1);
  }
  recs.insert(recs.end(), batch, batch + used);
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
                       FileShape* shape, const Io& io) {
  // Each piece is measured as soon as it has come, while it is still in the
  // cache.
  bool marked = false;
  *shape = {0, 0};
  auto measure = [&](const unsigned char* piece, size_t at, size_t count) {
    if (marked) return;
    FileShape part = ShapeOf(piece, count);
    shape->line_ends += part.line_ends;
    marked = part.eof_mark < count;
    shape->eof_mark = at + part.eof_mark;
  };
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
    measure(buffer + used, used, done);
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
  FileShape shape;
  code = ReadWholeFile(handle, data->MaxFileBytes, &bytes, &size, &shape, io);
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
      size_t eof_mark = shape.eof_mark;
      if (ranges.Start(slot, 0) == 1 && ranges.End(slot, 0) == kWholeFile) {
        // Every record reserved is made.
        recs.reserve(shape.line_ends + 1);
        AskLargePages(recs.data(), recs.capacity() * sizeof(LineRecord));
        StoreWholeFile(bytes, eof_mark, size, &store);
        data->ListHeads[slot][0] = 0;
        if (stack_line == StackLine::kPrint) {
          std::fprintf(io.err, "ENDED DATA STACK %d\n", slot + 1);
        }
        return code;
      }
      recs.reserve(RangeRecordBound(*data, slot, shape.line_ends + 1));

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
