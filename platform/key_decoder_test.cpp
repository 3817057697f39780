/*
 * Checks the decoder one call at a time on literal byte strings: DecodeInput gets the bytes, a key
 * table and the word on whether more may come, and its answer is compared. The other tests take
 * code points, sequences added to a table, keys under a code page and US scan codes. Each test
 * that decodes builds its own table, so what one adds can't reach another.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DecodeCase {
  const char* name;
  // A std::string and not a char pointer, because the ctrl-2 row is one zero byte: as a C string
  // it would arrive empty.
  std::string bytes;
  bool complete;
  Decoded kind;
  // Compared only when `kind` is kKey; the other rows leave it at {}.
  KeyInfo key;
  size_t consumed;
};

// Where a row takes fewer bytes than it holds, the rest is left for the next call: "esc esc" takes
// 1 of its 4 bytes, so ESC [ A comes next. A UTF-8 character cut short or with a wrong second byte
// gives up just its first byte, while the unknown sequence ESC [ 1 ; 5 A goes with all 6, or its
// tail would come out as typed characters. The literal "\xC3" "A" is split because a hex escape
// runs on through hex digits and would take in the A.
const DecodeCase kDecodeCases[] = {
    // Cursor and editing keys, normal and application modes, VT220, rxvt.
    {"up", "\x1B[A", false, Decoded::kKey, kKeyUp, 3},
    {"up app", "\x1BOA", false, Decoded::kKey, kKeyUp, 3},
    {"down", "\x1B[B", false, Decoded::kKey, kKeyDown, 3},
    {"right app", "\x1BOC", false, Decoded::kKey, kKeyRight, 3},
    {"left", "\x1B[D", false, Decoded::kKey, kKeyLeft, 3},
    {"home xterm", "\x1B[H", false, Decoded::kKey, kKeyHome, 3},
    {"home vt220", "\x1B[1~", false, Decoded::kKey, kKeyHome, 4},
    {"home rxvt", "\x1B[7~", false, Decoded::kKey, kKeyHome, 4},
    {"end app", "\x1BOF", false, Decoded::kKey, kKeyEnd, 3},
    {"end vt220", "\x1B[4~", false, Decoded::kKey, kKeyEnd, 4},
    {"ins", "\x1B[2~", false, Decoded::kKey, kKeyIns, 4},
    {"del", "\x1B[3~", false, Decoded::kKey, kKeyDel, 4},
    {"pgup", "\x1B[5~", false, Decoded::kKey, kKeyPgUp, 4},
    {"pgdn", "\x1B[6~", false, Decoded::kKey, kKeyPgDn, 4},
    {"back tab", "\x1B[Z", false, Decoded::kKey, kKeyBackTab, 3},
    {"f1 ss3", "\x1BOP", false, Decoded::kKey, KeyF(1), 3},
    {"f1 console", "\x1B[[A", false, Decoded::kKey, KeyF(1), 4},
    {"f4 vt", "\x1B[14~", false, Decoded::kKey, KeyF(4), 5},
    {"f5", "\x1B[15~", false, Decoded::kKey, KeyF(5), 5},
    {"f6", "\x1B[17~", false, Decoded::kKey, KeyF(6), 5},
    {"f10", "\x1B[21~", false, Decoded::kKey, KeyF(10), 5},
    {"f11", "\x1B[23~", false, Decoded::kKey, {0x00, 0x85}, 5},
    {"f12", "\x1B[24~", false, Decoded::kKey, {0x00, 0x86}, 5},
    {"keypad 4 has the scan of Left", "\x1BOt", false, Decoded::kKey, {'4', 0x4B}, 3},
    {"keypad enter", "\x1BOM", false, Decoded::kKey, kKeyEnter, 3},
    // A key followed by more bytes takes only its own.
    {"up then a", "\x1B[Aa", false, Decoded::kKey, kKeyUp, 3},
    // Single bytes.
    {"del byte is backspace", "\x7F", false, Decoded::kKey, kKeyBackspace, 1},
    {"ctrl-h is backspace", "\x08", false, Decoded::kKey, kKeyBackspace, 1},
    {"tab", "\t", false, Decoded::kKey, kKeyTab, 1},
    {"return", "\r", false, Decoded::kKey, kKeyEnter, 1},
    {"line feed", "\n", false, Decoded::kKey, kKeyEnter, 1},
    {"letter", "a", false, Decoded::kKey, {'a', 0x1E}, 1},
    {"capital", "Q", false, Decoded::kKey, {'Q', 0x10}, 1},
    {"digit", "0", false, Decoded::kKey, {'0', 0x0B}, 1},
    {"blank", " ", false, Decoded::kKey, {' ', 0x39}, 1},
    {"ctrl-a", "\x01", false, Decoded::kKey, {0x01, 0x1E}, 1},
    {"ctrl-2", std::string(1, '\0'), false, Decoded::kKey, {0x00, 0x03}, 1},
    // ESC and the sequences it may begin.
    {"esc waits", "\x1B", false, Decoded::kNeedMore, {}, 0},
    {"esc alone", "\x1B", true, Decoded::kKey, kKeyEsc, 1},
    {"csi waits", "\x1B[", false, Decoded::kNeedMore, {}, 0},
    {"csi never finished", "\x1B[", true, Decoded::kKey, kKeyEsc, 1},
    {"csi digit waits", "\x1B[1", false, Decoded::kNeedMore, {}, 0},
    {"ss3 waits", "\x1BO", false, Decoded::kNeedMore, {}, 0},
    {"ss3 never finished", "\x1BO", true, Decoded::kKey, kKeyEsc, 1},
    {"esc esc", "\x1B\x1B[A", false, Decoded::kKey, kKeyEsc, 1},
    {"esc letter", "\x1Bx", false, Decoded::kKey, kKeyEsc, 1},
    {"unknown csi dropped whole", "\x1B[1;5A", false, Decoded::kIgnored, {}, 6},
    {"unknown ss3 dropped", "\x1BOX", false, Decoded::kIgnored, {}, 3},
    // UTF-8.
    {"utf8 two bytes", "\xC3\xA9", false, Decoded::kChar, {}, 2},
    {"utf8 waits", "\xE3\x81", false, Decoded::kNeedMore, {}, 0},
    {"utf8 cut short", "\xE3\x81", true, Decoded::kIgnored, {}, 1},
    {"utf8 broken", "\xC3" "A", false, Decoded::kIgnored, {}, 1},
    {"stray continuation", "\x80", false, Decoded::kIgnored, {}, 1},
    {"overlong", "\xE0\x80\x80", false, Decoded::kIgnored, {}, 3},
};

TEST(KeyDecoder, DecodesTable) {
  KeyTable table = BuiltinKeyTable();
  for (const DecodeCase& c : kDecodeCases) {
    // Names the row in a failure, as the rows share the same expectations.
    SCOPED_TRACE(c.name);
    DecodeResult r = DecodeInput(c.bytes, table, c.complete);
    EXPECT_EQ(static_cast<int>(r.kind), static_cast<int>(c.kind));
    EXPECT_EQ(r.consumed, c.consumed);
    if (c.kind == Decoded::kKey) {
      EXPECT_EQ(r.key.ch, c.key.ch);
      EXPECT_EQ(r.key.scan, c.key.scan);
    }
  }
}

TEST(KeyDecoder, Utf8GivesCodePoint) {
  KeyTable table = BuiltinKeyTable();
  // The low bits of the lead byte come first, then six from the byte after it: 0xC3 gives 3, 0xA9
  // gives 0x29, and 3 * 64 + 0x29 = 0xE9.
  EXPECT_EQ(DecodeInput("\xC3\xA9", table, false).code_point, 0xE9u);
  EXPECT_EQ(DecodeInput("\xE3\x81\x82", table, false).code_point, 0x3042u);
  EXPECT_EQ(DecodeInput("\xF0\x9F\x98\x80", table, false).code_point, 0x1F600u);
}

TEST(KeyDecoder, TerminalSequencesJoinTheTable) {
  KeyTable table = BuiltinKeyTable();
  // A sequence of the terminal's own, longer than a built-in one it begins
  // with: the longer one wins once complete, the shorter one waits for it.
  AddKeySequence(&table, "\x1B[2~X", KeyF(12));
  EXPECT_EQ(DecodeInput("\x1B[2~X", table, false).key, KeyF(12));
  EXPECT_EQ(DecodeInput("\x1B[2~", table, false).kind, Decoded::kNeedMore);
  // The same four bytes as before; only the flag that no more will come lets the shorter sequence
  // count.
  EXPECT_EQ(DecodeInput("\x1B[2~", table, true).key, kKeyIns);
  // Single bytes keep their own rules.
  size_t size = table.size();
  AddKeySequence(&table, "\x08", kKeyDel);
  AddKeySequence(&table, "\x1B[A", kKeyDel);  // known already: the first stays
  EXPECT_EQ(table.size(), size);
  // An unchanged size wouldn't show an entry overwritten in place, so the key is looked at too.
  EXPECT_EQ(DecodeInput("\x1B[A", table, false).key, kKeyUp);
}

TEST(KeyDecoder, TypedCharactersInTheCodePage) {
  using Keys = std::vector<KeyInfo>;
  EXPECT_EQ(KeysForCharacter(0xE9, 437), (Keys{{0x82, 0}}));    // é
  EXPECT_EQ(KeysForCharacter(0x2500, 437), (Keys{{0xC4, 0}}));  // ─
  EXPECT_EQ(KeysForCharacter(0x3042, 437), Keys{});             // あ has no byte
  // The lead byte comes before the trail byte, each as a key of its own.
  EXPECT_EQ(KeysForCharacter(0x3042, 932), (Keys{{0x82, 0}, {0xA0, 0}}));
  EXPECT_EQ(KeysForCharacter(0xFF71, 932), (Keys{{0xB1, 0}}));  // half-width ｱ
  EXPECT_EQ(KeysForCharacter(0x1F600, 932), Keys{});
}

// Scan codes belong to keys, not characters, so '1' and '!' share 0x02. Control 0x1A has the scan
// of Z, 0x2C, but 0x0D has Enter's 0x1C and not the 0x32 of M.
TEST(KeyDecoder, UsScanCodes) {
  const struct {
    unsigned char ch;
    unsigned char scan;
  } kCases[] = {
      {'1', 0x02}, {'!', 0x02}, {'=', 0x0D}, {'+', 0x0D}, {'q', 0x10}, {'P', 0x19},
      {'[', 0x1A}, {'}', 0x1B}, {'a', 0x1E}, {'L', 0x26}, {';', 0x27}, {'"', 0x28},
      {'`', 0x29}, {'|', 0x2B}, {'z', 0x2C}, {'M', 0x32}, {'<', 0x33}, {'?', 0x35},
      {' ', 0x39}, {0x0D, 0x1C}, {0x1B, 0x01}, {0x08, 0x0E}, {0x09, 0x0F}, {0x1A, 0x2C},
      {0x82, 0x00},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(UsScanCode(c.ch), c.scan) << "ch " << int{c.ch};
  }
  EXPECT_EQ(KeysForText("\r\x1B"), (std::vector<KeyInfo>{kKeyEnter, kKeyEsc}));
  EXPECT_EQ(KeyF(1), (KeyInfo{0, 0x3B}));
  // The last F key in the unbroken run: 0x3A + 10 = 0x44, while KeyF(11) starts again at 0x85.
  EXPECT_EQ(KeyF(10), (KeyInfo{0, 0x44}));
}

}  // namespace
