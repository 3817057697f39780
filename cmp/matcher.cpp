#include "cmp/matcher.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelcmp {
namespace {

// The first entry of the ascending list [at, stop) that is `target` or more:
// the next few entries are tried one by one, then steps that double.
const uint32_t* SkipTo(const uint32_t* at, const uint32_t* stop, uint64_t target) {
  for (int tries = 0; tries < 8; ++tries, ++at) {
    if (at == stop || *at >= target) return at;
  }
  size_t step = 1;
  const uint32_t* low = at;
  while (static_cast<size_t>(stop - low) > step && low[step] < target) {
    low += step;
    step *= 2;
  }
  const uint32_t* high = static_cast<size_t>(stop - low) > step ? low + step + 1 : stop;
  return std::lower_bound(low, high, target);
}

}  // namespace

// The new file's lines indexed by content, so that the block search tries as
// block starts only the new lines whose text equals the old line's, in file
// order. Windows of 2, 4, ... 64 lines are listed as well: once a block of
// length b is known, a better start must match the next b lines too, and the
// list of the window of that size names the few that can. Window lists are
// made on first use, for one parent list at a time (the class's list for
// two lines, the list of the window of half the size for the others): the
// first look-up of a window of a long parent splits the parent by window,
// and a short parent is as good as its windows' lists. Parents that no
// search reaches are never split.
// A bit per new line tells whether it may still start a block (run length
// not above kRunLimit), so that lines inside long blocks are passed over
// without touching their records.
class LineIndex {
 public:
  static constexpr int kLevels = 7;
  // Window sizes of the levels; level 0 is the line's text alone.
  static constexpr uint32_t kWidth[kLevels] = {1, 2, 4, 8, 16, 32, 64};
  // A list this short is walked as it is rather than narrowed further.
  static constexpr size_t kShortList = 16;
  // rare_ahead_ tells distances up to this one.
  static constexpr uint32_t kRareAhead = 255;
  // Powers of the window hash base kept in a table.
  static constexpr size_t kPowers = 1024;
  // A window list by level (1 and up) and number; level 0 names none (a
  // class list, or no list).
  struct ListRef {
    int level = 0;
    uint32_t id = kNone;
  };

  LineIndex(const LineStore& olds, const LineStore& news, ListKeying keying)
      : old_(olds),
        new_(news),
        walks_before_keying_(keying == ListKeying::kAtOnce ? 0 : kWalksBeforeKeying) {
    Intern();
    BuildClassBuckets();
    FindRareLines();
    free_hint_.assign(class_start_.begin() + 1, class_start_.end());
    free_bits_.assign((new_class_.size() + 63) / 64, 0);
    free_words_.assign((free_bits_.size() + 63) / 64, 0);
    alive_.assign((new_class_.size() + 63) / 64, ~uint64_t{0});
    run_.resize(new_class_.size());
    // SetRun for every line, with the words of free lines marked at the end.
    for (uint32_t s = 0; s < run_.size(); ++s) {
      uint32_t run = new_[s].runLength;
      run_[s] = static_cast<uint16_t>(std::min<uint32_t>(run, kRunSaturated));
      if (run > kRunLimit) alive_[s >> 6] &= ~(uint64_t{1} << (s & 63));
      if (run == 0) {
        uint32_t at = pos_in_class_[s];
        uint32_t& hint = free_hint_[new_class_[s]];
        hint = std::min(hint, at);
        free_bits_[at >> 6] |= uint64_t{1} << (at & 63);
      }
    }
    for (size_t word = 0; word < free_bits_.size(); ++word) {
      if (free_bits_[word] != 0) free_words_[word >> 6] |= uint64_t{1} << (word & 63);
    }
  }

  uint32_t OldClass(uint32_t i) const { return old_class_[i]; }
  uint32_t NewClass(uint32_t i) const { return new_class_[i]; }
  bool Alive(uint32_t s) const { return (alive_[s >> 6] >> (s & 63)) & 1; }
  // The first new line from s on that may still start a block, or kNone.
  // Lines in blocks of more than kRunLimit lines come in runs that long, so
  // a walk that meets one passes over the run at once (SkipTo).
  uint32_t NextAlive(uint32_t s) const {
    size_t word = s >> 6;
    uint64_t bits = alive_[word] & (~uint64_t{0} << (s & 63));
    while (bits == 0) {
      if (++word == alive_.size()) return kNone;
      bits = alive_[word];
    }
    return static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
  }
  // The run length of new line s.
  uint32_t Run(uint32_t s) const { return run_[s] != kRunSaturated ? run_[s] : new_[s].runLength; }
  // How far ahead of old line r the next old line stands whose class list
  // is short (or that no new line equals), or kRareAhead (none nearer).
  uint32_t RareAhead(uint32_t r) const { return rare_ahead_[r]; }
  // The class list of the new lines equal to old line r (empty for none).
  void ClassEntries(uint32_t r, const uint32_t** first, const uint32_t** last) const {
    static const uint32_t kEmpty = 0;
    uint32_t c = old_class_[r];
    *first = c == kNone ? &kEmpty : class_pos_.data() + class_start_[c];
    *last = c == kNone ? &kEmpty : class_pos_.data() + class_start_[c + 1];
  }
  // To be called whenever the run length of new line s has changed.
  void Touch(uint32_t s) {
    uint16_t before = run_[s];
    SetRun(s);
    if (span_levels_ != 0 && (covered_[s >> 6] >> (s & 63) & 1) != 0) [[unlikely]] {
      LowerSpans(s);
    }
    if (!keyed_lines_.empty()) [[unlikely]] {
      if (run_[s] != before && (Keyable(before) || Keyable(run_[s])) &&
          (keyed_lines_[s >> 6] >> (s & 63) & 1) != 0) {
        Rekey(s, before);
      }
    }
  }
  // Takes the run length of new line s into run_, alive_ and free_hint_.
  void SetRun(uint32_t s) {
    uint64_t bit = uint64_t{1} << (s & 63);
    bool was_free = run_[s] == 0;
    run_[s] = static_cast<uint16_t>(std::min<uint32_t>(new_[s].runLength, kRunSaturated));
    if (new_[s].runLength > kRunLimit) {
      alive_[s >> 6] &= ~bit;
    } else {
      alive_[s >> 6] |= bit;
    }
    if (run_[s] == 0) {
      uint32_t at = pos_in_class_[s];
      uint32_t c = new_class_[s];
      free_hint_[c] = std::min(free_hint_[c], at);
      free_bits_[at >> 6] |= uint64_t{1} << (at & 63);
      free_words_[at >> 12] |= uint64_t{1} << ((at >> 6) & 63);
    } else if (was_free) {
      uint32_t at = pos_in_class_[s];
      uint64_t& word = free_bits_[at >> 6];
      word &= ~(uint64_t{1} << (at & 63));
      if (word == 0) free_words_[at >> 12] &= ~(uint64_t{1} << ((at >> 6) & 63));
    }
  }

  // The first new line from `from` on whose text is class c and that belongs
  // to no block (run length 0), or kNone. Lines in blocks before it are
  // not looked at one by one: the class remembers where its first free line
  // may be (a line that leaves its block moves that mark back, Touch), and
  // from there or from `from` on, the free lines are found by their bits.
  uint32_t FirstFree(uint32_t c, uint32_t from) {
    uint32_t end = class_start_[c + 1];
    uint32_t i = free_hint_[c];
    bool from_mark = i >= end || class_pos_[i] >= from;
    if (!from_mark) {
      i = static_cast<uint32_t>(std::lower_bound(class_pos_.begin() + i, class_pos_.begin() + end,
                                                 from) -
                                class_pos_.begin());
    }
    if (i < end && run_[class_pos_[i]] != 0) i = std::min(NextFreeAt(i), end);
    if (from_mark) free_hint_[c] = i;
    return i < end ? class_pos_[i] : kNone;
  }
  // The first place in class_pos_ from i on that holds a free line, or the
  // number of new lines when none does.
  uint32_t NextFreeAt(uint32_t i) const {
    size_t word = i >> 6;
    if (word >= free_bits_.size()) return static_cast<uint32_t>(new_class_.size());
    if (uint64_t bits = free_bits_[word] & (~uint64_t{0} << (i & 63)); bits != 0) {
      return static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
    }
    // The words after it that have free lines, by the summary bits.
    size_t next = word + 1;
    size_t summary = next >> 6;
    if (summary >= free_words_.size()) return static_cast<uint32_t>(new_class_.size());
    uint64_t words = free_words_[summary] & (~uint64_t{0} << (next & 63));
    while (words == 0) {
      if (++summary == free_words_.size()) return static_cast<uint32_t>(new_class_.size());
      words = free_words_[summary];
    }
    word = summary * 64 + static_cast<size_t>(std::countr_zero(words));
    return static_cast<uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(free_bits_[word])));
  }

  // The first new line s in [from, limit) on the two-line window list of old
  // line r (whose class list is long) for which wins(s) is not 0, or kNone;
  // *usable gets that value. Only lines in blocks can give one here (the
  // caller has tried the free lines before `limit`), and a line s whose
  // run length is t wins only when the t + 1 lines from s equal those from
  // r. A list is walked as it stands until the walks over it (these, and
  // the block search's after a first match) have passed over
  // kWalksBeforeKeying times its length; from then on its lines are kept in
  // taken_ under their run length and the hash of those t + 1 lines, and a
  // first match looks up, for each run length the list's lines in blocks
  // have, the lines with r's hash: the many lines that the same earlier
  // text took (runs of blank lines) are no longer passed over again for
  // every old line.
  template <typename Wins>
  uint32_t FirstTakenMatch(uint32_t r, uint32_t from, uint32_t limit, uint32_t old_left,
                           const Wins& wins, uint32_t* usable) {
    if (static_cast<uint64_t>(r) + 2 > old_class_.size()) return kNone;
    uint32_t c = old_class_[r];
    uint32_t g = ListOf(1, r, c, class_pos_.data() + class_start_[c],
                        class_pos_.data() + class_start_[c + 1]);
    auto [at, end] = ListEntries(1, g);
    if (at == end) return kNone;
    if (!keyed_lines_.empty() && (keyed_lines_[*at >> 6] >> (*at & 63) & 1) != 0) {
      return KeyedTakenMatch(r, g, from, limit, old_left, wins, usable);
    }
    uint32_t found = kNone;
    const uint32_t* walk = std::lower_bound(at, end, from);
    const uint32_t* stop = walk;
    // Passed over without the window test, as in the block search: the
    // free lines (the caller tried them), lines in blocks of old_left lines
    // or more, and lines in blocks that reach the next rare old line unless
    // its new equal stands as far from them.
    uint32_t rare_at = rare_ahead_[r];
    uint32_t short_runs = old_left;
    const uint32_t* rare = nullptr;
    const uint32_t* rare_end = nullptr;
    if (rare_at < old_left && rare_at < kRareAhead) {
      short_runs = rare_at;
      ClassEntries(r + rare_at, &rare, &rare_end);
    }
    while (stop != end && *stop < limit) {
      uint32_t s = *stop;
      if (!Alive(s)) {
        uint32_t next = NextAlive(s);
        stop = next == kNone ? end : SkipTo(stop, end, next);
        continue;
      }
      uint32_t run = Run(s);
      bool passed = run == 0 || run >= old_left;
      if (!passed && run >= short_runs) {
        while (rare != rare_end && *rare < uint64_t{s} + rare_at) ++rare;
        passed = rare == rare_end || *rare != uint64_t{s} + rare_at;
      }
      if (passed) {
        ++stop;
        continue;
      }
      if (uint32_t u = wins(s); u != 0) {
        *usable = u;
        found = s;
        break;
      }
      ++stop;
    }
    if (stop != walk) CountWalk(g, static_cast<uint64_t>(stop - walk));
    return found;
  }

  // The two-line window's list of old line r (r + 1 lies inside the old
  // file, r's class list is long) when the block search's list [.., last)
  // with `shift` is that list, else kNone.
  uint32_t TwoLineGroup(uint32_t r, const uint32_t* last, uint32_t shift) {
    if (shift != 0 || static_cast<uint64_t>(r) + 2 > old_class_.size()) return kNone;
    uint32_t c = old_class_[r];
    if (c == kNone || class_start_[c + 1] - class_start_[c] <= kShortList) return kNone;
    uint32_t g = ListOf(1, r, c, class_pos_.data() + class_start_[c],
                        class_pos_.data() + class_start_[c + 1]);
    auto [at, end] = ListEntries(1, g);
    return at != end && last == end ? g : kNone;
  }
  // The lines that the block search tries in vain on a list before it
  // looks whether the list is a keyed one (TwoLineGroup, Keyed).
  size_t WalkBeforeKeyed() const { return walks_before_keying_ == 0 ? 0 : kShortList; }
  // Whether the lines of two-line window list g are keyed.
  bool Keyed(uint32_t g) const { return keyed_groups_.count(g) != 0; }
  // Adds `passed` entries that a walk passed over to list g's count, and
  // keys the list once the walks over it have passed over
  // kWalksBeforeKeying times its length.
  void CountWalk(uint32_t g, uint64_t passed) {
    if (Keyed(g)) return;
    uint64_t& walked = walked_[g];
    walked += passed;
    auto [at, end] = ListEntries(1, g);
    if (walked > walks_before_keying_ * static_cast<uint64_t>(end - at)) {
      walked_.erase(g);
      KeyGroup(g);
    }
  }

  // The block search over keyed list g once old line r has a block of
  // `best` lines (1 or more): the lines of g from `from` on that may still
  // give r a longer one, in file order (NextTaken). A line whose run length
  // t is old_left or more never can (the block would need t + 1 lines); any
  // other needs its max(t, best) + 1 lines to equal those from r, so for
  // each run length below old_left that the list's lines have (free lines,
  // t = 0, among them) only the lines with r's hash of t + 1 lines are
  // looked at, or of three lines where that is more (low_). The lines
  // passed over that way are the many that earlier old lines of the same
  // text took, or that match r for two lines only, which the walk over the
  // list would meet again for every old line.
  void OpenTakenWalk(uint32_t r, uint32_t g, uint32_t from, uint32_t old_left, uint32_t best) {
    const KeyedGroup& keyed = keyed_groups_.find(g)->second;
    heads_.clear();
    taken_group_ = g;
    for (uint32_t word = 0; word < 2; ++word) {
      for (uint64_t bits = keyed.runs[word]; bits != 0; bits &= bits - 1) {
        uint32_t run = word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
        if (run >= old_left) return;
        if (run < kLowRuns && best + 1 >= kLowWindow) {
          uint32_t hash = WindowHash(old_prefix_, r, kLowWindow);
          heads_.push_back({&low_, low_.lower_bound({g, run, hash, from}), run, hash});
        } else {
          uint32_t hash = WindowHash(old_prefix_, r, run + 1);
          heads_.push_back({&taken_, taken_.lower_bound({g, run, hash, from}), run, hash});
        }
      }
    }
  }
  // The next line of the walk that OpenTakenWalk began, not above `last`,
  // or kNone.
  uint32_t NextTaken(uint32_t last) {
    // Heads that have run out are dropped (the last one takes the place).
    constexpr size_t kNoHead = ~size_t{0};
    size_t pick = kNoHead;
    for (size_t k = 0; k < heads_.size();) {
      const TakenHead& head = heads_[k];
      if (head.at == head.keys->end() || head.at->group != taken_group_ || head.at->run != head.run ||
          head.at->hash != head.hash || head.at->pos > last) {
        heads_[k] = heads_.back();
        heads_.pop_back();
        continue;
      }
      if (pick == kNoHead || head.at->pos < heads_[pick].at->pos) pick = k;
      ++k;
    }
    if (pick == kNoHead) return kNone;
    return (heads_[pick].at++)->pos;
  }

  // Stretch summaries of window lists that walks pass over again and
  // again. A block from new line s beats `best` only when the best + 1
  // lines from s all have run lengths below the block's length, which is
  // below old_left (the block cannot reach the next old line no new line
  // equals); the window of an entry of the list lies inside those lines
  // (Candidates). So an entry whose window holds a line in a block of
  // old_left lines or more cannot win, and the walk passes over every 64
  // entries (a chunk) whose windows all hold such a line, and every 64
  // chunks (a group) alike. Each chunk and group keeps a bound that is never
  // above the least, over its entries, of the longest run length in the
  // entry's window: a line's run length that changes lowers the bounds of
  // the chunks whose entries' windows hold it to it at once, and marks them
  // stale; a walk that finds a stale bound too low to pass takes it anew.

  // The summary of window list `list`, or kNone while it has none: one is
  // made once the walks over the list have tried kWalksBeforeSpans times
  // its length in vain (CountSpanWalk), or at the list's first walk with
  // ListKeying::kAtOnce.
  uint32_t SpanOf(ListRef list) {
    if (list.level == 0 || (span_levels_ == 0 && walks_before_keying_ != 0)) return kNone;
    const Level& lv = levels_[list.level];
    if (list.id < lv.summarized.size() && lv.summarized[list.id]) return FoundSpan(list);
    if (walks_before_keying_ != 0) return kNone;
    return Summarize(list);
  }
  __attribute__((noinline)) uint32_t FoundSpan(ListRef list) const {
    return levels_[list.level].spans.at(list.id);
  }
  // Whether the list that Candidates gave last has a summary.
  bool SpanWalk() const { return walk_span_ != kNone; }
  // PassSpans over the list that Candidates gave last (which has a
  // summary), looked at once for each chunk the walk enters.
  // A summary that lets its walks pass over fewer than kSpanGain entries
  // for each chunk they enter (over the last kSpanLooks or more) is
  // dropped: its walks go on as without one.
  const uint32_t* PassWalkSpans(const uint32_t* at, uint32_t old_left) {
    size_t chunk = static_cast<size_t>(at - walk_start_) >> 6;
    if (chunk == walk_chunk_) return at;
    const uint32_t* next = PassSpans(walk_span_, at, old_left);
    Span& sp = spans_[walk_span_];
    sp.passed += static_cast<uint64_t>(next - at);
    if (++sp.looks >= kSpanLooks) {
      if (sp.passed < kSpanGain * sp.looks) {
        DropSpan(walk_span_);
        walk_span_ = kNone;
        return next;
      }
      sp.looks /= 2;
      sp.passed /= 2;
    }
    if (next == at) walk_chunk_ = chunk;
    return next;
  }
  // Counts the `passed` entries that the walk over the list that
  // Candidates gave last tried in vain towards its summary (CountSpanWalk);
  // walks that tried few are not counted.
  void CountSpanWalk(uint64_t passed) {
    if (walk_span_ == kNone && passed > kSpanWalk) CountSpanWalk(walk_list_, passed);
  }
  // Adds `passed` entries that a walk over list `list` (without a summary)
  // tried in vain to its count; summarizes it once the count is
  // kWalksBeforeSpans times its length, when it has kSpanList entries or
  // more. A list whose summary was dropped needs twice the count for the
  // next one, each time.
  void CountSpanWalk(ListRef list, uint64_t passed) {
    if (list.level == 0 || levels_[list.level].sizes[list.id] < kSpanList) return;
    SpanCount& count = span_walked_[uint64_t{static_cast<uint32_t>(list.level)} << 32 | list.id];
    count.walked += passed;
    uint64_t need = kWalksBeforeSpans * uint64_t{levels_[list.level].sizes[list.id]};
    if (count.walked > need << std::min<uint32_t>(count.drops, 32)) {
      count.walked = 0;
      Summarize(list);
    }
  }
  // The first entry of the list of summary `span` from `at` on that the
  // summary does not pass over for a block search whose blocks are shorter
  // than old_left lines (the list's end when it passes over all).
  const uint32_t* PassSpans(uint32_t span, const uint32_t* at, uint32_t old_left) {
    const Span& sp = spans_[span];
    size_t k = static_cast<size_t>(at - sp.start);
    while (k < sp.size) {
      uint32_t group = sp.first_group + static_cast<uint32_t>(k >> 12);
      if (group_low_[group] < old_left && group_stale_[group] != 0) {
        uint32_t first = sp.first_chunk + static_cast<uint32_t>(k >> 12 << 6);
        uint32_t chunks_end = sp.first_chunk + static_cast<uint32_t>((sp.size + 63) >> 6);
        uint32_t last = std::min(first + 64, chunks_end);
        group_low_[group] = *std::min_element(chunk_low_.begin() + first, chunk_low_.begin() + last);
        group_stale_[group] = 0;
      }
      if (group_low_[group] >= old_left) {
        k = (k | 4095) + 1;
        continue;
      }
      uint32_t chunk = sp.first_chunk + static_cast<uint32_t>(k >> 6);
      if (chunk_low_[chunk] < old_left && chunk_stale_[chunk] != 0) TakeChunk(sp, chunk);
      if (chunk_low_[chunk] >= old_left) {
        k = (k | 63) + 1;
        continue;
      }
      break;
    }
    return sp.start + std::min(k, sp.size);
  }

  // The hash of the old window at r, kept while its size stays.
  struct OldWindow {
    uint32_t size = 0;
    uint32_t hash = 0;
    uint32_t power = 0;
  };
  // False when the `lines` lines from old r and new s surely differ (their
  // window hashes differ, or before any window level exists, their last
  // lines); both windows must lie inside their files.
  bool WindowsMayMatch(uint32_t r, uint32_t s, uint32_t lines, OldWindow* old_window) const {
    if (new_prefix_.empty()) return old_class_[r + lines - 1] == new_class_[s + lines - 1];
    if (old_window->size != lines) {
      old_window->size = lines;
      old_window->power = Power(lines);
      old_window->hash = old_prefix_[r + lines] - old_prefix_[r] * old_window->power;
    }
    return new_prefix_[s + lines] - new_prefix_[s] * old_window->power == old_window->hash;
  }

  // The level whose window is the longest not above `lines`.
  static int LevelFor(uint32_t lines) {
    int level = 0;
    while (level + 1 < kLevels && kWidth[level + 1] <= lines) ++level;
    return level;
  }

  // New-line positions s from `from` on, as ascending list entries s +
  // `*shift`, that include every s whose `best` + 1 lines can equal those
  // from old line r (r + best lies inside the old file). The window of the
  // widest level that fits is looked up where it starts at r and, when that
  // list is long, where it ends at r + best: a run of common lines (closing
  // braces and returns) gives long lists for its first lines, while the
  // window that reaches into the following text is rare.
  // The list becomes the one walked (SpanWalk, PassWalkSpans): its
  // windows lie inside the best + 1 lines from each start.
  void Candidates(uint32_t r, uint32_t best, uint32_t from, const uint32_t** first,
                  const uint32_t** last, uint32_t* shift) {
    ListRef list;
    // A line of the window that few new lines equal names every start at
    // once: its class's list, each entry less the line's offset. A line of
    // a text's own (a name, a comment) stands within a few lines of most
    // places of a source, and no window needs to be looked up.
    if (uint32_t rare_at = rare_ahead_[r]; rare_at <= best) {
      uint32_t c = old_class_[r + rare_at];
      static const uint32_t kEmpty = 0;
      const uint32_t* lo = c == kNone ? &kEmpty : class_pos_.data() + class_start_[c];
      const uint32_t* hi = c == kNone ? &kEmpty : class_pos_.data() + class_start_[c + 1];
      *first = std::lower_bound(lo, hi, from + rare_at);
      *last = hi;
      *shift = rare_at;
      Walk(ListRef());
      return;
    }
    int level = LevelFor(best + 1);
    list = Bucket(level, r, from, first, last);
    *shift = 0;
    uint32_t end_shift = best + 1 - kWidth[level];
    if (end_shift != 0 && static_cast<size_t>(*last - *first) > kShortList) {
      const uint32_t* lo;
      const uint32_t* hi;
      ListRef end_list = Bucket(level, r + end_shift, from + end_shift, &lo, &hi);
      if (hi - lo < *last - *first) {
        *first = lo;
        *last = hi;
        *shift = end_shift;
        list = end_list;
      }
    }
    Walk(list);
  }

  // New-line positions from `from` on, ascending, that include every new
  // line whose window of level `level` equals the old window at `r`.
  // Returns the window list's level and number (none for a class list or
  // no list).
  ListRef Bucket(int level, uint32_t r, uint32_t from, const uint32_t** first,
                 const uint32_t** last) {
    static const uint32_t kEmpty = 0;
    const uint32_t* lo = &kEmpty;
    const uint32_t* hi = &kEmpty;
    ListRef list;
    uint32_t c = old_class_[r];
    if (c != kNone) {
      lo = class_pos_.data() + class_start_[c];
      hi = class_pos_.data() + class_start_[c + 1];
      // Narrow the list level by level while it is long.
      uint32_t parent = c;
      for (int k = 1; k <= level && static_cast<size_t>(hi - lo) > kShortList; ++k) {
        if (static_cast<uint64_t>(r) + kWidth[k] > old_class_.size()) {
          lo = hi = &kEmpty;
          list = ListRef();
          break;
        }
        parent = ListOf(k, r, parent, lo, hi);
        std::tie(lo, hi) = ListEntries(k, parent);
        list = {k, parent};
      }
    }
    *first = std::lower_bound(lo, hi, from);
    *last = hi;
    return list;
  }

 private:
  // Walks over a two-line window's list that have passed over this many
  // times its length key the list (FirstTakenMatch).
  static constexpr uint64_t kWalksBeforeKeying = 32;
  // Walks over a window list that have tried this many times its length
  // in vain give it a stretch summary (CountSpanWalk).
  static constexpr uint64_t kWalksBeforeSpans = 32;
  // Shorter lists get no summary but with ListKeying::kAtOnce: a walk over
  // one costs no more than this many entries.
  static constexpr size_t kSpanList = 256;

  // The stretch summary of one window list: its entries, the width of its
  // windows, and where its chunks and groups stand in chunk_low_ and
  // group_low_.
  // The chunk of each new line that is an entry of a summarized list of
  // one level (kNone for none), in a table as large as those entries: lines
  // are only added (a dropped summary leaves its lines at kNone).
  class ChunkTable {
   public:
    uint32_t Get(uint32_t line) const {
      if (slots_.empty()) return kNone;
      size_t mask = slots_.size() - 1;
      for (size_t at = (line * 0x9E3779B1u) & mask;; at = (at + 1) & mask) {
        if (slots_[at].line == line) return slots_[at].chunk;
        if (slots_[at].line == kNone) return kNone;
      }
    }
    void Set(uint32_t line, uint32_t chunk) {
      if ((used_ + 1) * 3 > slots_.size() * 2) Grow();
      size_t mask = slots_.size() - 1;
      size_t at = (line * 0x9E3779B1u) & mask;
      while (slots_[at].line != line && slots_[at].line != kNone) at = (at + 1) & mask;
      if (slots_[at].line == kNone) ++used_;
      slots_[at] = {line, chunk};
    }

   private:
    struct Slot {
      uint32_t line = kNone;
      uint32_t chunk = kNone;
    };
    void Grow() {
      std::vector<Slot> old;
      old.swap(slots_);
      slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot());
      used_ = 0;
      for (const Slot& slot : old) {
        if (slot.line != kNone) Set(slot.line, slot.chunk);
      }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
  };

  struct Span {
    const uint32_t* start;
    size_t size;
    uint32_t width;
    uint32_t first_chunk;
    uint32_t first_group;
    ListRef list;
    // Chunks that walks entered, and entries passed over (PassWalkSpans).
    uint64_t looks = 0;
    uint64_t passed = 0;
  };
  static constexpr uint64_t kSpanLooks = 256;
  static constexpr uint64_t kSpanGain = 16;
  // The entries that walks over a list without a summary tried in vain,
  // and the times its summary was dropped.
  struct SpanCount {
    uint64_t walked = 0;
    uint32_t drops = 0;
  };

  // Lets summary `span` go (its list has none from now on).
  void DropSpan(uint32_t span) {
    Span& sp = spans_[span];
    ChunkTable& chunk_of = chunk_of_[sp.list.level];
    levels_[sp.list.level].spans.erase(sp.list.id);
    levels_[sp.list.level].summarized[sp.list.id] = false;
    if (--spans_at_level_[sp.list.level] == 0) {
      span_levels_ &= ~(1u << sp.list.level);
      chunk_of = ChunkTable();
    } else {
      for (size_t e = 0; e < sp.size; ++e) chunk_of.Set(sp.start[e], kNone);
    }
    ++span_walked_[uint64_t{static_cast<uint32_t>(sp.list.level)} << 32 | sp.list.id].drops;
  }

  // Walks that try fewer entries in vain are not counted (CountSpanWalk).
  static constexpr uint64_t kSpanWalk = 64;

  // Makes `list` the list walked.
  void Walk(ListRef list) {
    walk_list_ = list;
    walk_span_ = SpanOf(list);
    if (walk_span_ != kNone) walk_start_ = spans_[walk_span_].start;
    walk_chunk_ = kNoChunk;
  }

  // Makes the summary of window list `list` (its bounds taken at first use)
  // and returns its number.
  __attribute__((noinline)) uint32_t Summarize(ListRef list) {
    Level& lv = levels_[list.level];
    auto [from, to] = ListEntries(list.level, list.id);
    Span sp{from,
            static_cast<size_t>(to - from),
            kWidth[list.level],
            static_cast<uint32_t>(chunk_low_.size()),
            static_cast<uint32_t>(group_low_.size()),
            list};
    size_t chunks = (sp.size + 63) / 64;
    size_t groups = (chunks + 63) / 64;
    chunk_low_.resize(chunk_low_.size() + chunks, 0);
    chunk_stale_.resize(chunk_stale_.size() + chunks, 1);
    for (size_t c = 0; c < chunks; ++c) {
      chunk_group_.push_back(sp.first_group + static_cast<uint32_t>(c / 64));
    }
    group_low_.resize(group_low_.size() + groups, 0);
    group_stale_.resize(group_stale_.size() + groups, 1);
    ChunkTable& chunk_of = chunk_of_[list.level];
    if (covered_.empty()) covered_.assign((new_class_.size() + 63) / 64, 0);
    for (size_t e = 0; e < sp.size; ++e) {
      chunk_of.Set(from[e], sp.first_chunk + static_cast<uint32_t>(e / 64));
      for (uint32_t t = from[e]; t < from[e] + sp.width; ++t) {
        covered_[t >> 6] |= uint64_t{1} << (t & 63);
      }
    }
    span_levels_ |= 1u << list.level;
    ++spans_at_level_[list.level];
    if (lv.summarized.size() <= list.id) lv.summarized.resize(lv.starts.size(), false);
    uint32_t span = static_cast<uint32_t>(spans_.size());
    lv.spans[list.id] = span;
    lv.summarized[list.id] = true;
    spans_.push_back(sp);
    return span;
  }

  // Lowers the bounds of the chunks whose entries' windows hold new line
  // t to its run length, and marks them stale. Kept out of Touch, which the
  // installs of blocks call for every line.
  __attribute__((noinline)) void LowerSpans(uint32_t t) {
    uint32_t run = Run(t);
    for (uint32_t levels = span_levels_; levels != 0; levels &= levels - 1) {
      int k = std::countr_zero(levels);
      const ChunkTable& chunk_of = chunk_of_[k];
      for (uint32_t e = t >= kWidth[k] - 1 ? t - (kWidth[k] - 1) : 0; e <= t; ++e) {
        uint32_t c = chunk_of.Get(e);
        if (c == kNone) continue;
        chunk_low_[c] = std::min(chunk_low_[c], run);
        chunk_stale_[c] = 1;
        uint32_t g = chunk_group_[c];
        group_low_[g] = std::min(group_low_[g], run);
      }
    }
  }

  // Takes the bound of chunk `chunk` of summary sp anew: the least, over
  // its entries, of the longest run length in the entry's window (an entry
  // is left as soon as one of its lines is no shorter than the least so
  // far). Its group's bound may then be too low: marked stale.
  void TakeChunk(const Span& sp, uint32_t chunk) {
    size_t first = size_t{chunk - sp.first_chunk} * 64;
    const uint32_t* at = sp.start + first;
    const uint32_t* end = sp.start + std::min(first + 64, sp.size);
    uint32_t low = ~uint32_t{0};
    for (; at != end; ++at) {
      uint32_t longest = 0;
      for (uint32_t j = 0; j < sp.width && longest < low; ++j) {
        longest = std::max(longest, Run(*at + j));
      }
      low = std::min(low, longest);
    }
    chunk_low_[chunk] = low;
    chunk_stale_[chunk] = 0;
    group_stale_[chunk_group_[chunk]] = 1;
  }

  // A line of a keyed list: ordered by list, run length, the hash of the run
  // length + 1 lines from the line, and position.
  struct TakenKey {
    uint32_t group;
    uint32_t run;
    uint32_t hash;
    uint32_t pos;
    auto operator<=>(const TakenKey&) const = default;
  };

  // Whether a line of a keyed list with this run length is kept in taken_:
  // it may still start a block (free lines, run length 0, among them).
  static bool Keyable(uint32_t run) { return run <= kRunLimit; }
  // Whether new line s, in group g of level 1, with run length `run`, is
  // kept in taken_, and its key.
  bool TakenKeyOf(uint32_t g, uint32_t s, uint32_t run, TakenKey* key) const {
    if (!Keyable(run) || static_cast<uint64_t>(s) + run + 1 > new_class_.size()) return false;
    *key = {g, run, WindowHash(new_prefix_, s, run + 1), s};
    return true;
  }
  // Lines of a keyed list whose run length is below kLowRuns are also kept
  // in low_ under the hash of kLowWindow lines: once a block of two lines
  // is known, they must match three.
  static constexpr uint32_t kLowRuns = 2;
  static constexpr uint32_t kLowWindow = 3;
  // Whether new line s, in group g of level 1, with run length `run`, is
  // kept in low_, and its key.
  bool LowKeyOf(uint32_t g, uint32_t s, uint32_t run, TakenKey* key) const {
    if (run >= kLowRuns || static_cast<uint64_t>(s) + kLowWindow > new_class_.size()) return false;
    *key = {g, run, WindowHash(new_prefix_, s, kLowWindow), s};
    return true;
  }

  // The run lengths of a keyed list's lines in taken_: a count for each,
  // and a bit for each that has lines.
  struct KeyedGroup {
    uint32_t count[kRunLimit + 1] = {};
    uint64_t runs[2] = {};
    void Add(uint32_t run, int delta) {
      count[run] += delta;
      uint64_t bit = uint64_t{1} << (run & 63);
      if (count[run] != 0) {
        runs[run >> 6] |= bit;
      } else {
        runs[run >> 6] &= ~bit;
      }
    }
  };
  static_assert(kRunLimit < 128, "a keyed list's run lengths are bits of two words");

  // Keys the lines of level-1 group g.
  void KeyGroup(uint32_t g) {
    if (keyed_lines_.empty()) keyed_lines_.assign((new_class_.size() + 63) / 64, 0);
    KeyedGroup& keyed = keyed_groups_[g];
    auto [from, to] = ListEntries(1, g);
    for (const uint32_t* at = from; at != to; ++at) {
      uint32_t s = *at;
      keyed_lines_[s >> 6] |= uint64_t{1} << (s & 63);
      TakenKey key;
      if (TakenKeyOf(g, s, run_[s], &key)) {
        taken_.insert(key);
        keyed.Add(key.run, 1);
      }
      if (LowKeyOf(g, s, run_[s], &key)) low_.insert(key);
    }
  }

  // Moves keyed line s to the key of its new run length.
  void Rekey(uint32_t s, uint32_t before) {
    uint32_t g = levels_[1].Find(WindowHash(new_prefix_, s, 2), new_class_[s]);
    KeyedGroup& keyed = keyed_groups_[g];
    TakenKey key;
    if (TakenKeyOf(g, s, before, &key)) {
      taken_.erase(key);
      keyed.Add(key.run, -1);
    }
    if (TakenKeyOf(g, s, run_[s], &key)) {
      taken_.insert(key);
      keyed.Add(key.run, 1);
    }
    if (LowKeyOf(g, s, before, &key)) low_.erase(key);
    if (LowKeyOf(g, s, run_[s], &key)) low_.insert(key);
  }

  // FirstTakenMatch over keyed group g: for each run length t that the
  // group's lines in blocks have (none reaches past old_left), the first of
  // them from `from` on whose t + 1 lines hash as old r's and that wins.
  // The free lines (run length 0) the caller has tried.
  template <typename Wins>
  uint32_t KeyedTakenMatch(uint32_t r, uint32_t g, uint32_t from, uint32_t limit, uint32_t old_left,
                           const Wins& wins, uint32_t* usable) {
    const KeyedGroup& keyed = keyed_groups_.find(g)->second;
    uint32_t found = kNone;
    for (uint32_t word = 0; word < 2; ++word) {
      for (uint64_t bits = keyed.runs[word] & (word == 0 ? ~uint64_t{1} : ~uint64_t{0}); bits != 0;
           bits &= bits - 1) {
        uint32_t run = word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
        if (run >= old_left) return found;
        uint32_t hash = WindowHash(old_prefix_, r, run + 1);
        for (auto it = taken_.lower_bound({g, run, hash, from});
             it != taken_.end() && it->group == g && it->run == run && it->hash == hash &&
             it->pos < limit;
             ++it) {
          if (uint32_t u = wins(it->pos); u != 0) {
            found = it->pos;
            limit = found;
            *usable = u;
            break;
          }
        }
      }
    }
    return found;
  }

  // The window lists of one level made so far. A list is found by the
  // window's hash and its parent (the class, or the list one level down):
  // windows of two parents whose hashes meet have lists of their own. The
  // lists lie in pieces of memory that never move, so that a list looked
  // up stays where it is while others are made.
  // Entries in one piece of a level's lists (more for a longer list).
  static constexpr size_t kPiece = size_t{1} << 16;
  struct Level {
    std::vector<uint64_t> slots;          // see Slot (the group is the list), or kEmptySlot
    std::vector<const uint32_t*> starts;  // of each list
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> parents;
    // Whether each list has a stretch summary (SpanOf), empty until the
    // level's first summary and from then on as long as starts, and the
    // summaries by list.
    std::vector<bool> summarized;
    std::unordered_map<uint32_t, uint32_t> spans;
    // Whether all the windows of a parent (by number) have lists.
    std::vector<bool> split;
    std::vector<std::unique_ptr<uint32_t[]>> pieces;
    size_t used = 0;      // entries of the last piece in lists
    size_t capacity = 0;  // of the last piece

    uint32_t Find(uint32_t key, uint32_t parent) const {
      if (slots.empty()) return kNone;
      size_t mask = slots.size() - 1;
      for (size_t at = key & mask;; at = (at + 1) & mask) {
        uint64_t slot = slots[at];
        if (slot == kEmptySlot) return kNone;
        if (SlotKey(slot) == key && parents[SlotGroup(slot)] == parent) return SlotGroup(slot);
      }
    }
    // A new list of `size` entries for the caller to fill.
    uint32_t* Add(uint32_t key, uint32_t parent, uint32_t size) {
      if ((starts.size() + 1) * 3 > slots.size() * 2) {
        std::vector<uint64_t> old;
        old.swap(slots);
        slots.assign(old.empty() ? 1024 : old.size() * 2, kEmptySlot);
        for (uint64_t slot : old) {
          if (slot != kEmptySlot) Place(slot);
        }
      }
      if (pieces.empty() || capacity - used < size) {
        capacity = std::max<size_t>(size, kPiece);
        pieces.emplace_back(new uint32_t[capacity]);
        used = 0;
      }
      uint32_t* list = pieces.back().get() + used;
      used += size;
      Place(Slot(key, static_cast<uint32_t>(starts.size())));
      starts.push_back(list);
      if (!summarized.empty()) summarized.push_back(false);
      sizes.push_back(size);
      parents.push_back(parent);
      return list;
    }
    void Place(uint64_t slot) {
      size_t mask = slots.size() - 1;
      size_t at = SlotKey(slot) & mask;
      while (slots[at] != kEmptySlot) at = (at + 1) & mask;
      slots[at] = slot;
    }
  };

  // A table slot holds a window hash and its group together, so that a
  // probe is one read.
  static constexpr uint64_t kEmptySlot = ~uint64_t{0};
  static uint64_t Slot(uint32_t key, uint32_t group) { return uint64_t{key} << 32 | group; }
  static uint32_t SlotKey(uint64_t slot) { return static_cast<uint32_t>(slot >> 32); }
  static uint32_t SlotGroup(uint64_t slot) { return static_cast<uint32_t>(slot); }

  static uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
  }
  static constexpr uint32_t kBase32 = 0x9E3779B1u;
  // Lines whose hashes are taken ahead of the one being placed.
  static constexpr uint32_t kHashRing = 16;

  static uint64_t Load64(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }

  // A hash of a line's text, eight bytes at a step. The last bytes are read
  // as the eight bytes that end the text, which may begin in the lines
  // before it (`base` is the start of the file's bytes); those are shifted
  // out.
  static uint64_t HashText(std::string_view text, const char* base) {
    const char* p = text.data();
    size_t n = text.size();
    uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      h = (h ^ Load64(p + i)) * 0xff51afd7ed558ccdULL;
      h ^= h >> 29;
    }
    if (i < n) {
      uint64_t v = 0;
      if (p + n - base >= 8) {
        v = Load64(p + n - 8) >> (8 * (8 - (n - i)));
      } else {
        for (size_t k = i; k < n; ++k) {
          v |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * (k - i));
        }
      }
      h ^= v;
    }
    return Mix(h);
  }

  static uint32_t Load32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  // Whether the n bytes at a and at b are equal. Short lines (braces,
  // blank lines, short statements) are compared in place, without a call.
  static bool SameBytes(const char* a, const char* b, size_t n) {
    if (n >= 8 && n <= 16) return Load64(a) == Load64(b) && Load64(a + n - 8) == Load64(b + n - 8);
    if (n >= 4 && n < 8) return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
    if (n < 4) {
      for (size_t k = 0; k < n; ++k) {
        if (a[k] != b[k]) return false;
      }
      return true;
    }
    return std::memcmp(a, b, n) == 0;
  }

  std::string_view TextOf(const LineStore& store, uint32_t i) const {
    const LineRecord& r = store[i];
    return {reinterpret_cast<const char*>(store.Text(r)), r.length - 1};
  }

  // Gives equal lines of the new file one class number; an old line gets the
  // class of its equal new line, or kNone.
  void Intern() {
    size_t n = new_.records.size();
    // A slot holds the upper half of the text's hash and its class, so that
    // one read decides most probes. The table grows with the classes (at
    // most two thirds full): files repeat many of their lines.
    size_t slots = 1024;
    std::vector<uint64_t> table(slots, kEmptySlot);
    // Where the text of each class's first line lies in the new store.
    struct ClassText {
      uint32_t offset;
      uint32_t size;
    };
    std::vector<ClassText> class_text;
    class_text.reserve(n);
    const char* new_bytes = reinterpret_cast<const char*>(new_.Text(LineRecord()));
    const char* old_bytes = reinterpret_cast<const char*>(old_.Text(LineRecord()));
    auto same_text = [&](uint32_t c, std::string_view text) {
      return class_text[c].size == text.size() &&
             SameBytes(new_bytes + class_text[c].offset, text.data(), text.size());
    };
    new_class_.resize(n);
    size_t mask = slots - 1;
    auto grow = [&]() {
      slots *= 2;
      mask = slots - 1;
      table.assign(slots, kEmptySlot);
      for (uint32_t c = 0; c < class_text.size(); ++c) {
        uint64_t h = HashText({new_bytes + class_text[c].offset, class_text[c].size}, new_bytes);
        size_t at = h & mask;
        while (table[at] != kEmptySlot) at = (at + 1) & mask;
        table[at] = h >> 32 << 32 | c;
      }
    };
    // The hashes of the next lines are taken ahead and their slots fetched,
    // so that the table's cache misses overlap.
    uint64_t ahead[kHashRing];
    auto fetch = [&](const LineStore& store, uint32_t i) {
      uint64_t h = HashText(TextOf(store, i), &store == &new_ ? new_bytes : old_bytes);
      ahead[i % kHashRing] = h;
      __builtin_prefetch(&table[h & mask]);
    };
    auto start = [&](const LineStore& store, size_t count) {
      for (uint32_t i = 0; i < count && i < kHashRing; ++i) fetch(store, i);
    };
    auto next = [&](const LineStore& store, size_t count, uint32_t i) {
      uint64_t h = ahead[i % kHashRing];
      if (i + kHashRing < count) fetch(store, static_cast<uint32_t>(i + kHashRing));
      return h;
    };
    start(new_, n);
    for (uint32_t i = 0; i < n; ++i) {
      std::string_view text = TextOf(new_, i);
      uint64_t h = next(new_, n, i);
      if ((class_text.size() + 1) * 3 > slots * 2) grow();
      uint64_t tag = h >> 32 << 32;
      size_t at = h & mask;
      for (;;) {
        uint64_t slot = table[at];
        if (slot == kEmptySlot) {
          uint32_t c = static_cast<uint32_t>(class_text.size());
          table[at] = tag | c;
          class_text.push_back({new_[i].text, static_cast<uint32_t>(text.size())});
          new_class_[i] = c;
          break;
        }
        uint32_t c = static_cast<uint32_t>(slot);
        if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && same_text(c, text)) {
          new_class_[i] = c;
          break;
        }
        at = (at + 1) & mask;
      }
    }
    size_t m = old_.records.size();
    old_class_.assign(m, kNone);
    start(old_, m);
    for (uint32_t i = 0; i < m; ++i) {
      std::string_view text = TextOf(old_, i);
      uint64_t h = next(old_, m, i);
      uint64_t tag = h >> 32 << 32;
      for (size_t at = h & mask; table[at] != kEmptySlot; at = (at + 1) & mask) {
        uint64_t slot = table[at];
        uint32_t c = static_cast<uint32_t>(slot);
        if ((slot & ~uint64_t{0xFFFFFFFF}) == tag && same_text(c, text)) {
          old_class_[i] = c;
          break;
        }
      }
    }
  }

  void BuildClassBuckets() {
    size_t classes = 0;
    for (uint32_t c : new_class_) classes = std::max<size_t>(classes, c + 1);
    class_start_.assign(classes + 1, 0);
    for (uint32_t c : new_class_) ++class_start_[c + 1];
    for (size_t c = 0; c < classes; ++c) class_start_[c + 1] += class_start_[c];
    class_pos_.resize(new_class_.size());
    std::vector<uint32_t> fill(class_start_.begin(), class_start_.end() - 1);
    pos_in_class_.resize(new_class_.size());
    for (uint32_t i = 0; i < new_class_.size(); ++i) {
      pos_in_class_[i] = fill[new_class_[i]];
      class_pos_[fill[new_class_[i]]++] = i;
    }
  }

  // For each old line, how far ahead the next old line stands whose class
  // list is short (or that no new line equals), up to kRareAhead (none
  // nearer).
  void FindRareLines() {
    rare_ahead_.resize(old_class_.size());
    uint32_t next = kRareAhead;
    for (size_t i = old_class_.size(); i-- > 0;) {
      uint32_t c = old_class_[i];
      if (c == kNone || class_start_[c + 1] - class_start_[c] <= kShortList) {
        next = 0;
      } else if (next < kRareAhead) {
        ++next;
      }
      rare_ahead_[i] = static_cast<uint8_t>(next);
    }
  }

  // prefix[i] is the hash of the classes of lines 0 .. i-1.
  // Window hashes are 32-bit: two windows that share one only make a list
  // longer (every candidate is checked line by line), never shorter.
  static void BuildPrefix(const std::vector<uint32_t>& classes, std::vector<uint32_t>* prefix) {
    prefix->resize(classes.size() + 1);
    (*prefix)[0] = 0;
    for (size_t i = 0; i < classes.size(); ++i) {
      // An old line without an equal new line gets a value of its own.
      uint64_t v = classes[i] == kNone ? Mix(0x8000000000000000ULL | i) : Mix(classes[i]);
      (*prefix)[i + 1] = (*prefix)[i] * kBase32 + static_cast<uint32_t>(v);
    }
  }

  // kBase32 to the power `n`.
  uint32_t Power(uint32_t n) const {
    if (n < power_.size()) return power_[n];
    uint32_t result = 1;
    uint32_t base = kBase32;
    for (; n != 0; n >>= 1) {
      if (n & 1) result *= base;
      base *= base;
    }
    return result;
  }

  uint32_t WindowHash(const std::vector<uint32_t>& prefix, uint32_t at, uint32_t w) const {
    return prefix[at + w] - prefix[at] * power_[w];
  }

  // The window hashes need the prefix hashes of both files' classes.
  void BuildPrefixes() {
    BuildPrefix(new_class_, &new_prefix_);
    BuildPrefix(old_class_, &old_prefix_);
    power_.resize(kPowers);
    power_[0] = 1;
    for (size_t i = 1; i < power_.size(); ++i) power_[i] = power_[i - 1] * kBase32;
  }

  // The number at `level` of the list of old r's window (r + the width lies
  // inside the old file): the entries of its parent's list [lo, hi), which
  // has the number `parent`, whose window hashes as r's. The first look-up
  // of a window of a parent makes the lists of all its windows.
  uint32_t ListOf(int level, uint32_t r, uint32_t parent, const uint32_t* lo, const uint32_t* hi) {
    if (new_prefix_.empty()) BuildPrefixes();
    Level& lv = levels_[level];
    uint32_t key = WindowHash(old_prefix_, r, kWidth[level]);
    if (uint32_t id = lv.Find(key, parent); id != kNone) return id;
    if (lv.split.size() <= parent) lv.split.resize(parent + 1);
    if (!lv.split[parent]) {
      Split(level, parent, lo, hi);
      if (uint32_t id = lv.Find(key, parent); id != kNone) return id;
    }
    // No new line of the parent has this window: an empty list, kept.
    lv.Add(key, parent, 0);
    return static_cast<uint32_t>(lv.starts.size() - 1);
  }

  // The entries of list `id` at `level`.
  std::pair<const uint32_t*, const uint32_t*> ListEntries(int level, uint32_t id) const {
    const Level& lv = levels_[level];
    return {lv.starts[id], lv.starts[id] + lv.sizes[id]};
  }

  // Makes the lists of all the windows of parent list [lo, hi) at `level`:
  // the entries are grouped by window hash through a table of their own,
  // each group in the parent's order.
  void Split(int level, uint32_t parent, const uint32_t* lo, const uint32_t* hi) {
    Level& lv = levels_[level];
    uint32_t w = kWidth[level];
    size_t n = new_class_.size();
    const uint32_t* end = lo;
    while (end != hi && *end + w <= n) ++end;
    size_t count = static_cast<size_t>(end - lo);
    size_t size = 16;
    while (size < count * 2) size *= 2;
    size_t mask = size - 1;
    // The table and lists are kept from split to split (most are small and
    // many): the table's used slots are emptied again at the end, and a
    // table larger than kKeptSplitTable is let go.
    if (split_table_.size() < size) split_table_.assign(size, kEmptySlot);
    uint64_t* table = split_table_.data();  // key << 32 | group
    if (split_group_of_.size() < count) split_group_of_.resize(count);
    uint32_t* group_of = split_group_of_.data();
    std::vector<uint32_t>& keys = split_keys_;
    std::vector<uint32_t>& sizes = split_sizes_;
    std::vector<size_t>& slots = split_slots_;
    keys.clear();
    sizes.clear();
    slots.clear();
    for (size_t e = 0; e < count; ++e) {
      uint32_t key = WindowHash(new_prefix_, lo[e], w);
      size_t at = key & mask;
      while (table[at] != kEmptySlot && SlotKey(table[at]) != key) at = (at + 1) & mask;
      if (table[at] == kEmptySlot) {
        table[at] = Slot(key, static_cast<uint32_t>(keys.size()));
        keys.push_back(key);
        sizes.push_back(0);
        slots.push_back(at);
      }
      group_of[e] = SlotGroup(table[at]);
      ++sizes[group_of[e]];
    }
    std::vector<uint32_t*>& fill = split_fill_;
    fill.resize(keys.size());
    for (size_t g = 0; g < keys.size(); ++g) fill[g] = lv.Add(keys[g], parent, sizes[g]);
    for (size_t e = 0; e < count; ++e) *fill[group_of[e]]++ = lo[e];
    lv.split[parent] = true;
    if (size > kKeptSplitTable) {
      std::vector<uint64_t>().swap(split_table_);
      std::vector<uint32_t>().swap(split_group_of_);
    } else {
      for (size_t at : slots) table[at] = kEmptySlot;
    }
  }

  const LineStore& old_;
  const LineStore& new_;
  const uint64_t walks_before_keying_;
  // Split's table (every slot empty between calls) and lists.
  static constexpr size_t kKeptSplitTable = size_t{1} << 15;
  std::vector<uint64_t> split_table_;
  std::vector<uint32_t> split_group_of_;
  std::vector<uint32_t> split_keys_;
  std::vector<uint32_t> split_sizes_;
  std::vector<size_t> split_slots_;
  std::vector<uint32_t*> split_fill_;
  std::vector<uint32_t> old_class_;
  std::vector<uint32_t> new_class_;
  std::vector<uint32_t> class_start_;
  std::vector<uint32_t> class_pos_;
  // Where each new line stands in class_pos_, and for each class the first
  // place in class_pos_ that may hold a line in no block (every line of the
  // class before it is in one).
  std::vector<uint32_t> pos_in_class_;
  std::vector<uint32_t> free_hint_;
  // A bit for each place in class_pos_ whose line is free (run length 0),
  // and a bit for each word of them that has one.
  std::vector<uint64_t> free_bits_;
  std::vector<uint64_t> free_words_;
  std::vector<uint8_t> rare_ahead_;
  std::vector<uint32_t> old_prefix_;
  std::vector<uint32_t> new_prefix_;
  std::vector<uint32_t> power_;
  std::vector<uint64_t> alive_;
  // The new lines' run lengths, packed so that the search over long lists
  // of equal lines reads them from a small table instead of the records;
  // kRunSaturated says "look at the record".
  static constexpr uint16_t kRunSaturated = 0xFFFF;
  std::vector<uint16_t> run_;
  Level levels_[kLevels];
  // A bit per new line on a keyed list, and the keyed lines that may start
  // a block (FirstTakenMatch); empty until a list is keyed.
  std::vector<uint64_t> keyed_lines_;
  std::set<TakenKey> taken_;
  std::set<TakenKey> low_;
  std::unordered_map<uint32_t, KeyedGroup> keyed_groups_;
  // The walk that OpenTakenWalk began: for each run length, where it stands
  // among that run length's lines with the old line's hash (in taken_ or
  // low_).
  struct TakenHead {
    const std::set<TakenKey>* keys;
    std::set<TakenKey>::const_iterator at;
    uint32_t run;
    uint32_t hash;
  };
  std::vector<TakenHead> heads_;
  uint32_t taken_group_ = kNone;
  // The lines passed over so far by the walks over each list not keyed.
  std::unordered_map<uint32_t, uint64_t> walked_;
  // Stretch summaries (PassSpans): the lists, the bound and staleness of
  // each chunk and group, each chunk's group, and for each level that has
  // summaries (a bit in span_levels_) the chunk of each new line that is
  // an entry of a summarized list there. span_walked_ counts, for each
  // list (level << 32 | number) without a summary, the entries its walks
  // tried in vain and the times its summary was dropped.
  std::vector<Span> spans_;
  std::vector<uint32_t> chunk_low_;
  std::vector<uint8_t> chunk_stale_;
  std::vector<uint32_t> chunk_group_;
  std::vector<uint32_t> group_low_;
  std::vector<uint8_t> group_stale_;
  ChunkTable chunk_of_[kLevels];
  uint32_t span_levels_ = 0;
  uint32_t spans_at_level_[kLevels] = {};
  // A bit for each new line that the window of an entry of a summarized
  // list holds (or held: bits stay when a summary is dropped).
  std::vector<uint64_t> covered_;
  std::unordered_map<uint64_t, SpanCount> span_walked_;
  // The list that Candidates gave last, its summary or kNone, its first
  // entry, and the chunk of it that PassWalkSpans last let the walk into.
  static constexpr size_t kNoChunk = ~size_t{0};
  ListRef walk_list_;
  uint32_t walk_span_ = kNone;
  const uint32_t* walk_start_ = nullptr;
  size_t walk_chunk_ = kNoChunk;
};

namespace {

// The last record of the chain that starts at `head`.
uint32_t ChainEnd(const LineStore& store, uint32_t head) {
  uint32_t at = head;
  while (store.Next(at) != kNone) at = store.Next(at);
  return at;
}

// Counts of retained new lines by position, for the crossing test of the
// classification: a bit per line and a count per block of 512 lines, so that
// a change is one step and a count a walk over the blocks before it.
class SameCounter {
 public:
  explicit SameCounter(size_t n) : bits_((n + 63) / 64, 0), blocks_(n / kBlock + 1, 0) {}
  void Add(size_t at, int delta) {
    uint64_t bit = uint64_t{1} << (at & 63);
    if (delta > 0) {
      bits_[at >> 6] |= bit;
    } else {
      bits_[at >> 6] &= ~bit;
    }
    blocks_[at / kBlock] += delta;
  }
  bool Retained(size_t at) const { return (bits_[at >> 6] >> (at & 63)) & 1; }
  // The first retained position in [at, end), or end.
  size_t NextRetained(size_t at, size_t end) const {
    while (at < end) {
      if (at % kBlock == 0 && blocks_[at / kBlock] == 0) {
        at += kBlock;
        continue;
      }
      uint64_t bits = bits_[at >> 6] & (~uint64_t{0} << (at & 63));
      if (bits != 0) return std::min(end, (at & ~size_t{63}) + std::countr_zero(bits));
      at = (at | 63) + 1;
    }
    return end;
  }
  // Retained lines among positions 0 .. at-1.
  int Below(size_t at) const {
    int sum = 0;
    for (size_t b = 0; b < at / kBlock; ++b) sum += blocks_[b];
    for (size_t word = at / kBlock * (kBlock / 64); word < at / 64; ++word) {
      sum += std::popcount(bits_[word]);
    }
    if (at & 63) sum += std::popcount(bits_[at >> 6] & ((uint64_t{1} << (at & 63)) - 1));
    return sum;
  }

 private:
  static constexpr size_t kBlock = 512;
  std::vector<uint64_t> bits_;
  std::vector<int> blocks_;
};

// The crossing test's count K over a span of new positions: the lines not
// retained whose partner's line number is above the crossing old line's.
// Old lines come in file order, so that bound only grows: a bit for each
// position whose line counts now, a Fenwick tree over the counts of 64
// positions, and the positions in the order of their partners' line
// numbers, so that a line stops counting once the bound reaches its
// partner. Made only once the spans counted line by line have grown long
// (many blocks crossing long retained text).
class CrossingCounter {
 public:
  // The chain's new lines from n_head on, `count` of them, whose retained
  // ones `same` tells.
  CrossingCounter(const LineStore& news, uint32_t n_head, size_t count, const SameCounter& same)
      : news_(news),
        n_head_(n_head),
        same_(same),
        counted_((count + 63) / 64, 0),
        tree_(counted_.size() + 1, 0),
        by_partner_(count) {
    for (uint32_t p = 0; p < by_partner_.size(); ++p) by_partner_[p] = p;
    std::sort(by_partner_.begin(), by_partner_.end(), [&](uint32_t a, uint32_t b) {
      uint32_t pa = Partner(a);
      uint32_t pb = Partner(b);
      return pa != pb ? pa < pb : a < b;
    });
    for (size_t p = 0; p < count; ++p) {
      if (!same_.Retained(p) && Partner(p) > bound_) counted_[p >> 6] |= uint64_t{1} << (p & 63);
    }
    for (size_t i = 1; i < tree_.size(); ++i) {
      tree_[i] += std::popcount(counted_[i - 1]);
      size_t up = i + (i & (~i + 1));
      if (up < tree_.size()) tree_[up] += tree_[i];
    }
  }
  // To be called whenever position p is retained or no longer retained.
  void Update(size_t p) {
    bool want = !same_.Retained(p) && Partner(p) > bound_;
    uint64_t bit = uint64_t{1} << (p & 63);
    if (want == ((counted_[p >> 6] & bit) != 0)) return;
    counted_[p >> 6] ^= bit;
    int delta = want ? 1 : -1;
    for (size_t i = (p >> 6) + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // The lines at positions [a, b] not retained whose partner's line number
  // is above `bound`, in *count; false (nothing counted) when `bound` is
  // below one asked before.
  bool Count(size_t a, size_t b, uint32_t bound, uint32_t* count) {
    if (bound < bound_) return false;
    bound_ = bound;
    while (passed_ < by_partner_.size() && Partner(by_partner_[passed_]) <= bound_) {
      Update(by_partner_[passed_++]);
    }
    *count = static_cast<uint32_t>(Below(b + 1) - Below(a));
    return true;
  }

 private:
  uint32_t Partner(size_t p) const { return news_[n_head_ + static_cast<uint32_t>(p)].partnerLineNo; }
  // Counted lines among positions 0 .. at-1.
  int64_t Below(size_t at) const {
    int64_t sum = 0;
    for (size_t i = at >> 6; i != 0; i &= i - 1) sum += tree_[i];
    if (at & 63) sum += std::popcount(counted_[at >> 6] & ((uint64_t{1} << (at & 63)) - 1));
    return sum;
  }

  const LineStore& news_;
  uint32_t n_head_;
  const SameCounter& same_;
  std::vector<uint64_t> counted_;
  std::vector<int> tree_;
  std::vector<uint32_t> by_partner_;
  size_t passed_ = 0;  // entries of by_partner_ whose partner is not above bound_
  uint32_t bound_ = 0;
};

}  // namespace

Matcher::Matcher(CompareData* data, ListKeying keying) : data_(data), keying_(keying) {}
Matcher::~Matcher() = default;

void Matcher::MatchRange(int i) {
  LineStore& olds = data_->stores[0];
  LineStore& news = data_->stores[1];
  uint32_t o_head = data_->ListHeads[0][i];
  uint32_t n_head = data_->ListHeads[1][i];
  if (o_head == kNone || n_head == kNone) return;
  if (!index_) index_ = std::make_unique<LineIndex>(olds, news, keying_);
  LineIndex& index = *index_;
  uint32_t o_end = ChainEnd(olds, o_head);
  uint32_t n_end = ChainEnd(news, n_head);

  // Every old line is tried as a block start against every new line; the
  // longest usable block wins (the earliest new line among equals) and must
  // be longer than the block the old line already belongs to. Only new lines
  // that can give such a block are visited (see LineIndex), in file order,
  // so the choice is the same as trying them all.
  // The first old line from r on that no new line equals (o_end + 1 when
  // there is none): no block from r reaches it, so once a block from r is
  // as long as the lines before it, no later new line can give a longer one.
  uint32_t unmatched = o_head;
  while (unmatched <= o_end && index.OldClass(unmatched) != kNone) ++unmatched;
  for (uint32_t r = o_head; r <= o_end; ++r) {
    LineRecord& rr = olds[r];
    if (rr.runLength > kRunLimit) continue;
    if (index.OldClass(r) == kNone) continue;
    uint32_t best = rr.runLength;
    uint32_t candidate = kNone;
    if (unmatched < r) {
      unmatched = r;
      while (unmatched <= o_end && index.OldClass(unmatched) != kNone) ++unmatched;
    }
    uint32_t old_left = unmatched - r;  // no block from r is longer
    if (best >= old_left) continue;
    LineIndex::OldWindow old_window;
    const uint32_t* at;
    const uint32_t* stop;
    // List entries are new positions of the window at r + shift.
    uint32_t shift = 0;
    // The usable length of the block from new line s, which may start a
    // block (Alive), when it beats `best`, else 0.
    auto wins = [&](uint32_t s) __attribute__((always_inline)) -> uint32_t {
      // A block from s wins only when it is longer than `best` and than the
      // block s already belongs to (else not even s itself is usable), so
      // that many lines must match.
      uint32_t need = std::max(best, index.Run(s)) + 1;
      if (s + (need - 1) > n_end || need > old_left) return 0;
      if (need > 1 && !index.WindowsMayMatch(r, s, need, &old_window)) return 0;
      if (index.NewClass(s) != index.OldClass(r)) return 0;
      uint32_t length = 1;
      while (r + length <= o_end && s + length <= n_end && index.OldClass(r + length) != kNone &&
             index.OldClass(r + length) == index.NewClass(s + length)) {
        ++length;
      }
      uint32_t usable = 0;
      while (usable < length && index.Run(s + usable) < length) ++usable;
      return usable > best && rr.lineNo != news[s].partnerLineNo ? usable : 0;
    };
    // A walk over the two-line window's list of r (best is 1 or 2) that
    // tries more than WalkBeforeKeyed() of its lines in vain (passed over
    // for their run length, or giving no longer block) counts those towards
    // keying the list (LineIndex::CountWalk); over a keyed list the lines
    // that can win are looked up instead (LineIndex::OpenTakenWalk), the
    // same lines in the same order less those that cannot, until a longer
    // block narrows the search to another list. A walk over a list with a
    // stretch summary (LineIndex::PassWalkSpans) keeps look_up set, and
    // passes over the chunks whose lines cannot win as lines tried in vain.
    const uint64_t walk_before_keyed = index.WalkBeforeKeyed();
    uint64_t beyond = 0;  // lines of the list tried in vain
    bool look_up = walk_before_keyed == 0;
    bool looked_up = false;
    uint32_t group = kNone;  // the two-line list walked, once looked up
    index.Candidates(r, best, n_head, &at, &stop, &shift);
    look_up |= index.SpanWalk();
    if (best == 0 && static_cast<size_t>(stop - at) > LineIndex::kShortList) {
      // A first match among many equal lines: walking them all would pass
      // over every line already taken, again for each old line of the text.
      // The first winner is the first line in no block, unless a line before
      // it that is in a block gives two lines or more, and such a line is on
      // the two-line window's list.
      uint32_t first = kNone;
      uint32_t first_usable = 0;
      for (uint32_t s = index.FirstFree(index.OldClass(r), n_head); s != kNone && s <= n_end;
           s = index.FirstFree(index.OldClass(r), s + 1)) {
        if ((first_usable = wins(s)) != 0) {
          first = s;
          break;
        }
      }
      uint32_t taken_usable = 0;
      uint32_t taken = index.FirstTakenMatch(r, n_head, first == kNone ? n_end + 1 : first,
                                             old_left, wins, &taken_usable);
      if (taken != kNone) {
        first = taken;
        first_usable = taken_usable;
      }
      at = stop;
      if (first != kNone) {
        best = first_usable;
        candidate = first;
        if (best < old_left) {
          index.Candidates(r, best, first + 1, &at, &stop, &shift);
          look_up |= index.SpanWalk();
        }
      }
    }
    // A block from s must match more lines than s's own block has, so a
    // line in a block of old_left lines or more cannot start one; nor one
    // in a block reaching the next rare old line (at r + rare_at) unless
    // that line's new equal stands as far from s (in `rare` at s + rare_at).
    uint32_t rare_at = index.RareAhead(r);
    uint32_t short_runs = old_left;
    const uint32_t* rare = nullptr;
    const uint32_t* rare_end = nullptr;
    if (rare_at < old_left && rare_at < LineIndex::kRareAhead) {
      short_runs = rare_at;
      index.ClassEntries(r + rare_at, &rare, &rare_end);
    }
    auto count_walk = [&]() {
      if (group != kNone && beyond != 0) index.CountWalk(group, beyond);
      beyond = 0;
      look_up = walk_before_keyed == 0;
      looked_up = false;
      group = kNone;
    };
    auto in_vain = [&]() {
      if (++beyond > walk_before_keyed && !looked_up) look_up = true;
    };
    while (at != stop) {
      if (look_up) {
        look_up = index.SpanWalk();
        if (!looked_up && (walk_before_keyed == 0 || beyond > walk_before_keyed)) {
          looked_up = true;
          group = index.TwoLineGroup(r, stop, shift);
          if (group != kNone && index.Keyed(group)) {
            index.OpenTakenWalk(r, group, *at - shift, old_left, best);
            bool left = false;
            for (uint32_t s; !left && (s = index.NextTaken(n_end)) != kNone;) {
              if (uint32_t usable = wins(s); usable != 0) {
                best = usable;
                candidate = s;
                if (best >= old_left) break;
                index.Candidates(r, best, s + 1, &at, &stop, &shift);
                left = index.TwoLineGroup(r, stop, shift) != group;
                if (!left) index.OpenTakenWalk(r, group, s + 1, old_left, best);
              }
            }
            group = kNone;
            if (!left) break;
            count_walk();
            look_up |= index.SpanWalk();
            continue;
          }
        }
        if (index.SpanWalk()) {
          const uint32_t* next = index.PassWalkSpans(at, old_left);
          if (next != at) {
            beyond += static_cast<uint64_t>(next - at);
            if (beyond > walk_before_keyed && !looked_up) look_up = true;
            at = next;
            continue;
          }
        }
      }
      uint32_t s = *at - shift;
      if (s > n_end) break;
      if (!index.Alive(s)) {
        uint32_t next = index.NextAlive(s);
        if (next == kNone || next > n_end) break;
        at = SkipTo(at, stop, uint64_t{next} + shift);
        continue;
      }
      ++at;
      if (uint32_t run = index.Run(s); run >= short_runs) {
        if (run >= old_left) {
          in_vain();
          continue;
        }
        while (rare != rare_end && *rare < uint64_t{s} + rare_at) ++rare;
        if (rare == rare_end || *rare != uint64_t{s} + rare_at) continue;
      }
      uint32_t usable = wins(s);
      if (usable == 0) {
        in_vain();
      } else {
        best = usable;
        candidate = s;
        if (best >= old_left) break;
        index.CountSpanWalk(beyond);
        count_walk();
        index.Candidates(r, best, s + 1, &at, &stop, &shift);
        look_up |= index.SpanWalk();
      }
    }
    index.CountSpanWalk(beyond);
    count_walk();
    if (candidate == kNone) continue;

    // Install the block in three passes.
    uint32_t q = candidate;
    for (uint32_t j = 0; j < best; ++j) {
      // Shrink the old block that w belongs to.
      uint32_t w = r + j;
      if (olds[w].runLength != 0) {
        uint32_t n = olds[w].runLength;
        uint32_t p = w;
        uint32_t pp = olds[w].partner;
        for (uint32_t step = 0;
             step < n && p != kNone && pp != kNone && olds[p].partnerLineNo == news[pp].lineNo;
             ++step) {
          --olds[p].runLength;
          --news[pp].runLength;
          index.Touch(pp);
          p = olds.Prev(p);
          pp = news.Prev(pp);
        }
      }
    }
    for (uint32_t j = 0; j < best; ++j) {
      uint32_t w = r + j;
      uint32_t t = q + j;
      LineRecord& ww = olds[w];
      ww.partnerLineNo = news[t].lineNo;
      ww.runLength = best;
      if (ww.partner != kNone) {
        LineRecord& lost = news[ww.partner];
        lost.partner = kNone;
        lost.partnerLineNo = 0;
        lost.runLength = 0;
        index.Touch(ww.partner);
      }
      ww.partner = t;
      LineRecord& tt = news[t];
      if (tt.runLength != 0) {
        // Dissolve the block that t belongs to, both ways from t.
        uint32_t n = tt.runLength;
        uint32_t p = t;
        uint32_t pp = tt.partner;
        for (uint32_t step = 0;
             step < n && p != kNone && pp != kNone && news[p].partnerLineNo == olds[pp].lineNo;
             ++step) {
          --news[p].runLength;
          --olds[pp].runLength;
          index.Touch(p);
          p = news.Prev(p);
          pp = olds.Prev(pp);
        }
        p = news.Next(t);
        pp = tt.partner == kNone ? kNone : olds.Next(tt.partner);
        for (uint32_t step = 0;
             step < n && p != kNone && pp != kNone && news[p].partnerLineNo == olds[pp].lineNo;
             ++step) {
          --news[p].runLength;
          --olds[pp].runLength;
          index.Touch(p);
          p = news.Next(p);
          pp = olds.Next(pp);
        }
      }
    }
    for (uint32_t j = 0; j < best; ++j) {
      uint32_t w = r + j;
      uint32_t t = q + j;
      LineRecord& tt = news[t];
      tt.partnerLineNo = olds[w].lineNo;
      tt.runLength = best;
      index.Touch(t);
      if (tt.partner != kNone) {
        LineRecord& lost = olds[tt.partner];
        lost.partner = kNone;
        lost.partnerLineNo = 0;
        lost.runLength = 0;
      }
      tt.partner = w;
    }
  }
  ClassifyRange(i);
}

void Matcher::ClassifyRange(int i) {
  LineStore& olds = data_->stores[0];
  LineStore& news = data_->stores[1];
  uint32_t o_head = data_->ListHeads[0][i];
  uint32_t n_head = data_->ListHeads[1][i];
  if (o_head == kNone || n_head == kNone) return;
  uint32_t n_end = ChainEnd(news, n_head);
  SameCounter same(n_end - n_head + 1);
  auto in_chain = [&](uint32_t s) { return s != kNone && s >= n_head && s <= n_end; };
  std::unique_ptr<CrossingCounter> crossing;
  auto set_new = [&](uint32_t s, uint8_t state) {
    bool was = news[s].state == kStateSame;
    bool is = state == kStateSame;
    news[s].state = state;
    if (was != is && in_chain(s)) {
      same.Add(s - n_head, is ? 1 : -1);
      if (crossing) crossing->Update(s - n_head);
    }
  };
  // The span lines counted one by one so far; past this many (at once for
  // ListKeying::kAtOnce, so that tests check it) the counts are taken from
  // a CrossingCounter.
  uint64_t counted = 0;
  const uint64_t counted_before_counter =
      keying_ == ListKeying::kAtOnce ? 0 : 4 * uint64_t{n_end - n_head + 1} + 4096;

  // Pass 1: retained blocks, in old-file order; `last` is the new line
  // number of the last retained line.
  uint32_t last = 0;
  uint32_t x = o_head;
  while (x != kNone) {
    LineRecord& xx = olds[x];
    if (xx.runLength < 2) {
      xx.state = 0;
      x = olds.Next(x);
      continue;
    }
    if (xx.partnerLineNo > last) {
      xx.state = kStateSame;
      if (xx.partner != kNone) set_new(xx.partner, kStateSame);
      last = xx.partnerLineNo;
      x = olds.Next(x);
      continue;
    }
    // The block crosses retained text: it wins only when it is longer than
    // what it would displace.
    uint32_t y = x;
    while (olds.Next(y) != kNone && olds[olds.Next(y)].partnerLineNo == olds[y].partnerLineNo + 1) {
      y = olds.Next(y);
    }
    uint32_t from = olds[y].partner == kNone ? kNone : news.Next(olds[y].partner);
    bool wins;
    // The span is the new lines after y's partner up to line `last`.
    uint32_t span_end = kNone;
    if (in_chain(from) && news[from].lineNo <= last) {
      span_end = std::min<uint64_t>(n_end, from + (last - news[from].lineNo));
    }
    if (span_end != kNone) {
      int retained = same.Below(span_end - n_head + 1) - same.Below(from - n_head);
      int others = static_cast<int>(span_end - from + 1) - retained;
      uint32_t k_count = 0;
      if (static_cast<int64_t>(xx.runLength) + others <= retained) {
        wins = false;  // K cannot exceed the count of the others
      } else if (counted >= counted_before_counter &&
                 [&] {
                   if (!crossing) {
                     crossing =
                         std::make_unique<CrossingCounter>(news, n_head, n_end - n_head + 1, same);
                   }
                   return crossing->Count(from - n_head, span_end - n_head, xx.lineNo, &k_count);
                 }()) {
        wins = static_cast<int64_t>(xx.runLength) + k_count > retained;
      } else {
        uint32_t r_count = 0;
        for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news.Next(z)) {
          ++counted;
          if (news[z].state == kStateSame) {
            ++r_count;
          } else if (news[z].partnerLineNo > xx.lineNo) {
            ++k_count;
          }
        }
        wins = static_cast<uint64_t>(xx.runLength) + k_count > r_count;
      }
    } else {
      uint32_t r_count = 0;
      uint32_t k_count = 0;
      for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news.Next(z)) {
        if (news[z].state == kStateSame) {
          ++r_count;
        } else if (news[z].partnerLineNo > xx.lineNo) {
          ++k_count;
        }
      }
      wins = static_cast<uint64_t>(xx.runLength) + k_count > r_count;
    }
    if (wins) {
      xx.state = kStateSame;
      if (xx.partner != kNone) set_new(xx.partner, kStateSame);
      auto move = [&](uint32_t z) {
        set_new(z, kStateMoved);
        if (news[z].partner != kNone) olds[news[z].partner].state = kStateMoved;
      };
      if (span_end != kNone) {
        // The retained lines of the span, found by their bits.
        size_t end = span_end - n_head + 1;
        for (size_t p = same.NextRetained(from - n_head, end); p < end;
             p = same.NextRetained(p + 1, end)) {
          move(n_head + static_cast<uint32_t>(p));
        }
      } else {
        for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news.Next(z)) {
          if (news[z].state == kStateSame) move(z);
        }
      }
      last = xx.partnerLineNo;
      x = olds.Next(x);
    } else {
      for (uint32_t z = x;; z = olds.Next(z)) {
        olds[z].state = kStateMoved;
        if (olds[z].partner != kNone) set_new(olds[z].partner, kStateMoved);
        if (z == y) break;
      }
      x = olds.Next(y);
    }
  }

  // Pass 2: new lines outside blocks.
  for (uint32_t s = n_head; s != kNone; s = news.Next(s)) {
    if (news[s].runLength < 2) news[s].state = 0;
  }

  // Pass 3: difference marks, both chains in step.
  uint32_t u = o_head;
  uint32_t v = n_head;
  for (;;) {
    if (u == kNone) {
      for (; v != kNone; v = news.Next(v)) news[v].state |= kStateAdded;
      break;
    }
    if (v == kNone) {
      for (; u != kNone; u = olds.Next(u)) olds[u].state |= kStateDeleted;
      break;
    }
    bool u_same = olds[u].state == kStateSame;
    bool v_same = news[v].state == kStateSame;
    if (u_same && v_same) {
      u = olds.Next(u);
      v = news.Next(v);
    } else if (!u_same && v_same) {
      for (; u != kNone && olds[u].state != kStateSame; u = olds.Next(u)) {
        olds[u].state |= kStateDeleted;
      }
    } else if (u_same && !v_same) {
      for (; v != kNone && news[v].state != kStateSame; v = news.Next(v)) {
        news[v].state |= kStateAdded;
      }
    } else {
      while (u != kNone && olds[u].state != kStateSame) u = olds.Next(u);
      while (v != kNone && news[v].state != kStateSame) v = news.Next(v);
    }
  }
}

void Matcher::RefineChanges(int i) {
  LineStore& olds = data_->stores[0];
  LineStore& news = data_->stores[1];
  uint32_t u = data_->ListHeads[0][i];
  uint32_t v = data_->ListHeads[1][i];
  auto same_old = [&](uint32_t at) { return olds[at].state == kStateSame; };
  auto same_new = [&](uint32_t at) { return news[at].state == kStateSame; };
  while (u != kNone && v != kNone) {
    if (same_old(u) && !same_new(v)) {
      while (v != kNone && !same_new(v)) v = news.Next(v);
    }
    if (v != kNone && same_new(v) && !same_old(u)) {
      while (u != kNone && !same_old(u)) u = olds.Next(u);
    }
    while (u != kNone && v != kNone && same_old(u) && same_new(v)) {
      u = olds.Next(u);
      v = news.Next(v);
    }
    if (u == kNone || v == kNone || same_old(u) || same_new(v)) continue;

    // u and v start a changed region: match it again on its own.
    data_->ListHeads[0][kScratchRange] = u;
    data_->ListHeads[1][kScratchRange] = v;
    uint32_t u_prev = olds.Prev(u);
    uint32_t v_prev = news.Prev(v);
    olds.SetPrev(u, kNone);
    news.SetPrev(v, kNone);
    uint32_t u_last = u;
    for (uint32_t at = u; at != kNone && !same_old(at); at = olds.Next(at)) {
      olds[at].partner = kNone;
      olds[at].partnerLineNo = 0;
      olds[at].runLength = 0;
      u_last = at;
    }
    uint32_t u_resume = olds.Next(u_last);
    olds.SetNext(u_last, kNone);
    uint32_t v_last = v;
    for (uint32_t at = v; at != kNone && !same_new(at); at = news.Next(at)) {
      news[at].partner = kNone;
      news[at].partnerLineNo = 0;
      news[at].runLength = 0;
      if (index_) index_->Touch(at);
      v_last = at;
    }
    uint32_t v_resume = news.Next(v_last);
    news.SetNext(v_last, kNone);

    MatchRange(kScratchRange);

    olds.SetNext(u_last, u_resume);
    news.SetNext(v_last, v_resume);
    olds.SetPrev(u, u_prev);
    news.SetPrev(v, v_prev);
    u = u_resume;
    v = v_resume;
  }
}

uint16_t CompareFiles(const char* name1, const char* name2, CompareData* data, Matcher* matcher,
                      const Io& io) {
  if (uint16_t code = LoadFile(name1, 0, data, io, StackLine::kPrint)) return code;
  if (uint16_t code = LoadFile(name2, 1, data, io, StackLine::kPrint)) return code;
  for (int i = 0;
       i < kRangeCount && data->ListHeads[0][i] != kNone && data->ListHeads[1][i] != kNone; ++i) {
    matcher->MatchRange(i);
  }
  std::fprintf(io.err, "ENDED DATA COMPARE\n");
  return 0;
}

}  // namespace zelcmp
