#include "cvw/pieces.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace cvw {

size_t CopyPieces(char* dest, size_t count, std::initializer_list<std::string_view> pieces) {
  size_t written = 0;
  for (std::string_view piece : pieces) {
    size_t take = piece.size() < count - written ? piece.size() : count - written;
    if (take > 0) std::memcpy(dest + written, piece.data(), take);
    written += take;
    if (written == count) break;
  }
  return written;
}

namespace {

// Bytes of a word for the wrap (digits, letters, "*" and "&") and first
// bytes of double-byte characters.
constexpr uint8_t kWrapWord = 1;
constexpr uint8_t kWrapLead = 2;
constexpr std::array<uint8_t, 256> kWrapClass = [] {
  std::array<uint8_t, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = kWrapWord;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = kWrapWord;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = kWrapWord;
  table['*'] = table['&'] = kWrapWord;
  for (int c = 0x81; c <= 0x9F; ++c) table[c] = kWrapLead;
  for (int c = 0xE0; c <= 0xFF; ++c) table[c] = kWrapLead;
  return table;
}();

}  // namespace

size_t WrapCopy(char* dest, size_t width, std::string_view text) {
  const auto* src = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  size_t taken = 0;
  while (taken < size && taken < width) {
    const uint8_t cls = kWrapClass[src[taken]];
    if (cls == kWrapWord) {
      // A word is measured where it starts: one that does not fit in the
      // room left but would fit a row moves to the next row, a longer one
      // is cut. Word bytes right after a double-byte character whose second
      // byte is a letter continue that word and are not measured.
      // Measuring stops at a row's width: a word that long is cut anyway.
      const size_t limit = std::min(size, taken + width);
      size_t end = taken + 1;
      while (end < limit && kWrapClass[src[end]] == kWrapWord) ++end;
      const size_t length = end - taken;
      const size_t room = width - taken;
      const bool starts = taken == 0 || kWrapClass[src[taken - 1]] != kWrapWord;
      if (starts && length > room && length < width) break;
      const size_t take = std::min(length, room);
      std::memcpy(dest + taken, src + taken, take);
      taken += take;
      continue;
    }
    if (cls == kWrapLead && taken + 1 < size) {
      // A double-byte character is never split.
      if (width - taken < 2) break;
      dest[taken] = text[taken];
      dest[taken + 1] = text[taken + 1];
      taken += 2;
      continue;
    }
    dest[taken] = text[taken];
    ++taken;
  }
  return taken;
}

}  // namespace cvw
