#include "cmp/typed_ranges.h"

#include <cctype>
#include <string>
#include <utility>

namespace zelcmp {
namespace {

// Reads a word as "%s" does: white space skipped, then up to the next white
// space (left unread). False at the end of the input.
bool ReadWord(FILE* in, std::string* word) {
  int c;
  do {
    c = std::fgetc(in);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return false;
  word->clear();
  while (c != EOF && !std::isspace(c)) {
    word->push_back(static_cast<char>(c));
    c = std::fgetc(in);
  }
  if (c != EOF) std::ungetc(c, in);
  return true;
}

// Turns a range typed end first round; false when a line number is below 1.
bool SoundRange(int* start, int* end) {
  if (*start > *end) std::swap(*start, *end);
  return *start >= 1;
}

}  // namespace

int ReadRanges(CompareData* data, const Io& io) {
  int accepted = 0;
  for (int i = 0; i < kTypedRangeMax; ++i) {
    std::fprintf(io.err, "RANGE OF OLD SRC & MODULE NAME -> ");
    std::fflush(io.err);
    int old_start = 0;
    int old_end = 0;
    int items = std::fscanf(io.in, "%d:%d", &old_start, &old_end);
    bool more = false;
    if (items == 2) {
      std::string name;
      if (ReadWord(io.in, &name)) data->ModuleNames[i] = name;
      std::fprintf(io.err, "RANGE OF NEW SRC               -> ");
      std::fflush(io.err);
      int new_start = 0;
      int new_end = 0;
      if (std::fscanf(io.in, "%d:%d", &new_start, &new_end) == 2) {
        // Only the first pair is compared, so only it must be a usable range;
        // the later ones are kept as typed.
        if (i > 0 || (SoundRange(&old_start, &old_end) && SoundRange(&new_start, &new_end))) {
          data->ranges.oldStart[i] = static_cast<uint32_t>(old_start);
          data->ranges.oldEnd[i] = static_cast<uint32_t>(old_end);
          data->ranges.newStart[i] = static_cast<uint32_t>(new_start);
          data->ranges.newEnd[i] = static_cast<uint32_t>(new_end);
          ++accepted;
          more = true;
        }
      }
    }
    std::fprintf(io.err, "\n");
    if (!more) break;
  }
  return accepted;
}

}  // namespace zelcmp
