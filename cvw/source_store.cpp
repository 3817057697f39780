#include "cvw/source_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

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

void TextBlock::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  // Records hold 32-bit offsets into the block.
  if (capacity > kMaxSourceBytes) throw std::bad_alloc();
  char* grown = static_cast<char*>(AllocFileBuffer(capacity));
  if (grown == nullptr) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(grown, data_, size_);
  FreeFileBuffer(data_);
  data_ = grown;
  capacity_ = (capacity + 4095) / 4096 * 4096;
}

void TextBlock::Append(const char* bytes, size_t size) {
  if (size > SpareSize()) Reserve(size_ + size > 2 * capacity_ ? size_ + size : 2 * capacity_);
  if (size > 0) std::memcpy(data_ + size_, bytes, size);
  size_ += size;
}

void TextBlock::Terminate() {
  if (SpareSize() == 0) Reserve(size_ + 1);
  data_[size_] = '\n';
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
  ScanState state;
  // A Ctrl-Z ends a line as a line feed does; most files hold none, and
  // their lines are found with one search each.
  const bool has_ctrl_z = std::memchr(data, 0x1A, size) != nullptr;
  size_t start = 0;
  for (;;) {
    const size_t left = size - start;
    const char* stop = static_cast<const char*>(std::memchr(data + start, '\n', left));
    if (has_ctrl_z) {
      const size_t span = stop ? static_cast<size_t>(stop - (data + start)) : left;
      if (const void* eof = std::memchr(data + start, 0x1A, span)) {
        stop = static_cast<const char*>(eof);
      }
    }
    const size_t end = stop ? static_cast<size_t>(stop - data) + 1 : size;
    LineRecord rec;
    rec.offset = static_cast<uint32_t>(start);
    rec.length = static_cast<uint32_t>(end - start);
    rec.line_no = static_cast<uint32_t>(store->records.size() + 1);
    store->records.push_back(rec);
    ScanLine(store, store->records.size() - 1, &state, settings, modules);
    // The text ran out: this record was the last. After a line end at the
    // very end of the text one more, empty record follows.
    if (stop == nullptr) break;
    start = end;
  }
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
    store->text.Reserve(std::min(static_cast<size_t>(known) + kReadChunk, limit));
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
