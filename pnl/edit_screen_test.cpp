#include "pnl/edit_screen.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/keyboard.h"
#include "platform/screen.h"

namespace {

// An edited panel of its own, with the codes '#' (attribute 0x1F, position
// 25) and '@' (a field in 0x70, position 16).
class EditTest : public ::testing::Test {
 protected:
  EditTest() : store_(kMakerSegment, '\0') {
    m.body = reinterpret_cast<char(*)[kBodyColumns + 1]>(store_.data());
    m.image = reinterpret_cast<uint8_t*>(store_.data() + kBodyLines * (kBodyColumns + 1));
    m.attr_codes[25] = '#';
    m.field_codes[16] = '@';
    shell.cursor_insert.start = 7;
    shell.cursor_hidden.attr = kCursorHidden;
  }

  void Size(int width, int height) {
    m.width = static_cast<uint16_t>(width);
    m.height = static_cast<uint16_t>(height);
  }
  void Lines(const std::vector<std::string>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) std::strcpy(m.body[i], lines[i].c_str());
    RenderEditImage(shell, m, kRenderAll, 0);
  }
  // Runs the editor on the test screen with `keys` and F7.
  void Edit(std::vector<KeyInfo> keys) {
    keys.push_back(KeyF(7));
    screen_.reset();
    screen_ = std::make_unique<MemoryScreen>(keys);
    DrawEditScreen(m);
    EditBody(shell, m);
  }
  std::string Attrs(int row, int from, int count) {
    std::string out;
    for (int c = from; c < from + count; ++c) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", m.image[(row * kBodyColumns + c) * 2 + 1]);
      out += hex;
    }
    return out;
  }
  MemoryScreen& screen() { return *screen_; }

  PanelShell shell;
  MakerState m;

 private:
  std::vector<char> store_;
  std::unique_ptr<MemoryScreen> screen_;
};

std::vector<KeyInfo> Text(const char* text) { return KeysForText(text); }
std::vector<KeyInfo> Join(std::initializer_list<std::vector<KeyInfo>> parts) {
  std::vector<KeyInfo> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

}  // namespace

TEST_F(EditTest, CodesTakeEffectAndStayVisible) {
  Size(8, 3);
  Lines({"AB#CD", "x@NA"});
  EXPECT_EQ(Attrs(0, 0, 9), "07 07 1F 1F 1F 1F 1F 1F 07 ");
  EXPECT_EQ(m.image[4], '#');
  // The field code in the attribute before it, its name in the field's.
  EXPECT_EQ(Attrs(1, 0, 4), "1F 1F 70 70 ");
  EXPECT_EQ(Attrs(2, 0, 1), "70 ");
  // Outside width x height the image stays blank.
  EXPECT_EQ(Attrs(3, 0, 1), "07 ");

  // Refreshing one row stops at the first row that did not change.
  m.body[0][0] = 'Z';
  EXPECT_EQ(RenderEditImage(shell, m, kRenderChanged, 0), 1);
  // Row 1 starts in another attribute now; row 2 no longer does.
  std::strcpy(m.body[0], "ABCD");
  EXPECT_EQ(RenderEditImage(shell, m, kRenderChanged, 0), 2);
  EXPECT_EQ(Attrs(1, 0, 4), "07 07 70 70 ");
}

TEST_F(EditTest, Keys) {
  KeyInfo ins = kKeyIns;
  const struct Case {
    const char* what;
    int width;
    std::vector<std::string> before;
    std::vector<KeyInfo> keys;
    std::vector<std::string> after;
    int row, col;
  } cases[] = {
      {"overwrite", 10, {"abc"}, Text("XY"), {"XYc"}, 0, 2},
      {"insert", 10, {"abc"}, Join({{ins}, Text("XY")}), {"XYabc"}, 0, 2},
      {"typing at the last column", 4, {"", ""}, Text("abcde"), {"abcd", "e"}, 1, 1},
      {"Del", 10, {"abc"}, {kKeyRight, kKeyDel}, {"ac"}, 0, 1},
      {"Del at the end joins in insert mode", 10, {"ab", "cd", "ef"},
       {kKeyEnd, ins, kKeyDel}, {"abcd", "ef", ""}, 0, 2},
      {"Del at the end does nothing otherwise", 10, {"ab", "cd"}, {kKeyEnd, kKeyDel},
       {"ab", "cd"}, 0, 2},
      {"Enter in overwrite mode moves on", 10, {"abc", "def"}, {kKeyRight, kKeyEnter},
       {"abc", "def"}, 1, 0},
      {"Enter in insert mode splits", 10, {"abc", "def"}, {ins, kKeyRight, kKeyEnter},
       {"a", "bc", "def"}, 1, 0},
      {"Backspace", 10, {"abc"}, {kKeyEnd, kKeyBackspace}, {"ab"}, 0, 2},
      {"Backspace at column 0 joins in insert mode", 10, {"", "", "", "", "row4", "five", "six"},
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, ins, kKeyBackspace},
       {"", "", "", "", "row4five", "six", ""}, 4, 4},
      {"left from column 0", 10, {"abc", "d"}, {kKeyDown, kKeyLeft}, {"abc", "d"}, 0, 3},
      {"up cuts the column", 10, {"a", "bcdef"}, {kKeyDown, kKeyEnd, kKeyUp}, {"a", "bcdef"}, 0, 1},
      {"right at the end goes to the next row", 10, {"ab", "c"}, {kKeyEnd, kKeyRight},
       {"ab", "c"}, 1, 0},
      {"the keypad's other codes", 10, {"abc", "d"}, {{0, 0x63}, {0, 0x64}, {0, 0x5D}, {0, 0x65}},
       {"abc", "d"}, 0, 0},
      {"typed past the text after a scroll", 20, {"ab"}, Join({{KeyF(1)}, Text("x")}),
       {"ab     x"}, 0, 8},
  };
  for (const Case& c : cases) {
    for (int r = 0; r < kBodyLines; ++r) m.body[r][0] = '\0';
    m.h = m.v = 0;
    m.modified = false;
    Size(c.width, 10);
    Lines(c.before);
    Edit(c.keys);
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(m.body[i], c.after[i]) << c.what << " " << i;
    EXPECT_EQ(screen().CursorRow(), c.row - m.v + 4) << c.what;
    EXPECT_EQ(screen().CursorColumn(), c.col - m.h + 7) << c.what;
    // The window shows what the text now holds.
    if (m.h == 0) {
      EXPECT_EQ(screen().Row(4).substr(7, c.after[0].size()), c.after[0]) << c.what;
    }
    EXPECT_EQ(screen().Cursor(), CursorLook::kHidden) << c.what;
  }
}

TEST_F(EditTest, ScrollingFollowsTheCursorAndTheWindowKeys) {
  Size(80, 25);
  Lines({});
  std::vector<KeyInfo> keys = {kKeyPgDn};
  for (int i = 0; i < 13; ++i) keys.push_back(kKeyDown);
  keys.push_back(KeyForChar('x'));
  Edit(keys);
  EXPECT_STREQ(m.body[20], "x");
  EXPECT_EQ(m.v, 7);
  EXPECT_EQ(screen().Row(4).substr(0, 6), "  08  ");
  EXPECT_EQ(screen().Row(21).substr(0, 6), "  25  ");
  EXPECT_EQ(screen().CursorRow(), 17);
  EXPECT_EQ(screen().Attributes(4)[0], '\x60');

  // F1 and page up keep the cursor in the window: text row 17, column 7.
  keys.pop_back();
  keys.push_back(KeyF(1));
  keys.push_back(kKeyPgUp);
  Edit(keys);
  EXPECT_EQ(m.h, 7);
  EXPECT_EQ(m.v, 0);
  EXPECT_EQ(screen().CursorRow(), 17 + 4);
  EXPECT_EQ(screen().CursorColumn(), 7);
  EXPECT_EQ(screen().Row(2).substr(7, 10), "--1----+--");
  EXPECT_EQ(screen().Row(24).substr(6, 5), "80x25");

  // Page down on a short panel stops at its last row.
  Size(10, 4);
  m.h = m.v = 0;
  Edit({kKeyPgDn});
  EXPECT_EQ(m.v, 3);
}

TEST_F(EditTest, DoubleByteCharactersStayWhole) {
  shell.code_page = 932;
  Size(5, 3);
  Lines({});
  // A first byte typed at the last column waits for its second byte there.
  Edit(Join({Text("abcd"), {{0x82, 0}, {0xA0, 0}}}));
  EXPECT_STREQ(m.body[0], "abcd\x82\xA0");
  EXPECT_EQ(screen().CursorRow(), 5);
  EXPECT_EQ(screen().CursorColumn(), 7);

  Lines({"a\x82\xA0"});
  Edit({kKeyDown, kKeyUp, kKeyEnd, kKeyBackspace});
  EXPECT_STREQ(m.body[0], "a");
  EXPECT_EQ(screen().CursorColumn(), 8);
  Lines({"a\x82\xA0z"});
  Edit({kKeyRight, kKeyDel});
  EXPECT_STREQ(m.body[0], "az");
  Lines({"a\x82\xA0z"});
  Edit({kKeyRight, kKeyRight, kKeyLeft});
  EXPECT_EQ(screen().CursorColumn(), 8);
  // Under code page 437 the same bytes are two characters.
  shell.code_page = 437;
  Lines({"a\x82\xA0"});
  Edit({kKeyEnd, kKeyBackspace});
  EXPECT_STREQ(m.body[0], "a\x82");
}

TEST_F(EditTest, TypingBeyondTheLineBeeps) {
  Size(80, 2);
  Lines({std::string(79, 'a')});
  // The cursor is at 79 after End; typing there fills the line, then the
  // next row.
  Edit({kKeyEnd, KeyForChar('b')});
  EXPECT_EQ(std::string(m.body[0]), std::string(79, 'a') + "b");
  EXPECT_TRUE(screen().Beeps().empty());
  // Insert mode with a full line loses its last character.
  Edit({kKeyIns, KeyForChar('c')});
  EXPECT_EQ(std::string(m.body[0]), "c" + std::string(79, 'a'));
  EXPECT_TRUE(m.modified);
}

TEST_F(EditTest, CodeStripsShowAtMost31Codes) {
  MemoryScreen screen;
  m.attr_codes.fill(0);
  const char* codes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40
  for (int p = 0; p < 40; ++p) m.attr_codes[p] = static_cast<uint8_t>(codes[p]);
  DrawCodeStrips(m);
  EXPECT_EQ(screen.Row(23).substr(11, 31), std::string(codes, 31));
  EXPECT_EQ(screen.Row(22).substr(11, 31), std::string(31, '*'));
  EXPECT_EQ(screen.Cell(22, 11).attr, kAttributeTable[0]);
  EXPECT_EQ(screen.Cell(22, 12).attr, kAttributeTable[1]);
  EXPECT_EQ(screen.Cell(22, 41).attr, kAttributeTable[30]);
  // The field code strip: one code, then plain stars and blanks.
  EXPECT_EQ(screen.Row(23).substr(48, 2), "@ ");
  EXPECT_EQ(screen.Cell(22, 48).attr, 0x70);
  EXPECT_EQ(screen.Cell(22, 49).attr, 0x07);
  EXPECT_EQ(screen.Cell(22, 49).ch, '*');
}
