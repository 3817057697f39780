// Reading the packed entries that ZELDIR writes; header-only, so a program
// that loads the library at run time needs nothing linked for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char kEntryPath = 'P';
inline constexpr char kEntryFile = 'F';
inline constexpr char kEntryPattern = 'W';

// One entry: its kind and its name without the NUL.
struct ScanEntry {
  char kind = 0;
  std::string_view name;
};

// Walks the entries of a filled buffer. Next() gives false at the end of the
// buffer or at a byte that starts no entry (a zero kind or a length that runs
// past the buffer).
class ScanEntryReader {
 public:
  ScanEntryReader(const unsigned char* buffer, size_t size) : buffer_(buffer), size_(size) {}

  bool Next(ScanEntry* entry) {
    if (at_ + 3 > size_) return false;
    char kind = static_cast<char>(buffer_[at_]);
    if (kind != kEntryPath && kind != kEntryFile && kind != kEntryPattern) return false;
    size_t n = buffer_[at_ + 1] | (static_cast<size_t>(buffer_[at_ + 2]) << 8);
    if (n == 0 || at_ + 3 + n > size_) return false;
    entry->kind = kind;
    entry->name = std::string_view(reinterpret_cast<const char*>(buffer_ + at_ + 3), n - 1);
    at_ += 3 + n;
    return true;
  }

 private:
  const unsigned char* buffer_;
  size_t size_;
  size_t at_ = 0;
};
