#include "cvw/source_store.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>

#include "cvw/byte_masks.h"
#include "cvw/modules.h"
#include "cvw/scanner.h"
#include "platform/dos.h"

namespace cvw {

TextBlock::~TextBlock() { FreeFileBuffer(data_); }

TextBlock::TextBlock(TextBlock&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
  other.data_ = nullptr;
  other.size_ = other.capacity_ = 0;
}

TextBlock& TextBlock::operator=(TextBlock&& other) noexcept {
  if (this != &other) {
    FreeFileBuffer(data_);
    data_ = other.data_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  return *this;
}

void TextBlock::Reserve(size_t capacity, size_t expected) {
  if (capacity <= capacity_) return;
  // Records hold 32-bit offsets into the block.
  if (capacity > kMaxSourceBytes) throw std::bad_alloc();
  char* grown = static_cast<char*>(AllocLargeBuffer(capacity + kTextPadding));
  if (grown == nullptr) throw std::bad_alloc();
  // The bytes held are copied in, the expected ones read in, and the
  // padding after them written by Terminate.
  AskLargePages(grown, std::max(size_, expected) + kTextPadding);
  if (size_ > 0) std::memcpy(grown, data_, size_);
  FreeFileBuffer(data_);
  data_ = grown;
  capacity_ = (capacity + kTextPadding + 4095) / 4096 * 4096 - kTextPadding;
}

void TextBlock::Append(const char* bytes, size_t size) {
  if (size > SpareSize()) Reserve(size_ + size > 2 * capacity_ ? size_ + size : 2 * capacity_);
  if (size > 0) std::memcpy(data_ + size_, bytes, size);
  size_ += size;
}

void TextBlock::Terminate() {
  if (data_ == nullptr) Reserve(1);
  data_[size_] = '\n';
  std::memset(data_ + size_ + 1, 0, kTextPadding - 1);
}

void TextBlock::Release() {
  FreeFileBuffer(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void BuildRecords(Settings* settings, LineStore* store, ModuleTable* modules) {
  store->records.clear();
  if (store->text.size() == 0) return;
  store->text.Terminate();
  const char* const data = store->text.data();
  const size_t size = store->text.size();
  // Lines of C average well over 16 bytes; the vector grows past a guess
  // that is short.
  store->records.reserve(size / 16 + 16);
  // The records take large pages as far as they will fill them (a large
  // page is filled in whole at its first touch): the whole pages that nine
  // tenths of as many records fill as the first 64 KiB of text has line
  // feeds for its size. Not while the scan collects module references,
  // which grow beside the records: a large page filled in whole at the
  // first record would raise the peak of the two.
  const size_t sample = std::min<size_t>(size / 64 * 64, 64 * 1024);
  if (modules == nullptr && sample > 0 &&
      (size / 16 + 16) * sizeof(LineRecord) >= kLargePageSize) {
    size_t feeds = 0;
    for (size_t base = 0; base < sample; base += 64) {
      feeds += static_cast<size_t>(std::popcount(LineFeedMask64(data + base)));
    }
    const double expected = 0.9 * static_cast<double>(size) / sample * feeds;
    AskLargePages(store->records.data(),
                  std::min(static_cast<size_t>(expected) * sizeof(LineRecord),
                           store->records.capacity() * sizeof(LineRecord)));
  }
  if (ScanWholeText(store, settings, modules)) return;
  ScanState state;
  auto add_line = [&](size_t start, size_t end) {
    LineRecord rec;
    rec.offset = static_cast<uint32_t>(start);
    rec.length = static_cast<uint32_t>(end - start);
    store->records.push_back(rec);
    ScanLine(store, store->records.size() - 1, &state, settings, modules);
  };
  size_t start = 0;
  // A Ctrl-Z ends a line as a line feed does; most files hold none, and
  // their line feeds are found 64 bytes at a time.
  if (std::memchr(data, 0x1A, size) == nullptr) {
    for (size_t base = 0; base < size; base += 64) {
      uint64_t feeds = LineFeedMask64(data + base);
      // The line feed of Terminate is no line end.
      if (size - base < 64) feeds &= (uint64_t{1} << (size - base)) - 1;
      for (; feeds != 0; feeds &= feeds - 1) {
        const size_t end = base + static_cast<size_t>(std::countr_zero(feeds)) + 1;
        add_line(start, end);
        start = end;
      }
    }
  } else {
    for (;;) {
      const size_t left = size - start;
      const char* stop = static_cast<const char*>(std::memchr(data + start, '\n', left));
      const size_t span = stop ? static_cast<size_t>(stop - (data + start)) : left;
      if (const void* eof = std::memchr(data + start, 0x1A, span)) {
        stop = static_cast<const char*>(eof);
      }
      if (stop == nullptr) break;
      const size_t end = static_cast<size_t>(stop - data) + 1;
      add_line(start, end);
      start = end;
    }
  }
  // The text ran out: the rest is the last record. After a line end at the
  // very end of the text one more, empty record follows.
  add_line(start, size);
}

void LoadSourceText(std::string_view bytes, Settings* settings, LineStore* store,
                    ModuleTable* modules) {
  store->Release();
  store->text.Append(bytes.data(), bytes.size());
  if (modules != nullptr) modules->AddFileEntry(settings->base_name, 0);
  BuildRecords(settings, store, modules);
}

int LoadSource(std::string_view name, Settings* settings, LineStore* store, ModuleTable* modules) {
  store->Release();
  FileHandle handle = 0;
  uint16_t action = 0;
  uint16_t rc =
      DosOpen(name, &handle, &action, 0, 0, kExistOpen | kMissingFail, kAccessRead | 0x10);
  if (rc != 0) {
    WriteMessage("ZELCVW002 : SOURCE FILE OPEN ERROR !! rc=%d\n", rc);
    return rc;
  }
  int result = 0;
  try {
    if (modules != nullptr) modules->AddFileEntry(settings->base_name, 0);
    // The whole file is read into one block: room for the size the file
    // has now and a chunk more, so that the read which meets the end of the
    // file needs no second block. A file that grows meanwhile (or whose size
    // is not known) grows the block, up to the bound and no further: a
    // source of `limit` bytes or more is refused before it is read when it
    // says its size, else as soon as that many bytes have come.
    const size_t limit = store->byte_limit;
    FileStatus status;
    const uint64_t known = DosQFileInfo(handle, 1, &status) == 0 ? status.size : 0;
    if (known >= limit) throw std::bad_alloc();
    store->text.Reserve(std::min(static_cast<size_t>(known) + kReadChunk, limit),
                        static_cast<size_t>(known));
    for (;;) {
      const size_t held = store->text.size();
      if (held >= limit) throw std::bad_alloc();
      if (store->text.SpareSize() < kReadChunk) {
        store->text.Reserve(std::min(held + (held > kReadChunk ? held : kReadChunk), limit));
      }
      const size_t room = std::min(store->text.SpareSize(), limit - held);
      uint32_t count = 0;
      rc = DosRead(handle, store->text.Spare(), static_cast<uint32_t>(room), &count);
      if (rc != 0) {
        WriteMessage("ZELCVW004 : DATA READ ERROR !! rc=%d\n", rc);
        result = rc;
        break;
      }
      if (count == 0) break;
      store->text.Grow(count);
    }
    if (result == 0) BuildRecords(settings, store, modules);
  } catch (const std::bad_alloc&) {
    WriteMessage("ZELCVW003 : MEMORY ALLOCATE ERROR !! rc=%d\n", rc::kNotEnoughMemory);
    result = rc::kNotEnoughMemory;
  }
  DosClose(handle);
  std::fprintf(stderr, "COMPLETED THE STACKING & ANALYSIS OF SOURCE\n");
  return result;
}

}  // namespace cvw
