#include "cmp/matcher.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace zelcmp {

// The new file's lines indexed by content, so that the block search tries as
// block starts only the new lines whose text equals the old line's, in file
// order. Windows of 2, 4, ... 64 lines are indexed as well (on first use):
// once a block of length b is known, a better start must match the next b
// lines too, and the window index of that size names the few that can.
class LineIndex {
 public:
  static constexpr int kLevels = 7;  // windows of 1, 2, 4, ... 64 lines

  LineIndex(const LineStore& olds, const LineStore& news) : old_(olds), new_(news) {
    Intern();
    BuildClassBuckets();
  }

  uint32_t OldClass(uint32_t i) const { return old_class_[i]; }
  uint32_t NewClass(uint32_t i) const { return new_class_[i]; }

  // The level whose window is the longest not above `lines`.
  static int LevelFor(uint32_t lines) {
    int level = 0;
    while (level + 1 < kLevels && (1u << (level + 1)) <= lines) ++level;
    return level;
  }

  // New-line positions from `from` on whose window of level `level` equals
  // the old window at `r`, ascending; [*first, *last).
  void Bucket(int level, uint32_t r, uint32_t from, const uint32_t** first, const uint32_t** last) {
    *first = *last = nullptr;
    if (level == 0) {
      uint32_t c = old_class_[r];
      if (c == kNone) return;
      const uint32_t* lo = class_pos_.data() + class_start_[c];
      const uint32_t* hi = class_pos_.data() + class_start_[c + 1];
      *first = std::lower_bound(lo, hi, from);
      *last = hi;
      return;
    }
    uint32_t w = 1u << level;
    if (static_cast<uint64_t>(r) + w > old_class_.size()) return;
    Window& win = windows_[level];
    if (!win.built) BuildWindows(level);
    uint64_t key = WindowHash(old_prefix_, r, w);
    auto range = std::equal_range(win.keys.begin(), win.keys.end(), key);
    const uint32_t* lo = win.pos.data() + (range.first - win.keys.begin());
    const uint32_t* hi = win.pos.data() + (range.second - win.keys.begin());
    *first = std::lower_bound(lo, hi, from);
    *last = hi;
  }

 private:
  struct Window {
    bool built = false;
    std::vector<uint64_t> keys;  // sorted
    std::vector<uint32_t> pos;   // ascending within equal keys
  };

  static uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
  }
  static constexpr uint64_t kBase = 0x9E3779B97F4A7C15ULL;

  std::string_view TextOf(const LineStore& store, uint32_t i) const {
    const LineRecord& r = store[i];
    return {reinterpret_cast<const char*>(store.Text(r)), r.length - 1};
  }

  // Gives equal lines of the new file one class number; an old line gets the
  // class of its equal new line, or kNone.
  void Intern() {
    size_t n = new_.records.size();
    size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    std::vector<uint32_t> table(slots, kNone);  // representative record
    std::vector<uint64_t> table_hash(slots, 0);
    new_class_.resize(n);
    class_rep_.clear();
    std::vector<uint32_t> class_of_slot(slots, kNone);
    std::hash<std::string_view> hasher;
    for (uint32_t i = 0; i < n; ++i) {
      std::string_view text = TextOf(new_, i);
      uint64_t h = Mix(hasher(text) + text.size());
      size_t at = h & (slots - 1);
      for (;;) {
        if (table[at] == kNone) {
          table[at] = i;
          table_hash[at] = h;
          class_of_slot[at] = static_cast<uint32_t>(class_rep_.size());
          class_rep_.push_back(i);
          break;
        }
        if (table_hash[at] == h && TextOf(new_, table[at]) == text) break;
        at = (at + 1) & (slots - 1);
      }
      new_class_[i] = class_of_slot[at];
    }
    size_t m = old_.records.size();
    old_class_.assign(m, kNone);
    for (uint32_t i = 0; i < m; ++i) {
      std::string_view text = TextOf(old_, i);
      uint64_t h = Mix(hasher(text) + text.size());
      size_t at = h & (slots - 1);
      while (table[at] != kNone) {
        if (table_hash[at] == h && TextOf(new_, table[at]) == text) {
          old_class_[i] = class_of_slot[at];
          break;
        }
        at = (at + 1) & (slots - 1);
      }
    }
  }

  void BuildClassBuckets() {
    size_t classes = class_rep_.size();
    class_start_.assign(classes + 1, 0);
    for (uint32_t c : new_class_) ++class_start_[c + 1];
    for (size_t c = 0; c < classes; ++c) class_start_[c + 1] += class_start_[c];
    class_pos_.resize(new_class_.size());
    std::vector<uint32_t> fill(class_start_.begin(), class_start_.end() - 1);
    for (uint32_t i = 0; i < new_class_.size(); ++i) class_pos_[fill[new_class_[i]]++] = i;
  }

  // prefix[i] is the hash of the classes of lines 0 .. i-1.
  static void BuildPrefix(const std::vector<uint32_t>& classes, std::vector<uint64_t>* prefix) {
    prefix->resize(classes.size() + 1);
    (*prefix)[0] = 0;
    for (size_t i = 0; i < classes.size(); ++i) {
      // An old line without an equal new line gets a value of its own.
      uint64_t v = classes[i] == kNone ? Mix(0x8000000000000000ULL | i) : Mix(classes[i]);
      (*prefix)[i + 1] = (*prefix)[i] * kBase + v;
    }
  }

  uint64_t WindowHash(const std::vector<uint64_t>& prefix, uint32_t at, uint32_t w) const {
    return prefix[at + w] - prefix[at] * power_[w];
  }

  void BuildWindows(int level) {
    if (new_prefix_.empty()) {
      BuildPrefix(new_class_, &new_prefix_);
      BuildPrefix(old_class_, &old_prefix_);
      power_.resize((1u << (kLevels - 1)) + 1);
      power_[0] = 1;
      for (size_t i = 1; i < power_.size(); ++i) power_[i] = power_[i - 1] * kBase;
    }
    uint32_t w = 1u << level;
    Window& win = windows_[level];
    win.built = true;
    size_t n = new_class_.size();
    if (n < w) return;
    std::vector<std::pair<uint64_t, uint32_t>> entries(n - w + 1);
    for (uint32_t i = 0; i + w <= n; ++i) entries[i] = {WindowHash(new_prefix_, i, w), i};
    std::sort(entries.begin(), entries.end());
    win.keys.resize(entries.size());
    win.pos.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      win.keys[i] = entries[i].first;
      win.pos[i] = entries[i].second;
    }
  }

  const LineStore& old_;
  const LineStore& new_;
  std::vector<uint32_t> old_class_;
  std::vector<uint32_t> new_class_;
  std::vector<uint32_t> class_rep_;
  std::vector<uint32_t> class_start_;
  std::vector<uint32_t> class_pos_;
  std::vector<uint64_t> old_prefix_;
  std::vector<uint64_t> new_prefix_;
  std::vector<uint64_t> power_;
  Window windows_[kLevels];
};

namespace {

// The last record of the chain that starts at `head`.
uint32_t ChainEnd(const LineStore& store, uint32_t head) {
  uint32_t at = head;
  while (store[at].next != kNone) at = store[at].next;
  return at;
}

// Counts of retained new lines by position, for the crossing test of the
// classification (a Fenwick tree over the new chain).
class SameCounter {
 public:
  explicit SameCounter(size_t n) : tree_(n + 1, 0) {}
  void Add(size_t at, int delta) {
    for (size_t i = at + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }
  // Retained lines among positions 0 .. at-1.
  int Below(size_t at) const {
    int sum = 0;
    for (size_t i = at; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<int> tree_;
};

}  // namespace

Matcher::Matcher(CompareData* data) : data_(data) {}
Matcher::~Matcher() = default;

void Matcher::MatchRange(int i) {
  LineStore& olds = data_->stores[0];
  LineStore& news = data_->stores[1];
  uint32_t o_head = data_->ListHeads[0][i];
  uint32_t n_head = data_->ListHeads[1][i];
  if (o_head == kNone || n_head == kNone) return;
  if (!index_) index_ = std::make_unique<LineIndex>(olds, news);
  LineIndex& index = *index_;
  uint32_t o_end = ChainEnd(olds, o_head);
  uint32_t n_end = ChainEnd(news, n_head);

  // Every old line is tried as a block start against every new line; the
  // longest usable block wins (the earliest new line among equals) and must
  // be longer than the block the old line already belongs to. Only new lines
  // that can give such a block are visited (see LineIndex), in file order,
  // so the choice is the same as trying them all.
  for (uint32_t r = o_head; r <= o_end; ++r) {
    LineRecord& rr = olds[r];
    if (rr.runLength > kRunLimit) continue;
    if (index.OldClass(r) == kNone) continue;
    uint32_t best = rr.runLength;
    uint32_t candidate = kNone;
    uint32_t old_left = o_end - r + 1;  // no block from r is longer
    if (best >= old_left) continue;
    int level = LineIndex::LevelFor(best + 1);
    const uint32_t* at;
    const uint32_t* stop;
    index.Bucket(level, r, n_head, &at, &stop);
    while (at != stop) {
      uint32_t s = *at++;
      if (s > n_end) break;
      const LineRecord& ss = news[s];
      if (ss.runLength > kRunLimit) continue;
      if (rr.lineNo == ss.partnerLineNo) continue;
      if (index.NewClass(s) != index.OldClass(r)) continue;
      // A block that is not longer than `best` cannot win.
      if (best > 0 && (best >= old_left || s + best > n_end ||
                       index.OldClass(r + best) != index.NewClass(s + best))) {
        continue;
      }
      uint32_t length = 1;
      while (r + length <= o_end && s + length <= n_end &&
             index.OldClass(r + length) != kNone &&
             index.OldClass(r + length) == index.NewClass(s + length)) {
        ++length;
      }
      uint32_t usable = 0;
      while (usable < length && news[s + usable].runLength < length) ++usable;
      if (usable > best) {
        best = usable;
        candidate = s;
        if (best >= old_left) break;
        int wider = LineIndex::LevelFor(best + 1);
        if (wider > level) {
          level = wider;
          index.Bucket(level, r, s + 1, &at, &stop);
        }
      }
    }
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
        for (uint32_t step = 0; step < n && p != kNone && pp != kNone &&
                                olds[p].partnerLineNo == news[pp].lineNo;
             ++step) {
          --olds[p].runLength;
          --news[pp].runLength;
          p = olds[p].prev;
          pp = news[pp].prev;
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
      }
      ww.partner = t;
      LineRecord& tt = news[t];
      if (tt.runLength != 0) {
        // Dissolve the block that t belongs to, both ways from t.
        uint32_t n = tt.runLength;
        uint32_t p = t;
        uint32_t pp = tt.partner;
        for (uint32_t step = 0; step < n && p != kNone && pp != kNone &&
                                news[p].partnerLineNo == olds[pp].lineNo;
             ++step) {
          --news[p].runLength;
          --olds[pp].runLength;
          p = news[p].prev;
          pp = olds[pp].prev;
        }
        p = tt.next;
        pp = tt.partner == kNone ? kNone : olds[tt.partner].next;
        for (uint32_t step = 0; step < n && p != kNone && pp != kNone &&
                                news[p].partnerLineNo == olds[pp].lineNo;
             ++step) {
          --news[p].runLength;
          --olds[pp].runLength;
          p = news[p].next;
          pp = olds[pp].next;
        }
      }
    }
    for (uint32_t j = 0; j < best; ++j) {
      uint32_t w = r + j;
      uint32_t t = q + j;
      LineRecord& tt = news[t];
      tt.partnerLineNo = olds[w].lineNo;
      tt.runLength = best;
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
  auto set_new = [&](uint32_t s, uint8_t state) {
    bool was = news[s].state == kStateSame;
    bool is = state == kStateSame;
    news[s].state = state;
    if (was != is && in_chain(s)) same.Add(s - n_head, is ? 1 : -1);
  };

  // Pass 1: retained blocks, in old-file order; `last` is the new line
  // number of the last retained line.
  uint32_t last = 0;
  uint32_t x = o_head;
  while (x != kNone) {
    LineRecord& xx = olds[x];
    if (xx.runLength < 2) {
      xx.state = 0;
      x = xx.next;
      continue;
    }
    if (xx.partnerLineNo > last) {
      xx.state = kStateSame;
      if (xx.partner != kNone) set_new(xx.partner, kStateSame);
      last = xx.partnerLineNo;
      x = xx.next;
      continue;
    }
    // The block crosses retained text: it wins only when it is longer than
    // what it would displace.
    uint32_t y = x;
    while (olds[y].next != kNone &&
           olds[olds[y].next].partnerLineNo == olds[y].partnerLineNo + 1) {
      y = olds[y].next;
    }
    uint32_t from = olds[y].partner == kNone ? kNone : news[olds[y].partner].next;
    bool wins;
    // The span is the new lines after y's partner up to line `last`.
    uint32_t span_end = kNone;
    if (in_chain(from) && news[from].lineNo <= last) {
      span_end = std::min<uint64_t>(n_end, from + (last - news[from].lineNo));
    }
    if (span_end != kNone) {
      int retained = same.Below(span_end - n_head + 1) - same.Below(from - n_head);
      int others = static_cast<int>(span_end - from + 1) - retained;
      if (static_cast<int64_t>(xx.runLength) + others <= retained) {
        wins = false;  // K cannot exceed the count of the others
      } else {
        uint32_t r_count = 0;
        uint32_t k_count = 0;
        for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news[z].next) {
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
      for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news[z].next) {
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
      for (uint32_t z = from; z != kNone && news[z].lineNo <= last; z = news[z].next) {
        if (news[z].state == kStateSame) {
          set_new(z, kStateMoved);
          if (news[z].partner != kNone) olds[news[z].partner].state = kStateMoved;
        }
      }
      last = xx.partnerLineNo;
      x = xx.next;
    } else {
      for (uint32_t z = x;; z = olds[z].next) {
        olds[z].state = kStateMoved;
        if (olds[z].partner != kNone) set_new(olds[z].partner, kStateMoved);
        if (z == y) break;
      }
      x = olds[y].next;
    }
  }

  // Pass 2: new lines outside blocks.
  for (uint32_t s = n_head; s != kNone; s = news[s].next) {
    if (news[s].runLength < 2) news[s].state = 0;
  }

  // Pass 3: difference marks, both chains in step.
  uint32_t u = o_head;
  uint32_t v = n_head;
  for (;;) {
    if (u == kNone) {
      for (; v != kNone; v = news[v].next) news[v].state |= kStateAdded;
      break;
    }
    if (v == kNone) {
      for (; u != kNone; u = olds[u].next) olds[u].state |= kStateDeleted;
      break;
    }
    bool u_same = olds[u].state == kStateSame;
    bool v_same = news[v].state == kStateSame;
    if (u_same && v_same) {
      u = olds[u].next;
      v = news[v].next;
    } else if (!u_same && v_same) {
      for (; u != kNone && olds[u].state != kStateSame; u = olds[u].next) {
        olds[u].state |= kStateDeleted;
      }
    } else if (u_same && !v_same) {
      for (; v != kNone && news[v].state != kStateSame; v = news[v].next) {
        news[v].state |= kStateAdded;
      }
    } else {
      while (u != kNone && olds[u].state != kStateSame) u = olds[u].next;
      while (v != kNone && news[v].state != kStateSame) v = news[v].next;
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
      while (v != kNone && !same_new(v)) v = news[v].next;
    }
    if (v != kNone && same_new(v) && !same_old(u)) {
      while (u != kNone && !same_old(u)) u = olds[u].next;
    }
    while (u != kNone && v != kNone && same_old(u) && same_new(v)) {
      u = olds[u].next;
      v = news[v].next;
    }
    if (u == kNone || v == kNone || same_old(u) || same_new(v)) continue;

    // u and v start a changed region: match it again on its own.
    data_->ListHeads[0][kScratchRange] = u;
    data_->ListHeads[1][kScratchRange] = v;
    uint32_t u_prev = olds[u].prev;
    uint32_t v_prev = news[v].prev;
    olds[u].prev = kNone;
    news[v].prev = kNone;
    uint32_t u_last = u;
    for (uint32_t at = u; at != kNone && !same_old(at); at = olds[at].next) {
      olds[at].partner = kNone;
      olds[at].partnerLineNo = 0;
      olds[at].runLength = 0;
      u_last = at;
    }
    uint32_t u_resume = olds[u_last].next;
    olds[u_last].next = kNone;
    uint32_t v_last = v;
    for (uint32_t at = v; at != kNone && !same_new(at); at = news[at].next) {
      news[at].partner = kNone;
      news[at].partnerLineNo = 0;
      news[at].runLength = 0;
      v_last = at;
    }
    uint32_t v_resume = news[v_last].next;
    news[v_last].next = kNone;

    MatchRange(kScratchRange);

    olds[u_last].next = u_resume;
    news[v_last].next = v_resume;
    olds[u].prev = u_prev;
    news[v].prev = v_prev;
    u = u_resume;
    v = v_resume;
  }
}

uint16_t CompareFiles(const char* name1, const char* name2, CompareData* data, Matcher* matcher,
                      const Io& io) {
  if (uint16_t code = LoadFile(name1, 0, data, io, false)) return code;
  if (uint16_t code = LoadFile(name2, 1, data, io, false)) return code;
  for (int i = 0; i < kRangeCount && data->ListHeads[0][i] != kNone &&
                  data->ListHeads[1][i] != kNone;
       ++i) {
    matcher->MatchRange(i);
  }
  std::fprintf(io.err, "ENDED DATA COMPARE\n");
  return 0;
}

}  // namespace zelcmp
