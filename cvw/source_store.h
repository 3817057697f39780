// The line store: one record per source line, the text exactly as read, and
// the facts the scanner leaves on each line.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cvw/settings.h"
#include "platform/files.h"

namespace cvw {

class ModuleTable;

// Line flags.
inline constexpr uint16_t kLfIf = 0x8000;
inline constexpr uint16_t kLfElse = 0x4000;
inline constexpr uint16_t kLfLoop = 0x2000;
inline constexpr uint16_t kLfSwitch = 0x1000;
inline constexpr uint16_t kLfCase = 0x0800;
inline constexpr uint16_t kLfBreak = 0x0400;
inline constexpr uint16_t kLfReturn = 0x0200;
inline constexpr uint16_t kLfGoto = 0x0100;
inline constexpr uint16_t kLfPreproc = 0x0080;
inline constexpr uint16_t kLfSizeof = 0x0040;
inline constexpr uint16_t kLfCall = 0x0008;

// Bytes read from the file at a time.
inline constexpr size_t kReadChunk = 4096;
// A source of this many bytes or more is not held: records keep 32-bit
// offsets into the text. Input that has no size to ask for (a pipe, a
// device) is held to the same bound while it is read, so that endless input
// ends with the memory message before the memory runs out.
inline constexpr size_t kMaxSourceBytes = 0xFFFFF000u;
// Bytes past the text that may be read, so that scans can load a few bytes
// at a time without looking where the text ends: Terminate puts a line feed
// first and zeros after it.
inline constexpr size_t kTextPadding = 64;

// One source line; its line number is its index in LineStore::records plus
// one.
struct LineRecord {
  uint32_t offset = 0;  // of the text in LineStore::text
  uint32_t length = 0;  // text length, line end included
  uint8_t block_level = 0;
  uint8_t paren_depth = 0;
  uint16_t flags = 0;
};

// The bytes of one file as read, in one page-aligned block (file data reads
// fastest into such a buffer), with kTextPadding bytes of room after them.
class TextBlock {
 public:
  TextBlock() = default;
  ~TextBlock();
  TextBlock(TextBlock&& other) noexcept;
  TextBlock& operator=(TextBlock&& other) noexcept;
  TextBlock(const TextBlock&) = delete;
  TextBlock& operator=(const TextBlock&) = delete;

  // Makes room for `capacity` bytes, keeping those held; `expected` of them
  // are sure to be filled (the size of a file about to be read), which lets
  // a large block take large pages. Throws std::bad_alloc when the memory
  // cannot be had or `capacity` is above kMaxSourceBytes.
  void Reserve(size_t capacity, size_t expected = 0);
  // Appends `size` bytes, growing the block as needed.
  void Append(const char* bytes, size_t size);
  // Room after the bytes held, for a read to fill; Grow(n) then counts n of
  // them as held.
  char* Spare() { return data_ + size_; }
  size_t SpareSize() const { return capacity_ - size_; }
  void Grow(size_t n) { size_ += n; }
  // Puts a line feed just past the bytes held, not counted in them (the
  // line scanner's runs stop there), and zeros in the rest of the padding.
  void Terminate();
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  void Release();

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct LineStore {
  std::vector<LineRecord, LargeBufferAllocator<LineRecord>> records;
  TextBlock text;
  // The size bound of LoadSource: kMaxSourceBytes (tests lower it, to show
  // it without gigabytes of input).
  size_t byte_limit = kMaxSourceBytes;

  std::string_view Text(size_t index) const {
    const LineRecord& r = records[index];
    return std::string_view(text.data() + r.offset, r.length);
  }
  size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
  // Frees the store (ReleaseStore).
  void Release() {
    decltype(records)().swap(records);
    text.Release();
  }
};

// Cuts the bytes held in `store->text` into line records, scanning each one
// as soon as it is complete: a line feed or a Ctrl-Z ends a line and is kept
// with it. A text that ends with a line end gets one more, empty record; an
// empty text none. Used by LoadSource and, with text in memory, by tests.
void BuildRecords(Settings* settings, LineStore* store, ModuleTable* modules);

// Reads the file `name` into `store` (cleared first), scanning every line.
// In modes S and M the file's entry and its references go into `modules`.
// Returns 0 or the failing call's code after its numbered message.
int LoadSource(std::string_view name, Settings* settings, LineStore* store, ModuleTable* modules);

// Builds `store` from bytes in memory as LoadSource would from a file.
void LoadSourceText(std::string_view bytes, Settings* settings, LineStore* store,
                    ModuleTable* modules = nullptr);

}  // namespace cvw
