#include "cmp/matcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "cmp/test_support.h"

namespace zelcmp {
namespace {

// The block search and classification exactly as worded: every new line is
// tried for every old line, and the crossing spans are walked. The indexed
// Matcher must leave the same partners, run lengths and states.
class ReferenceMatcher {
 public:
  explicit ReferenceMatcher(CompareData* d) : d_(d), o_(d->stores[0]), n_(d->stores[1]) {}

  bool Equal(uint32_t a, uint32_t b) const {
    return o_[a].length == n_[b].length &&
           std::memcmp(o_.Text(o_[a]), n_.Text(n_[b]), n_[b].length - 1) == 0;
  }

  void MatchRange(int i) {
    for (uint32_t r = d_->ListHeads[0][i]; r != kNone; r = o_.Next(r)) {
      if (o_[r].runLength > kRunLimit) continue;
      uint32_t best = o_[r].runLength;
      uint32_t cand = kNone;
      for (uint32_t s = d_->ListHeads[1][i]; s != kNone; s = n_.Next(s)) {
        if (n_[s].runLength > kRunLimit) continue;
        if (o_[r].lineNo == n_[s].partnerLineNo || !Equal(r, s)) continue;
        uint32_t length = 1;
        for (uint32_t a = o_.Next(r), b = n_.Next(s); a != kNone && b != kNone && Equal(a, b);
             a = o_.Next(a), b = n_.Next(b)) {
          ++length;
        }
        uint32_t c = 0;
        for (uint32_t t = s; c < length && t != kNone && n_[t].runLength < length; t = n_.Next(t)) {
          ++c;
        }
        if (c > best) {
          best = c;
          cand = s;
        }
      }
      if (cand != kNone) Install(r, cand, best);
    }
    Classify(i);
  }

  void Install(uint32_t r, uint32_t q, uint32_t best) {
    auto walk = [](LineStore& a, LineStore& b, uint32_t p, uint32_t pp, uint32_t n, bool back) {
      for (uint32_t k = 0; k < n && p != kNone && pp != kNone && a[p].partnerLineNo == b[pp].lineNo;
           ++k) {
        --a[p].runLength;
        --b[pp].runLength;
        p = back ? a.Prev(p) : a.Next(p);
        pp = back ? b.Prev(pp) : b.Next(pp);
      }
    };
    uint32_t w = r;
    for (uint32_t j = 0; j < best; ++j, w = o_.Next(w)) {
      if (o_[w].runLength != 0) walk(o_, n_, w, o_[w].partner, o_[w].runLength, true);
    }
    w = r;
    uint32_t t = q;
    for (uint32_t j = 0; j < best; ++j, w = o_.Next(w), t = n_.Next(t)) {
      o_[w].partnerLineNo = n_[t].lineNo;
      o_[w].runLength = best;
      if (o_[w].partner != kNone) {
        n_[o_[w].partner].partner = kNone;
        n_[o_[w].partner].partnerLineNo = 0;
        n_[o_[w].partner].runLength = 0;
      }
      o_[w].partner = t;
      if (n_[t].runLength != 0) {
        uint32_t n = n_[t].runLength;
        walk(n_, o_, t, n_[t].partner, n, true);
        walk(n_, o_, n_.Next(t), n_[t].partner == kNone ? kNone : o_.Next(n_[t].partner), n, false);
      }
    }
    w = r;
    t = q;
    for (uint32_t j = 0; j < best; ++j, w = o_.Next(w), t = n_.Next(t)) {
      n_[t].partnerLineNo = o_[w].lineNo;
      n_[t].runLength = best;
      if (n_[t].partner != kNone) {
        o_[n_[t].partner].partner = kNone;
        o_[n_[t].partner].partnerLineNo = 0;
        o_[n_[t].partner].runLength = 0;
      }
      n_[t].partner = w;
    }
  }

  void Classify(int i) {
    uint32_t last = 0;
    uint32_t x = d_->ListHeads[0][i];
    while (x != kNone) {
      if (o_[x].runLength < 2) {
        o_[x].state = 0;
        x = o_.Next(x);
        continue;
      }
      if (o_[x].partnerLineNo > last) {
        o_[x].state = n_[o_[x].partner].state = kStateSame;
        last = o_[x].partnerLineNo;
        x = o_.Next(x);
        continue;
      }
      uint32_t y = x;
      while (o_.Next(y) != kNone && o_[o_.Next(y)].partnerLineNo == o_[y].partnerLineNo + 1) {
        y = o_.Next(y);
      }
      uint32_t r_count = 0, k_count = 0;
      for (uint32_t z = n_.Next(o_[y].partner); z != kNone && n_[z].lineNo <= last;
           z = n_.Next(z)) {
        if (n_[z].state == kStateSame) {
          ++r_count;
        } else if (n_[z].partnerLineNo > o_[x].lineNo) {
          ++k_count;
        }
      }
      if (o_[x].runLength + k_count > r_count) {
        o_[x].state = n_[o_[x].partner].state = kStateSame;
        for (uint32_t z = n_.Next(o_[y].partner); z != kNone && n_[z].lineNo <= last;
             z = n_.Next(z)) {
          if (n_[z].state == kStateSame) {
            n_[z].state = kStateMoved;
            if (n_[z].partner != kNone) o_[n_[z].partner].state = kStateMoved;
          }
        }
        last = o_[x].partnerLineNo;
        x = o_.Next(x);
      } else {
        for (uint32_t z = x;; z = o_.Next(z)) {
          o_[z].state = kStateMoved;
          if (o_[z].partner != kNone) n_[o_[z].partner].state = kStateMoved;
          if (z == y) break;
        }
        x = o_.Next(y);
      }
    }
    for (uint32_t s = d_->ListHeads[1][i]; s != kNone; s = n_.Next(s)) {
      if (n_[s].runLength < 2) n_[s].state = 0;
    }
    uint32_t u = d_->ListHeads[0][i], v = d_->ListHeads[1][i];
    auto so = [&](uint32_t a) { return o_[a].state == kStateSame; };
    auto sn = [&](uint32_t a) { return n_[a].state == kStateSame; };
    for (;;) {
      if (u == kNone) {
        for (; v != kNone; v = n_.Next(v)) n_[v].state |= kStateAdded;
        break;
      }
      if (v == kNone) {
        for (; u != kNone; u = o_.Next(u)) o_[u].state |= kStateDeleted;
        break;
      }
      if (so(u) && sn(v)) {
        u = o_.Next(u);
        v = n_.Next(v);
      } else if (!so(u) && sn(v)) {
        for (; u != kNone && !so(u); u = o_.Next(u)) o_[u].state |= kStateDeleted;
      } else if (so(u) && !sn(v)) {
        for (; v != kNone && !sn(v); v = n_.Next(v)) n_[v].state |= kStateAdded;
      } else {
        while (u != kNone && !so(u)) u = o_.Next(u);
        while (v != kNone && !sn(v)) v = n_.Next(v);
      }
    }
  }

  void Refine(int i) {
    uint32_t u = d_->ListHeads[0][i], v = d_->ListHeads[1][i];
    auto so = [&](uint32_t a) { return o_[a].state == kStateSame; };
    auto sn = [&](uint32_t a) { return n_[a].state == kStateSame; };
    while (u != kNone && v != kNone) {
      if (so(u) && !sn(v)) {
        while (v != kNone && !sn(v)) v = n_.Next(v);
      }
      if (v != kNone && sn(v) && !so(u)) {
        while (u != kNone && !so(u)) u = o_.Next(u);
      }
      while (u != kNone && v != kNone && so(u) && sn(v)) {
        u = o_.Next(u);
        v = n_.Next(v);
      }
      if (u == kNone || v == kNone || so(u) || sn(v)) continue;
      d_->ListHeads[0][kScratchRange] = u;
      d_->ListHeads[1][kScratchRange] = v;
      uint32_t up = o_.Prev(u), vp = n_.Prev(v);
      o_.SetPrev(u, kNone);
      n_.SetPrev(v, kNone);
      uint32_t ul = u, vl = v;
      for (uint32_t a = u; a != kNone && !so(a); a = o_.Next(a)) {
        o_[a].partner = kNone;
        o_[a].partnerLineNo = o_[a].runLength = 0;
        ul = a;
      }
      for (uint32_t a = v; a != kNone && !sn(a); a = n_.Next(a)) {
        n_[a].partner = kNone;
        n_[a].partnerLineNo = n_[a].runLength = 0;
        vl = a;
      }
      uint32_t ur = o_.Next(ul), vr = n_.Next(vl);
      o_.SetNext(ul, kNone);
      n_.SetNext(vl, kNone);
      MatchRange(kScratchRange);
      o_.SetNext(ul, ur);
      n_.SetNext(vl, vr);
      o_.SetPrev(u, up);
      n_.SetPrev(v, vp);
      u = ur;
      v = vr;
    }
  }

 private:
  CompareData* d_;
  LineStore& o_;
  LineStore& n_;
};

struct Loaded {
  CompareData data;
  Loaded(const std::string& old_path, const std::string& new_path) {
    data.ranges.oldStart[0] = data.ranges.newStart[0] = 1;
    data.ranges.oldEnd[0] = data.ranges.newEnd[0] = kWholeFile;
    Io io;
    io.err = std::tmpfile();
    EXPECT_EQ(LoadFile(old_path.c_str(), 0, &data, io, StackLine::kQuiet), 0);
    EXPECT_EQ(LoadFile(new_path.c_str(), 1, &data, io, StackLine::kQuiet), 0);
    std::fclose(io.err);
  }
  std::vector<int> States(int slot) const {
    std::vector<int> states;
    for (uint32_t r = data.ListHeads[slot][0]; r != kNone; r = data.stores[slot].Next(r)) {
      states.push_back(data.stores[slot][r].state);
    }
    return states;
  }
};

enum class Refine { kNo, kYes };

void ExpectSameAsReference(const testing::TempDir& dir, const std::string& old_text,
                           const std::string& new_text, Refine refine) {
  std::string a = dir.Write("old.txt", old_text);
  std::string b = dir.Write("new.txt", new_text);
  Loaded slow(a, b);
  ReferenceMatcher reference(&slow.data);
  reference.MatchRange(0);
  if (refine == Refine::kYes) reference.Refine(0);
  // The matcher as the program runs it, and with every list keyed that a
  // first match walks.
  for (ListKeying keying : {ListKeying::kWhenWalked, ListKeying::kAtOnce}) {
    SCOPED_TRACE(keying == ListKeying::kAtOnce ? "lists keyed at once" : "lists keyed when walked");
    Loaded fast(a, b);
    Matcher matcher(&fast.data, keying);
    matcher.MatchRange(0);
    if (refine == Refine::kYes) matcher.RefineChanges(0);
    for (int slot = 0; slot < 2; ++slot) {
      const auto& got = fast.data.stores[slot].records;
      const auto& want = slow.data.stores[slot].records;
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].partner, want[i].partner)
            << "slot " << slot << " line " << i + 1 << "\nold:\n"
            << old_text << "\nnew:\n"
            << new_text;
        ASSERT_EQ(got[i].partnerLineNo, want[i].partnerLineNo) << slot << " " << i;
        ASSERT_EQ(got[i].runLength, want[i].runLength) << slot << " " << i;
        ASSERT_EQ(got[i].state, want[i].state) << slot << " " << i;
      }
    }
  }
}

TEST(Matcher, IndexedSearchLeavesWhatTheFullSearchLeaves) {
  testing::TempDir dir;
  std::mt19937 random(12345);
  // Few distinct lines, so that blocks repeat, cross and tie.
  const char* kLines[] = {"{\n", "}\n", "\n", "a\n", "b\n", "x = 1;\n", "y\r\n"};
  for (int round = 0; round < 600; ++round) {
    std::string old_text, new_text;
    int n = 1 + static_cast<int>(random() % 60);
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) lines.push_back(kLines[random() % (round % 2 ? 7 : 3)]);
    for (const auto& line : lines) old_text += line;
    // The new file: edits, and now and then a moved piece.
    std::vector<std::string> edited = lines;
    int edits = static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !edited.empty(); ++e) {
      size_t at = random() % edited.size();
      switch (random() % 4) {
        case 0:
          edited.erase(edited.begin() + static_cast<long>(at));
          break;
        case 1:
          edited.insert(edited.begin() + static_cast<long>(at), kLines[random() % 7]);
          break;
        case 2:
          edited[at] = kLines[random() % 7];
          break;
        default: {
          size_t len = 1 + random() % 8;
          len = std::min(len, edited.size() - at);
          std::vector<std::string> piece(edited.begin() + static_cast<long>(at),
                                         edited.begin() + static_cast<long>(at + len));
          edited.erase(edited.begin() + static_cast<long>(at),
                       edited.begin() + static_cast<long>(at + len));
          size_t to = edited.empty() ? 0 : random() % (edited.size() + 1);
          edited.insert(edited.begin() + static_cast<long>(to), piece.begin(), piece.end());
        }
      }
    }
    for (const auto& line : edited) new_text += line;
    if (random() % 5 == 0 && !new_text.empty()) new_text.pop_back();  // no final line end
    ExpectSameAsReference(dir, old_text, new_text, round % 3 == 0 ? Refine::kYes : Refine::kNo);
    if (HasFatalFailure()) return;
  }
}

TEST(Matcher, FirstMatchesAmongManyEqualLinesMatchTheFullSearch) {
  // Long lists of equal lines where most are already taken when an old line
  // looks for its first match, so that the lines in blocks before the first
  // free one are many and their two-line windows alike.
  auto repeat = [](int n, const std::string& text) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  auto numbered = [](int n, const std::string& before, const char* name, int kinds) {
    std::string out;
    for (int i = 0; i < n; ++i) out += before + name + std::to_string(i % kinds) + "\n";
    return out;
  };
  const std::string blanks = repeat(30, "\n");
  struct Case {
    const char* name;
    std::string old_text;
    std::string new_text;
  };
  const Case kCases[] = {
      // No two lines in a row are common.
      {"a b c against a c b x", repeat(150, "a\nb\nc\n"), repeat(150, "a\nc\nb\nx\n")},
      // The new pairs of blank lines are taken two lines long by the first
      // old pairs; every later old pair matches each of them for two lines
      // again, and its own next line stands elsewhere in the new file.
      {"pairs of blank lines, other lines after them", numbered(400, "\n\n", "u", 5),
       numbered(250, "\n\nv\n", "u", 5)},
      // The same, then old pairs that the taken new pairs match longer.
      {"pairs of blank lines, then ones that match longer",
       numbered(400, "\n\n", "u", 5) + numbered(60, "\n\nv\n", "w", 2),
       numbered(250, "\n\nv\n", "u", 5)},
      {"pairs of blank lines, some lines after them alike", numbered(400, "\n\n", "u", 3),
       numbered(300, "\n\n", "u", 7)},
      // A text with a long run of blank lines, repeated, against another one
      // that shares some of its lines (the fuzzer's find of this shape).
      {"repeated texts with runs of blank lines",
       repeat(40, "int d;\n{\n\tif (d < MAX)\n\t\tpush;\n" + blanks + "}\n\n/* pop */\n"),
       repeat(30, "x\n\nb\nc\nd\n\n\n}\n\n" + blanks.substr(0, 17) + "int d;\n\n/* pop */\n\n")},
      {"runs of blank lines of every length", repeat(60, "a\n" + blanks.substr(0, 9) + "b\n\n"),
       [&] {
         std::string text;
         for (int i = 0; i < 120; ++i) text += "a\n" + blanks.substr(0, i % 13) + "c\n";
         return text;
       }()},
      // Every old pair of blank lines first meets the lone blank line at the
      // new file's start, then looks for two lines among the new pairs,
      // which earlier old pairs took two lines long.
      {"pairs of blank lines after a lone one", repeat(300, "a\nb\n\n\n"),
       repeat(200, "\nx\ny\n\n")},
      {"pairs of blank lines after a lone one, mixed pieces",
       repeat(120, "a\nb\n\n\n") + repeat(40, "a\nb\n\n\nx\n") + repeat(60, "\n\ny\n\n\n"),
       repeat(90, "\nx\ny\n\n") + repeat(50, "a\nb\n\n\n\nx\n") + repeat(40, "\nx\ny\n\n")},
      // Old lines whose next line matches many new ones and whose third
      // stands only after other lines: each old "a" has a block of two and
      // looks for three among the new pairs.
      {"two lines alike, the third elsewhere", repeat(300, "a\nb\nc\nd\n"),
       repeat(160, "a\nb\nx\nb\nc\nd\n")},
      // Refined changes whose new lines are mostly in blocks already.
      {"lines after taken ones in changed regions", repeat(60, "a\nb\nc\nd\ne\n\nd%\n\n"),
       repeat(90, "\ne\na\nb\nc#\n")},
      // Every other new copy of "e i s" goes with the blank pairs around it
      // to a block of seven, the rest to shorter ones; each old copy's second
      // blank line and "e" then look for five lines on a list of four-line
      // windows whose every entry holds a line of a block of seven, which no
      // block before the next "a" can beat (the fuzzer's find of this shape).
      {"blank pairs taken seven lines long around short blocks",
       repeat(260, "a\nb\n\n\ne\ni\ns\n\n\n"), repeat(260, "\ne\ni\ns\n\n")},
      // The same mixed with copies that match longer, shorter and not at all.
      {"blank pairs taken seven lines long, mixed pieces",
       repeat(120, "a\nb\n\n\ne\ni\ns\n\n\n") + repeat(40, "a\n\n\ne\ni\ns\n\n\nx\n") +
           repeat(90, "a\nb\n\n\ne\ni\ns\n\n\n") + repeat(30, "\n\ne\ni\n\n\n"),
       repeat(100, "\ne\ni\ns\n\n") + repeat(30, "\ne\ni\ns\n\nx\n\n") + repeat(40, "e\ni\ns\n\n") +
           repeat(120, "\ne\ni\ns\n\n")},
      {"blank pairs taken seven lines long, copies of eight lines",
       repeat(200, "a\n\n\ne\ni\ns\n\n\nb\n"),
       repeat(150, "\ne\ni\ns\n\n\n") + repeat(100, "\ne\ni\ns\n\n")},
  };
  testing::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsReference(dir, c.old_text, c.new_text, Refine::kNo);
    ExpectSameAsReference(dir, c.old_text, c.new_text, Refine::kYes);
    ExpectSameAsReference(dir, c.new_text, c.old_text, Refine::kYes);
    if (HasFatalFailure()) return;
  }
  // Random files of a few lines' texts: the new one made from the old one
  // with a few lines added and left out, or (the last rounds) both made of
  // copies of one random piece where most lines are blank, each copy a
  // little changed, the new file with fewer copies: blocks tie, the earliest
  // new lines are taken first, and many old lines look for a first match
  // behind them.
  std::mt19937 random(777);
  const char* kLines[] = {"a\n", "b\n", "c\n", "d\n"};
  for (int round = 0; round < 160; ++round) {
    std::string o, m;
    if (round < 120) {
      int n = 40 + static_cast<int>(random() % 260);
      int texts = 2 + round % 3;
      for (int i = 0; i < n; ++i) {
        const char* line = kLines[random() % texts];
        o += line;
        if (random() % 7 == 0) m += kLines[random() % 4];
        if (random() % 9 != 0) m += line;
      }
    } else {
      int texts = 1 + round % 4;
      std::vector<const char*> piece(10 + random() % 30);
      for (auto& line : piece) line = random() % 3 != 0 ? "\n" : kLines[random() % texts];
      auto copies = [&](int count, std::string* text) {
        for (int k = 0; k < count; ++k) {
          for (const char* line : piece) {
            if (random() % 20 == 0) continue;
            *text += random() % 20 == 0 ? kLines[random() % 4] : line;
          }
        }
      };
      copies(20 + static_cast<int>(random() % 20), &o);
      copies(10 + static_cast<int>(random() % 15), &m);
    }
    ExpectSameAsReference(dir, o, m, round % 2 ? Refine::kYes : Refine::kNo);
    if (HasFatalFailure()) return;
  }
}

TEST(Matcher, LongFilesWithRepeatedLinesMatchTheFullSearch) {
  testing::TempDir dir;
  std::mt19937 random(99);
  std::string old_text, new_text;
  for (int i = 0; i < 3000; ++i) {
    int pick = static_cast<int>(random() % 10);
    std::string line = pick < 3   ? "}\n"
                       : pick < 5 ? "\n"
                                  : "line " + std::to_string(i % 700) + "\n";
    old_text += line;
    if (random() % 100 == 0)
      new_text += "changed\n";
    else if (random() % 150 != 0)
      new_text += line;
  }
  ExpectSameAsReference(dir, old_text, new_text, Refine::kNo);
  ExpectSameAsReference(dir, old_text, new_text, Refine::kYes);
}

// Every function ends in the same lines and starts with a line of its own,
// so the windows over the common tail have long lists while the windows that
// reach into the next function's first line are rare; lines are changed,
// inserted, deleted and a few functions copied, so that blocks of every
// length meet those lists.
TEST(Matcher, CommonFunctionTailsMatchTheFullSearch) {
  testing::TempDir dir;
  std::mt19937 random(2024);
  const char* kTail[] = {"\t}\n", "\treturn total;\n", "}\n", "\n"};
  std::vector<std::string> lines;
  for (int f = 0; f < 220; ++f) {
    lines.push_back("/* " + std::to_string(f) + " */\n");
    lines.push_back(f % 3 == 0 ? "{\n" : "{ /* " + std::to_string(f % 5) + " */\n");
    int body = static_cast<int>(random() % 4);
    for (int b = 0; b < body; ++b) lines.push_back("\tx = " + std::to_string(random() % 3) + ";\n");
    for (const char* t : kTail) lines.push_back(t);
  }
  std::string old_text, new_text;
  for (const auto& line : lines) old_text += line;
  for (size_t i = 0; i < lines.size(); ++i) {
    int r = static_cast<int>(random() % 100);
    if (r < 2) {
      new_text += "changed\n";
    } else if (r < 4) {
      new_text += lines[i] + "inserted\n";
    } else if (r < 6) {
      continue;
    } else if (r < 7 && i >= 12) {
      for (size_t k = i - 12; k <= i; ++k) new_text += lines[k];  // a copied piece
    } else {
      new_text += lines[i];
    }
  }
  ExpectSameAsReference(dir, old_text, new_text, Refine::kNo);
  ExpectSameAsReference(dir, old_text, new_text, Refine::kYes);
  ExpectSameAsReference(dir, new_text, old_text, Refine::kNo);
}

TEST(Matcher, LongRunsOfEqualLinesMatchTheFullSearch) {
  testing::TempDir dir;
  auto run = [](int n, const char* line) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line;
    return text;
  };
  const std::pair<std::string, std::string> kPairs[] = {
      {run(150, "x\n") + "y\n" + run(150, "x\n"), run(151, "x\n") + "y\n" + run(149, "x\n") + "z\n"},
      {run(300, "\n"), run(120, "\n") + "a\n" + run(90, "\n") + "b\n" + run(200, "\n")},
      {run(100, "a\nb\n"), run(40, "a\nb\n") + "c\n" + run(70, "a\nb\n")},
  };
  for (const auto& [old_text, new_text] : kPairs) {
    ExpectSameAsReference(dir, old_text, new_text, Refine::kNo);
    ExpectSameAsReference(dir, old_text, new_text, Refine::kYes);
    ExpectSameAsReference(dir, new_text, old_text, Refine::kYes);
  }
}

// Pairs of lines of one length (3, 5, 6 and 11 bytes before the line end)
// whose hashes agree in the upper half and in the slot of a small table, so
// that the text comparison alone tells them apart (found by a search over
// random texts; with another hash they are ordinary different lines).
TEST(Matcher, LinesWhoseHashesAgreeAreToldApartByTheirText) {
  testing::TempDir dir;
  const std::pair<const char*, const char*> kAlikeHashes[] = {
      {"\xea\xf7\xfb", "\x74\x9c\xc7"},
      {"\x3e\x34\x5e\x37\x35", "\x61\x66\x68\x64\x5f"},
      {"\xea\x39\xf5" "abc", "\x99\xb6\xd1" "abc"},  // the same last four bytes
      {"\x52\x50\x7c\x2f\x25\x4e\x45\x6a\x40\x23\x58",
       "\x3b\x2a\x55\x76\x37\x6c\x6b\x58\x4e\x79\x46"},
  };
  for (const auto& [one, two] : kAlikeHashes) {
    SCOPED_TRACE(std::strlen(one));
    ExpectSameAsReference(dir, std::string("keep\n") + one + "\nkeep\n",
                          std::string("keep\n") + two + "\nkeep\n", Refine::kNo);
  }
}

struct StateCase {
  const char* name;
  std::string old_text;
  std::string new_text;
  std::vector<int> old_states;
  std::vector<int> new_states;
};

TEST(Matcher, RetainsBlocksAndMarksTheRest) {
  const StateCase kCases[] = {
      {"identical files, final empty records included",
       "a\nb\nc\n",
       "a\nb\nc\n",
       {0x88, 0x88, 0x88, 0x88},
       {0x88, 0x88, 0x88, 0x88}},
      {"one equal line without line end is a block of one", "a", "a", {0x00}, {0x00}},
      // Both sides changed: a changed region, no deleted or added bit.
      {"trailing blank and CR make lines differ",
       "a \nb\r\nc\n",
       "a\nb\nc\n",
       {0x00, 0x00, 0x88, 0x88},
       {0x00, 0x00, 0x88, 0x88}},
      // A (4 lines) is met first; B (4 lines) crosses it and loses the tie.
      {"moved block loses a tie",
       "A1\nA2\nA3\nA4\nB1\nB2\nB3\nB4\n",
       "B1\nB2\nB3\nB4\nA1\nA2\nA3\nA4\n",
       {0x88, 0x88, 0x88, 0x88, 0x44, 0x44, 0x44, 0x44, 0},
       {0x66, 0x66, 0x66, 0x66, 0x88, 0x88, 0x88, 0x88, 0}},
      // B (5 lines) crosses A (3 lines) and wins: A is given up.
      {"longer moved block wins",
       "A1\nA2\nA3\nB1\nB2\nB3\nB4\nB5\n",
       "B1\nB2\nB3\nB4\nB5\nA1\nA2\nA3\n",
       {0x55, 0x55, 0x55, 0x88, 0x88, 0x88, 0x88, 0x88, 0},
       {0x88, 0x88, 0x88, 0x88, 0x88, 0x44, 0x44, 0x44, 0}},
      {"an equal line between changes is not retained",
       "a\nb\nk\nc\nd\n",
       "x\ny\nk\nz\nw\n",
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
       {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
      {"lines added",
       "a\nb\nc\nd\n",
       "a\nb\nX\nY\nc\nd\n",
       {0x88, 0x88, 0x88, 0x88, 0x88},
       {0x88, 0x88, 0x22, 0x22, 0x88, 0x88, 0x88}},
      {"lines deleted",
       "a\nb\nX\nc\nd\n",
       "a\nb\nc\nd\n",
       {0x88, 0x88, 0x11, 0x88, 0x88, 0x88},
       {0x88, 0x88, 0x88, 0x88, 0x88}},
      // The old file's final empty line faces the added lines: a change.
      {"lines added at the end",
       "a\nb\n",
       "a\nb\nc\nd\n",
       {0x88, 0x88, 0x00},
       {0x88, 0x88, 0x00, 0x00, 0x00}},
  };
  testing::TempDir dir;
  for (const auto& c : kCases) {
    Loaded files(dir.Write("o", c.old_text), dir.Write("n", c.new_text));
    Matcher matcher(&files.data);
    matcher.MatchRange(0);
    EXPECT_EQ(files.States(0), c.old_states) << c.name;
    EXPECT_EQ(files.States(1), c.new_states) << c.name;
  }
}

TEST(Matcher, RepeatedLineTakesTheEarliestLongestBlock) {
  testing::TempDir dir;
  // Old "}" then "x" matches new lines 3-4 and 5-6 equally well: the
  // earlier one wins.
  Loaded files(dir.Write("o", "}\nx\n"), dir.Write("n", "}\ny\n}\nx\n}\nx\nz\n"));
  Matcher matcher(&files.data);
  matcher.MatchRange(0);
  const LineStore& olds = files.data.stores[0];
  EXPECT_EQ(olds[0].partnerLineNo, 3u);
  EXPECT_EQ(olds[1].partnerLineNo, 4u);
  EXPECT_EQ(olds[0].runLength, 2u);
}

}  // namespace
}  // namespace zelcmp
