// Mode L: the source listing with line numbers and nesting marks.
#pragma once
#include <cstdint>

#include "cvw/settings.h"
#include "cvw/source_store.h"

namespace cvw {

// Text columns shown per line; the rest of a longer line is not shown.
inline constexpr int kListTextColumns = 229;
// Mark cells drawn at most per line, and depth of the loop stack.
inline constexpr int kMarkCellsMax = 40;
inline constexpr int kLoopStackSize = 40;

// Prints the listing of `store` on stdout, then the completion line on
// stderr. Returns 0.
int ListSource(const LineStore& store, const Settings& settings);

// The listing's line number as "%04u" prints it, kept as text and counted
// up a digit at a time, with blanks after its digits.
class LineNumberText {
 public:
  explicit LineNumberText(uint32_t number);
  // Goes on to the next number.
  void Next() {
    int i = length_ - 1;
    while (i >= 0 && text_[i] == '9') text_[i--] = '0';
    if (i >= 0) {
      ++text_[i];
      return;
    }
    // 9 to 10, 99 to 100 and so on: one digit more.
    for (int j = length_; j > 0; --j) text_[j] = text_[j - 1];
    text_[0] = '1';
    ++length_;
  }
  // The digits, then blanks to kRoom bytes.
  const char* data() const { return text_; }
  int size() const { return length_; }
  static constexpr int kRoom = 16;

 private:
  char text_[kRoom];
  int length_ = 0;
};

}  // namespace cvw
