#include "cvw/pieces.h"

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

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' ||
         c == '&';
}

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || c >= 0xE0; }

}  // namespace

size_t WrapCopy(char* dest, size_t width, std::string_view text) {
  size_t taken = 0;
  while (taken < text.size() && taken < width) {
    const unsigned char c = static_cast<unsigned char>(text[taken]);
    if (IsWordByte(c) && (taken == 0 || !IsWordByte(static_cast<unsigned char>(text[taken - 1])))) {
      size_t word = taken;
      while (word < text.size() && IsWordByte(static_cast<unsigned char>(text[word]))) ++word;
      const size_t length = word - taken;
      if (length > width - taken && length < width) break;
    }
    if (IsLead(c) && taken + 1 < text.size()) {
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
