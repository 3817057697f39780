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

// Columns across a sheet and lines down it, shared by the module map and the
// PAD charts: 4 columns of 50 lines in the single-byte set; with Japanese
// texts 5 columns of 52 lines, or 4 of 100 at high density.
struct PageGeometry {
  int columns;
  int page_length;
};
inline PageGeometry ChoosePageGeometry(bool japanese, bool high_density) {
  if (!japanese) return {4, 50};
  return high_density ? PageGeometry{4, 100} : PageGeometry{5, 52};
}

}  // namespace cvw
