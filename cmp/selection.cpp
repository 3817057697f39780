/*
 * Walks the two chains of range 0 in step, skips pairs where both lines are unchanged, and gathers
 * the differences with their context into blocks. Context that reaches back into the block before
 * it extends that block; otherwise a new one opens. The chains are cut in place.
 */
#include "cmp/selection.h"

namespace zelcmp {

uint32_t ContextBefore(const LineStore& store, uint32_t line) {
  int count = 0;
  uint32_t first = line;
  for (;;) {
    line = store.Prev(line);
    if (line == kNone || count == kContextLines) break;
    first = line;
    // Differing lines met on the way are taken in without being counted.
    if (store[line].state == kStateSame) ++count;
  }
  return first;
}

uint32_t ContextAfter(const LineStore& store, uint32_t line) {
  int count = 0;
  uint32_t last = line;
  while (line != kNone && count != kContextLines) {
    last = line;
    if (store[line].state == kStateSame) ++count;
    line = store.Next(line);
  }
  return last;
}

void SelectDifferences(CompareData* data, const Io& io) {
  const LineStore& olds = data->stores[0];
  const LineStore& news = data->stores[1];
  for (auto& name : data->ModuleNames) name.assign(1, ' ');
  uint32_t u = data->ListHeads[0][0];
  uint32_t v = data->ListHeads[1][0];
  uint32_t last_old = 0;
  uint32_t last_new = 0;
  uint32_t end_old = kNone;
  uint32_t end_new = kNone;
  int n = 0;
  auto close_block = [&]() {
    data->stores[0].SetNext(end_old, kNone);
    data->stores[1].SetNext(end_new, kNone);
  };
  while (u != kNone && v != kNone && n < kRangeCount) {
    if (olds[u].state == kStateSame && news[v].state == kStateSame) {
      u = olds.Next(u);
      v = news.Next(v);
      continue;
    }
    uint32_t b_old = ContextBefore(olds, u);
    uint32_t b_new = ContextBefore(news, v);
    if (olds[b_old].lineNo > last_old && news[b_new].lineNo > last_new) {
      // The contexts do not meet: a new block.
      data->ListHeads[0][n] = b_old;
      data->ListHeads[1][n] = b_new;
      // A block's end can move until the next block opens, so the cut waits until then.
      if (n > 0) close_block();
      data->ranges.oldStart[n] = olds[b_old].lineNo;
      data->ranges.newStart[n] = news[b_new].lineNo;
      ++n;
    }
    end_old = ContextAfter(olds, u);
    end_new = ContextAfter(news, v);
    u = olds.Next(end_old);
    v = news.Next(end_new);
    last_old = olds[end_old].lineNo;
    last_new = news[end_new].lineNo;
  }
  if (n > 0) close_block();
  data->LastRange = n - 1;
  std::fprintf(io.err, "ENDED DATA SELECTION\n");
}

}  // namespace zelcmp
