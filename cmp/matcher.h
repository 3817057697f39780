// Line matching: equal blocks of lines between the old and the new file,
// the retained-block decision and the difference marks.
#pragma once

#include <cstdint>
#include <memory>

#include "cmp/line_store.h"

namespace zelcmp {

// A line in a block of more than this many lines is no longer tried as the
// start of a new block.
inline constexpr uint32_t kRunLimit = 100;

class LineIndex;

// When the matcher keys a two-line window's list of new lines by what the
// lines on it can match (see LineIndex::FirstTakenMatch): once the block
// search's walks over the list have cost many times its length, or after its
// first walk (the same answers; tests check the keyed lookup with it, the
// stretch summaries of window lists, then also made at a list's first walk,
// and the crossing test's counter, which then also counts from the start).
enum class ListKeying { kWhenWalked, kAtOnce };

// The matcher of one compare: the loaded files and an index of the new file's
// lines by content, built on the first MatchRange.
class Matcher {
 public:
  explicit Matcher(CompareData* data, ListKeying keying = ListKeying::kWhenWalked);
  ~Matcher();

  // Block search over the chains ListHeads[0][i] and ListHeads[1][i], then
  // ClassifyRange(i).
  void MatchRange(int i);
  // Retained-block decision and difference marking for range i.
  void ClassifyRange(int i);
  // Repeats the matching inside each changed region of range i.
  void RefineChanges(int i);

 private:
  CompareData* data_;
  ListKeying keying_;
  std::unique_ptr<LineIndex> index_;
};

// Loads both files and matches every range pair. Returns 0 or the loader's
// error code (its message printed); prints "ENDED DATA COMPARE" on success.
uint16_t CompareFiles(const char* name1, const char* name2, CompareData* data, Matcher* matcher,
                      const Io& io);

}  // namespace zelcmp
