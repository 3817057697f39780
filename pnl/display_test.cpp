#include "pnl/display.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "pnl/test_support.h"

namespace {

// The attributes of `count` cells of a row, 'S' for a shadow cell and '.'
// for any other.
std::string Shade(const MemoryScreen& screen, int row, int from, int count) {
  std::string out;
  for (int c = from; c < from + count; ++c) out += screen.Cell(row, c).attr == 0x08 ? 'S' : '.';
  return out;
}

// Edits `value` in a field of `length` at row 3, column 10 with `keys`.
struct Edited {
  uint16_t key;
  std::string value;
  std::string row;
};
Edited Edit(std::vector<KeyInfo> keys, std::string value, int length, uint16_t code_page = 437) {
  MemoryScreen screen(std::move(keys));
  TestShell t;
  t.shell.code_page = code_page;
  t.shell.cursor_insert.start = 7;
  VioWrtCharStr(value.data(), static_cast<uint16_t>(value.size()), 3, 10);
  VioSetCurPos(3, 10);
  Edited e;
  e.key = EditField(t.shell, &value, length);
  e.value = value;
  e.row = screen.Row(3).substr(10, length);
  return e;
}

std::vector<KeyInfo> Keys(std::initializer_list<std::vector<KeyInfo>> parts) {
  std::vector<KeyInfo> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

}  // namespace

TEST(Display, Shadows) {
  struct Case {
    int c, r, w, h, t;
    int row, from, count;
    const char* shade;
  } cases[] = {
      // Type 0: right column from r + 1, bottom row from c + 1.
      {10, 5, 4, 3, 0, 5, 10, 6, "......"},
      {10, 5, 4, 3, 0, 6, 10, 6, "....S."},
      {10, 5, 4, 3, 0, 8, 10, 6, ".SSSS."},
      // At column 70 with width 10: no right column, 9 cells below.
      {70, 5, 10, 3, 0, 6, 70, 10, ".........."},
      {70, 5, 10, 3, 0, 8, 70, 10, ".SSSSSSSSS"},
      // Type 1: right column from r, row above.
      {10, 5, 4, 3, 1, 4, 10, 6, ".SSSS."},
      {10, 5, 4, 3, 1, 5, 10, 6, "....S."},
      {10, 5, 4, 3, 1, 7, 10, 6, "......"},
      // Type 2: left column from r, row above from c - 1.
      {10, 5, 4, 3, 2, 4, 8, 6, ".SSSS."},
      {10, 5, 4, 3, 2, 6, 8, 6, ".S...."},
      // Type 3 at column 0: no left column, width - 1 cells below.
      {0, 5, 4, 3, 3, 8, 0, 5, "SSS.."},
      {0, 5, 4, 3, 3, 6, 0, 5, "....."},
      // Type 3 at column 10: left column from r + 1, row below from c - 1.
      {10, 5, 4, 3, 3, 6, 8, 6, ".S...."},
      {10, 5, 4, 3, 3, 8, 8, 6, ".SSSS."},
      // Row 0 with type 1: the right column only.
      {10, 0, 4, 3, 1, 0, 10, 6, "....S."},
      // Type 4 draws nothing; a bottom row off the screen is not drawn.
      {10, 5, 4, 3, 4, 8, 10, 6, "......"},
      {10, 22, 4, 3, 0, 24, 10, 6, "....S."},
  };
  for (const Case& c : cases) {
    MemoryScreen screen;
    DrawShadow(c.c, c.r, c.w, c.h, c.t);
    EXPECT_EQ(Shade(screen, c.row, c.from, c.count), c.shade)
        << c.c << "," << c.r << "," << c.w << "," << c.h << " type " << c.t << " row " << c.row;
  }
}

TEST(Display, EditFieldKeys) {
  const KeyInfo kKeypad4 = {'4', 0x4B};
  const KeyInfo kKeypad8 = {'8', 0x48};
  struct Case {
    const char* name;
    std::vector<KeyInfo> keys;
    std::string value;
    int length;
    uint16_t key;
    std::string result;
    std::string row;
  } cases[] = {
      {"type over", Keys({KeysForText("xy"), {kKeyEnter}}), "abc", 5, KEY_ENTER, "xyc", "xyc  "},
      {"full field", Keys({KeysForText("abcdef"), {kKeyTab}}), "", 5, KEY_NEXT, "abcde", "abcde"},
      {"insert drops the last", Keys({{kKeyIns}, KeysForText("Z"), {kKeyEnter}}), "abcde", 5,
       KEY_ENTER, "Zabcd", "Zabcd"},
      {"del", Keys({{kKeyRight, kKeyDel}, {kKeyEnter}}), "abc", 5, KEY_ENTER, "ac", "ac   "},
      {"del at the end", Keys({{kKeyEnd, kKeyDel}, {kKeyEnter}}), "abc", 5, KEY_ENTER, "abc",
       "abc  "},
      {"backspace", Keys({{kKeyEnd, kKeyBackspace}, {kKeyEnter}}), "abc", 5, KEY_ENTER, "ab",
       "ab   "},
      {"backspace at 0", Keys({{kKeyBackspace}, {kKeyEnter}}), "abc", 5, KEY_ENTER, "abc",
       "abc  "},
      {"esc", Keys({{kKeyRight, kKeyEsc}, KeysForText("q"), {kKeyEnter}}), "abc", 5, KEY_ENTER,
       "q", "q    "},
      {"keypad 4 moves left", Keys({{kKeyEnd, kKeypad4}, KeysForText("Q"), {kKeyEnter}}), "abc",
       5, KEY_ENTER, "abQ", "abQ  "},
      {"keypad 8 is up", Keys({{kKeypad8}}), "abc", 5, KEY_PREV, "abc", "abc  "},
      {"alternative down", Keys({{{0, 0x63}}}), "", 5, KEY_NEXT, "", "     "},
      {"F10 and F12", Keys({{KeyF(10)}}), "", 5, KEY_PF1 + 9, "", "     "},
      {"F12", Keys({{KeyF(12)}}), "", 5, KEY_PF1 + 11, "", "     "},
      {"end of input", {}, "abc", 5, KEY_END_OF_INPUT, "abc", "abc  "},
  };
  for (const Case& c : cases) {
    Edited e = Edit(c.keys, c.value, c.length);
    EXPECT_EQ(e.key, c.key) << c.name;
    EXPECT_EQ(e.value, c.result) << c.name;
    EXPECT_EQ(e.row, c.row) << c.name;
  }
}

TEST(Display, EditFieldBeepsWhenFullAndShowsInsertShape) {
  MemoryScreen screen(Keys({KeysForText("abc"), {kKeyIns}}));
  TestShell t;
  t.shell.cursor_insert.start = 7;
  VioSetCurPos(0, 0);
  std::string value;
  EXPECT_EQ(EditField(t.shell, &value, 2), KEY_END_OF_INPUT);
  EXPECT_EQ(value, "ab");
  ASSERT_EQ(screen.Beeps().size(), 1u);
  EXPECT_EQ(screen.Beeps()[0], (BeepRecord{512, 100}));
  EXPECT_EQ(screen.CursorShape().start, t.shell.cursor_normal.start);
}

TEST(Display, DoubleByteCharacters) {
  // "a" and a double-byte character, the cursor after it.
  const std::string text = "a\x82\xA0";
  Edited both = Edit(Keys({{kKeyEnd, kKeyBackspace}, KeysForText("z"), {kKeyEnter}}), text, 6, 932);
  EXPECT_EQ(both.value, "az");
  EXPECT_EQ(both.row, "az    ");
  Edited one = Edit(Keys({{kKeyRight, kKeyBackspace}, {kKeyEnter}}), text, 6, 932);
  EXPECT_EQ(one.value, "\x82\xA0");
  Edited single = Edit(Keys({{kKeyEnd, kKeyBackspace}, {kKeyEnter}}), text, 6, 437);
  EXPECT_EQ(single.value, "a\x82");
  TestShell t;
  t.shell.code_page = 932;
  EXPECT_EQ(CharWidthAt(t.shell, "\x82\xA0", 0), 2);
  EXPECT_EQ(CharWidthAt(t.shell, "\x82 ", 0), 1);
  EXPECT_EQ(CharWidthBefore(t.shell, "\x82\xA0\x82\xA0", 4), 2);
  EXPECT_EQ(CharWidthBefore(t.shell, "\x82\xA0", 1), 1);
}
