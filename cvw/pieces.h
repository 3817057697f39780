// Copying drawing pieces and wrapped text into report rows; shared by the
// module map and the PAD charts.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace cvw {

// Copies the concatenation of `pieces` into `dest` until `count` bytes are
// written or the pieces run out; writes no terminating zero. Returns the
// number of bytes written.
size_t CopyPieces(char* dest, size_t count, std::initializer_list<std::string_view> pieces);

// Copies one row's worth of `text` (at most `width` bytes) into `dest`,
// never splitting a double-byte character and moving a word that does not
// fit (but would fit a row) to the next row. Returns the bytes taken.
size_t WrapCopy(char* dest, size_t width, std::string_view text);

}  // namespace cvw
