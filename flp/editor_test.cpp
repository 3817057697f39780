/*
 * Drives the editor with scripted keys and checks the file, the PatchState and the screen
 * afterwards. A Session runs the whole editor on a file and keeps the screen seen at each wait for
 * a key; the tests of PatchEdit, PatchShowData and PatchReadLine call the function directly on a
 * MemoryScreen. Many key lists have no final Q: once they run out, the reads report F12 and the
 * editor leaves without a question or a write. On the screen the first hexadecimal digit is at row
 * 5, column 9, and the first character at column 58.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "flp/test_editor.h"

namespace {

// A message line's text with its code.
std::string Message(const char* format, int code) {
  char text[80];
  std::snprintf(text, sizeof text, format, code);
  return text;
}

// googletest builds a new fixture for each test, so each starts with a TempDir of its own. The
// cases within a test share it, which is why a loop that needs the original bytes calls Make
// again.
class Editor : public ::testing::Test {
 protected:
  std::string Make(const std::string& name, const std::string& bytes) {
    return dir_.Write(name, bytes);
  }
  TempDir dir_;
};

TEST_F(Editor, CommandModePagingInAThousandByteFile) {
  // The blocks of 1000 bytes start at 0, 256, 512 and 768. Sixteen Downs cross one block, so 62
  // are three blocks and 14 rows: block 768, view 14 * 16 = 224. The next row, 1008, is past the
  // last offset 999. A page key that cannot move sets the view to 0, while one that moves keeps
  // it: three Downs and PgDn end at block 256, view 48.
  const struct {
    std::vector<KeyInfo> keys;
    uint32_t block;
    uint16_t view;
  } kCases[] = {
      {Repeat(kKeyDown, 15), 0, 240},
      {Repeat(kKeyDown, 16), 256, 0},
      // Down stops once the top row holds the last byte (offset 992).
      {Repeat(kKeyDown, 62), 768, 224},
      {Repeat(kKeyDown, 70), 768, 224},
      {{kKeyPgDn}, 256, 0},
      {Repeat(kKeyPgDn, 3), 768, 0},
      {Repeat(kKeyPgDn, 5), 768, 0},
      {Keys({Repeat(kKeyDown, 62), {kKeyPgDn}}), 768, 0},
      {{kKeyPgDn, kKeyUp}, 0, 240},
      {{kKeyPgDn, kKeyUp, kKeyUp}, 0, 224},
      {{kKeyPgDn, kKeyPgUp}, 0, 0},
      {{kKeyUp}, 0, 0},
      {{kKeyPgUp}, 0, 0},
      {Keys({Repeat(kKeyDown, 3), {kKeyPgUp}}), 0, 0},
      {Keys({Repeat(kKeyDown, 3), {kKeyPgDn}}), 256, 48},
  };
  const std::string bytes = Pattern(1000);
  Make("data.bin", bytes);
  for (const auto& c : kCases) {
    Session session(c.keys);
    ASSERT_TRUE(session.Run("data.bin"));
    SCOPED_TRACE(testing::Message() << c.keys.size() << " keys to block " << c.block);
    EXPECT_EQ(session.state().PatchBlockOffset, c.block);
    EXPECT_EQ(session.state().PatchViewIndex, c.view);
    // Sixteen rows from view 240 run up to byte 495 of the buffer, further than the 256 bytes a
    // page moves by. The block read is up to 512 bytes long, so these rows hold data too.
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(DataRow(session.screen(), i), ExpectedRow(bytes, c.block, c.view + 16 * i));
    }
    char offset[16];
    std::snprintf(offset, sizeof offset, "[%08xh]", c.block);
    // A name given on the command line shows in upper case, filled with spaces to 34 characters.
    EXPECT_EQ(session.screen().Row(kFileLineRow).substr(2, kPatchWidth),
              " FILE NAME [DATA.BIN                          ]  FILE OFFSET " +
                  std::string(offset) + " ");
  }
}

TEST(PatchEdit, CursorFollowsTheFormulas) {
  // The places follow from N, the nibble, or P, the byte: row 5 + N / 32 and column 9 + 3 * (N / 2
  // % 16) + N % 2, or in the character area row 5 + P / 16 and column 58 + P % 16. N 511 is the
  // second digit of byte 255: row 20, column 9 + 45 + 1 = 55.
  const struct {
    std::vector<KeyInfo> keys;
    uint8_t result;
    int row;
    int column;
  } kCases[] = {
      {{}, PATCH_COMMAND, 5, 9},
      {{kKeyRight}, PATCH_COMMAND, 5, 10},
      {{kKeyRight, kKeyRight}, PATCH_COMMAND, 5, 12},
      {{kKeyLeft}, PATCH_COMMAND, 20, 55},                              // N 511
      {{kKeyUp}, PATCH_COMMAND, 19, 55},                                // N 479
      {{kKeyLeft, kKeyDown}, PATCH_COMMAND, 6, 9},                      // 511 to 32
      {Repeat(kKeyDown, 15), PATCH_COMMAND, 20, 9},                     // N 480
      {Repeat(kKeyDown, 16), PATCH_COMMAND, 5, 10},                     // 480 to 1
      {{KeyF(5)}, PATCH_COMMAND, 5, 58},                                // P 0
      {{KeyF(5), kKeyLeft}, PATCH_COMMAND, 20, 73},                     // P 255
      {{KeyF(5), kKeyUp}, PATCH_COMMAND, 19, 73},                       // P 239
      {Keys({{KeyF(5)}, Repeat(kKeyDown, 16)}), PATCH_COMMAND, 5, 59},  // 240 to 1
      {{KeyF(5), kKeyRight, KeyF(5)}, PATCH_COMMAND, 5, 9},
      // The keypad's digits act by their scan codes whatever the Num Lock.
      {{{'2', 0x50}}, PATCH_COMMAND, 6, 9},
      {{{'8', 0x48}}, PATCH_COMMAND, 19, 55},
      {{{'6', 0x4D}, {'6', 0x4D}}, PATCH_COMMAND, 5, 12},
      {{{'6', 0x4D}, {'4', 0x4B}}, PATCH_COMMAND, 5, 9},
      {{KeyF(5), {'2', 0x50}}, PATCH_COMMAND, 6, 58},
      {{{'9', 0x49}}, PATCH_EDIT | PATCH_PREV, 5, 9},
      {{{'3', 0x51}}, PATCH_EDIT | PATCH_NEXT, 5, 9},
      {{kKeyRight, kKeyPgUp}, PATCH_EDIT | PATCH_PREV, 5, 10},
      {{KeyF(5), kKeyPgDn}, PATCH_EDIT | PATCH_NEXT, 5, 58},
      {{kKeyRight, KeyF(10), kKeyRight}, PATCH_COMMAND, 5, 10},
      // Keys of neither area are passed over.
      {{KeyForChar('g'), kKeyEnter, kKeyHome, KeyF(1)}, PATCH_COMMAND, 5, 9},
  };
  for (const auto& c : kCases) {
    MemoryScreen screen(c.keys);
    PatchState state;
    state.PatchBytesRead = kPatchBlockBytes;
    // F10 and the end of the keys both give PATCH_COMMAND. In the case with a Right after F10,
    // column 10 shows that the second Right was not taken.
    EXPECT_EQ(PatchEdit(state), c.result);
    EXPECT_EQ(screen.CursorRow(), c.row) << c.keys.size() << " keys";
    EXPECT_EQ(screen.CursorColumn(), c.column) << c.keys.size() << " keys";
    // The keypad's digits are hexadecimal digits too. Had one been taken as data instead of as a
    // cursor key, PatchModified would be 0xFF.
    EXPECT_EQ(state.PatchModified, 0);
  }
}

TEST(PatchEdit, HexDigitsAndCharactersChangeTheByteAndTheScreen) {
  // The index counts from the start of the buffer, so it includes the view: F5 and Left reach P
  // 255, and with view 240 that is byte 495. The cursor then wraps to P 0, column 58. One digit
  // alone changes half a byte: "c" turns 0 into 0xC0, and "e" on the second digit gives 0x0E.
  const struct {
    std::vector<KeyInfo> keys;
    uint16_t view;
    int index;  // buffer index changed
    uint8_t value;
    std::string hex;  // the entry shown afterwards
    uint8_t shown;    // the character shown afterwards
    int cursor_column;
  } kCases[] = {
      {KeysForText("41"), 0, 0, 0x41, "41", 'A', 12},
      {KeysForText("c"), 0, 0, 0xC0, "C0", 0xC0, 10},
      {Keys({{kKeyRight}, KeysForText("e")}), 0, 0, 0x0E, "0E", 0x0E, 12},
      // A lead byte typed in hexadecimal shows as ".".
      {KeysForText("82"), 0, 0, 0x82, "82", '.', 12},
      {KeysForText("e0"), 16, 16, 0xE0, "E0", '.', 12},
      {KeysForText("a0"), 0, 0, 0xA0, "A0", 0xA0, 12},
      {Keys({{KeyF(5)}, KeysForText("Z")}), 0, 0, 'Z', "5A", 'Z', 59},
      // A lead byte typed as a character is stored alone.
      {Keys({{KeyF(5)}, {{0x82, 0}}}), 0, 0, 0x82, "82", 0x82, 59},
      {Keys({{KeyF(5), kKeyLeft}, KeysForText("~")}), 240, 495, '~', "7E", '~', 58},
  };
  for (const auto& c : kCases) {
    MemoryScreen screen(c.keys);
    PatchState state;
    state.PatchBytesRead = kPatchBlockBytes;
    state.PatchViewIndex = c.view;
    // PatchEdit writes just the cells it changes, so the rows are drawn first, as the main loop
    // does.
    PatchShowData(state, c.view);
    PatchEdit(state);
    // Back to the byte's place in the view, from which its row and columns on the screen follow.
    const int p = c.index - c.view;
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(state.PatchBuffer[c.index], c.value);
    EXPECT_EQ(screen.Row(5 + p / 16).substr(9 + 3 * (p % 16), 2), c.hex);
    // 0x82 shows as a dot after hexadecimal input and as itself after character input, so the cell
    // has an expected value apart from the stored byte.
    EXPECT_EQ(screen.Cell(5 + p / 16, 58 + p % 16).ch, c.shown);
    EXPECT_EQ(state.PatchModified, 0xFF);
    EXPECT_EQ(screen.CursorColumn(), c.cursor_column);
  }
}

TEST(PatchShowData, LastColumnShowsHighBytesAsDots) {
  MemoryScreen screen;
  PatchState state;
  // 20 bytes fill the first row and four places of the second. In the last column 0x82 becomes a
  // dot; the same value in the other columns, and the 0x80 beside it, stay as they are.
  state.PatchBytesRead = 20;
  for (int i = 0; i < 20; ++i) state.PatchBuffer[i] = 0x82;
  state.PatchBuffer[14] = 0x80;
  state.PatchBuffer[15] = 0x82;
  PatchShowData(state, 0);
  EXPECT_EQ(DataRow(screen, 0),
            " (000) 82 82 82 82 82 82 82 82 82 82 82 82 82 82 80 82  "
            "\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x82\x80. ");
  // Places past PatchBytesRead show two dots for the entry but a blank for the character, which
  // sets them apart from a real byte 0x2E.
  EXPECT_EQ(DataRow(screen, 1),
            " (010) 82 82 82 82 .. .. .. .. .. .. .. .. .. .. .. ..  "
            "\x82\x82\x82\x82             ");
  EXPECT_EQ(screen.Attributes(5).substr(2, kPatchWidth), std::string(kPatchWidth, '\x70'));
}

TEST(PatchReadLine, EditsTheText) {
  // The field holds six characters, so the seventh of "1234567" beeps and is dropped. Typing
  // overwrites until Ins is pressed: with the cursor on the 3 of "1234", a 9 gives "1294", and
  // after Ins "12934". In the case with the codes 0x65 and 0x64 the cursor ends on the b, which
  // Del removes.
  const struct {
    std::vector<KeyInfo> keys;
    std::string text;
    uint8_t result;
    int beeps;
  } kCases[] = {
      {Line("12ab"), "12ab", 0, 0},
      {Line("1234567"), "123456", 0, 1},
      {Keys({KeysForText("1234"), {kKeyLeft, kKeyLeft, kKeyIns}, Line("9")}), "12934", 0, 0},
      {Keys({KeysForText("1234"), {kKeyLeft, kKeyLeft}, Line("9")}), "1294", 0, 0},
      // Inserting into a full field drops its last character.
      {Keys({KeysForText("123456"), Repeat(kKeyLeft, 6), {kKeyIns}, Line("0")}), "012345", 0, 0},
      {Keys({KeysForText("abc"), {kKeyBackspace, kKeyEnter}}), "ab", 0, 0},
      {Keys({KeysForText("abc"), {kKeyLeft, kKeyLeft, kKeyBackspace, kKeyEnter}}), "bc", 0, 0},
      {Keys({KeysForText("abc"), {kKeyLeft, kKeyDel, kKeyEnter}}), "ab", 0, 0},
      {Keys({KeysForText("abc"), {{0, 0x65}, {0, 0x65}, {0, 0x65}, {0, 0x64}, kKeyDel, kKeyEnter}}),
       "ac", 0, 0},
      // Right moves only over characters there are.
      {Keys({KeysForText("a"), {kKeyRight, kKeyRight}, Line("b")}), "ab", 0, 0},
      {Keys({KeysForText("ab"), {kKeyUp}}),
       "\x81"
       "b",
       0, 0},
      {{kKeyDown}, "\x82", 0, 0},
      {{kKeyPgUp}, "\x83", 0, 0},
      {{kKeyPgDn}, "\x84", 0, 0},
      {{KeyF(10)}, "\x85", 0, 0},
      {{KeyF(12)}, "\x86", kPatchCancelled, 0},
      {{}, "\x86", kPatchCancelled, 0},
  };
  for (const auto& c : kCases) {
    MemoryScreen screen(c.keys);
    PatchState state;
    state.insert_cursor.start = 7;
    VioSetCurPos(10, 20);
    char buffer[7];
    // A function key that ends the input leaves its code, 0x81 to 0x86, in the first byte and
    // keeps the rest: "ab" and Up give 0x81 and "b". F12 and the end of the keys look the same to
    // the caller, 0x86 with kPatchCancelled.
    EXPECT_EQ(PatchReadLine(state, 6, buffer), c.result);
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(screen.Beeps().size(), static_cast<size_t>(c.beeps)) << c.text;
    // This holds after the cases with Ins as well: the look of the insert cursor must not outlast
    // the call.
    EXPECT_EQ(screen.Cursor(), CursorLook::kNormal);
    // Where a key code has replaced the first byte, the buffer no longer equals what was typed, so
    // the field on the screen is compared for plain text alone, filled with spaces to its six
    // cells.
    if (c.result == 0 && static_cast<unsigned char>(c.text[0]) < 0x80) {
      std::string shown = c.text;
      shown.resize(6, ' ');
      EXPECT_EQ(screen.Row(10).substr(20, 6), shown);
    }
  }
}

// E, two hexadecimal digits, one character, F10, W, Y, Enter (the current
// offset), Q: exactly those three bytes change.
TEST_F(Editor, WriteChangesTheEditedBytesAndNothingElse) {
  const std::string bytes = Pattern(1000);
  const std::string path = Make("data.bin", bytes);
  // The four digits fill bytes 0 and 1. F5 starts at byte 0 of the character area, so two Rights
  // reach byte 2. The q typed there is data, as the editor is still in edit mode; the one after
  // F10 and the write is the quit command.
  Session session(Keys({Line("e"),
                        KeysForText("7A0B"),
                        {KeyF(5), kKeyRight, kKeyRight},
                        KeysForText("q"),
                        {KeyF(10)},
                        Line("w"),
                        Line("Y"),
                        Line(""),
                        Line("q")}));
  ASSERT_TRUE(session.Run("data.bin"));
  std::string expected = bytes;
  expected[0] = '\x7A';
  expected[1] = '\x0B';
  expected[2] = 'q';
  EXPECT_EQ(ReadFileText(path), expected);
  // The data rows are painted over both boxes once the write is done, so the final screen no
  // longer holds them and the earlier ones have to be searched.
  EXPECT_TRUE(session.Showed(kDialogTitleRow, 3, "       ARE YOU SURE?        "));
  EXPECT_TRUE(session.Showed(kDialogTitleRow + 1, 3, " YES/NO('Y'/other):         "));
  EXPECT_TRUE(session.Showed(kDialogTitleRow, 3, "      WHERE?   (256bytes)     "));
  EXPECT_TRUE(session.Showed(kDialogTitleRow + 1, 3, " SELECT/CURRENT('S'/other):   "));
  EXPECT_TRUE(session.Showed(
      kMenuRow, 2, " PF-KEY MENU <[PF5]:CHANGE THE EDIT TYPE,[PF10]:RETURN TO COMMAND MODE>  "));
  // The write cleared the flag, so Q left without the save question and before the keys ran out.
  EXPECT_EQ(session.state().PatchModified, 0);
  EXPECT_FALSE(session.state().input_ended);
}

TEST_F(Editor, WriteAtAnotherOffsetKeepsTheBlock) {
  // The whole block read at offset 0 goes to the target, not just the changed byte: 512 bytes at
  // 0x300 end at 1280, which lengthens the file of 1000 bytes. 3 is also the largest number
  // accepted there, because it must be below 999 / 256 + 1 = 4.
  const struct {
    size_t size;
    std::string offset;
    uint64_t at;
  } kCases[] = {
      {1000, "1", 0x100},
      {1000, "3", 0x300},
      // The 300 bytes of the only block land at 0x100: the file grows.
      {300, "1", 0x100},
  };
  for (const auto& c : kCases) {
    const std::string bytes = Pattern(c.size);
    const std::string path = Make("data.bin", bytes);
    Session session(Keys({Line("e"),
                          KeysForText("41"),
                          {KeyF(10)},
                          Line("w"),
                          Line("y"),
                          Line("s"),
                          Line(c.offset)}));
    ASSERT_TRUE(session.Run("data.bin"));
    // substr stops at the end of the data, so the block of the 300-byte file has 300 bytes and not
    // 512, just as PatchBytesRead has.
    std::string block = bytes.substr(0, kPatchBlockBytes);
    block[0] = 0x41;
    std::string expected = bytes;
    if (expected.size() < c.at + block.size()) expected.resize(c.at + block.size());
    expected.replace(c.at, block.size(), block);
    EXPECT_EQ(ReadFileText(path), expected);
    // The write borrowed PatchBlockOffset for the target; afterwards the buffer must belong to
    // block 0 again.
    EXPECT_EQ(session.state().PatchBlockOffset, 0u);
    EXPECT_TRUE(session.Showed(kDialogTitleRow, 3, " WRITE OFFSET?  (CANCEL=PF12) "));
  }
}

TEST_F(Editor, ByteBeyondTheEndChangesTheBufferButIsNotWritten) {
  const std::string bytes = Pattern(100);
  const std::string path = Make("small.bin", bytes);
  // Down seven rows puts the cursor on byte 112, shown as "..".
  Session session(Keys({Line("e"),
                        Repeat(kKeyDown, 7),
                        KeysForText("ff"),
                        {KeyF(10)},
                        Line("w"),
                        Line("y"),
                        Line("")}));
  ASSERT_TRUE(session.Run("small.bin"));
  EXPECT_TRUE(session.Showed(kFirstDataRow + 7, 2, " (070) .. .. "));
  // Seven rows of 32 nibbles make 224, the first digit of byte 112, past the 100 bytes read.
  // PatchWriteBlock writes PatchBytesRead bytes, so the file neither changes nor grows.
  EXPECT_EQ(session.state().PatchBuffer[112], 0xFF);
  EXPECT_EQ(ReadFileText(path), bytes);
}

TEST_F(Editor, OffsetPromptTakesBlocksUpToTheLastByte) {
  // The last offset is 299, so blocks 0 and 1 are accepted and 2 is asked again. Each key costs
  // one wait, Enter included: "2", Enter, "1", Enter makes four. An empty line counts as 0 and
  // takes one.
  const struct {
    std::vector<KeyInfo> typed;
    uint32_t block;
    int prompts;  // waits in the prompt
  } kCases[] = {
      {Line("0"), 0, 2},
      {Line("1"), 0x100, 2},
      {Line("000001"), 0x100, 7},
      {Line(""), 0, 1},
      {Keys({Line("2"), Line("1")}), 0x100, 4},
      {Keys({Line("g"), Line("-1"), Line("1")}), 0x100, 7},
      {Keys({Line("2"), {KeyF(12)}}), 0, 3},
  };
  const std::string bytes = Pattern(300);
  Make("data.bin", bytes);
  for (const auto& c : kCases) {
    // The Down before S moves the view to 16, so that a jump, which sets it to 0, can be told from
    // a cancelled one even when both end at block 0.
    Session session(Keys({{kKeyDown}, Line("s"), c.typed}));
    ASSERT_TRUE(session.Run("data.bin"));
    EXPECT_EQ(session.state().PatchBlockOffset, c.block);
    EXPECT_TRUE(session.Showed(kDialogTitleRow, 3, " READ OFFSET?   (CANCEL=PF12) "));
    EXPECT_TRUE(session.Showed(kDialogTitleRow + 2, 3, " OFFSET(0000012bh):       00h "));
    // A jump shows the block from its first row; a cancelled one keeps the view.
    EXPECT_EQ(session.state().PatchViewIndex, c.typed.back() == KeyF(12) ? 16 : 0);
    EXPECT_EQ(DataRow(session.screen(), 0),
              ExpectedRow(bytes, c.block, session.state().PatchViewIndex));
    int waits = 0;
    for (const auto& rows : session.waits()) {
      if (rows[kDialogTitleRow].compare(3, 13, " READ OFFSET?") == 0) ++waits;
    }
    EXPECT_EQ(waits, c.prompts);
  }
}

TEST_F(Editor, SaveQuestionBeforeAChangedBlockIsLeft) {
  // PgDn in edit mode raises the question. An answer other than Y or F12 drops the change and
  // moves on; F12 at either prompt stays. After Y the empty line picks the current offset.
  const struct {
    std::vector<KeyInfo> answer;
    uint32_t block;
    bool written;
  } kCases[] = {
      // F12 keeps the block and the change.
      {{KeyF(12)}, 0, false},
      {Line("n"), 256, false},
      {Line("x"), 256, false},
      {Keys({Line("y"), Line("")}), 256, true},
      // F12 at WHERE? keeps the change too.
      {Keys({Line("Y"), {KeyF(12)}}), 0, false},
  };
  const std::string bytes = Pattern(1000);
  const std::string path = Make("data.bin", bytes);
  for (const auto& c : kCases) {
    // The case that answers Y changes the file, so the original bytes are put back before each
    // run.
    Make("data.bin", bytes);
    Session session(Keys({Line("e"), KeysForText("ff"), {kKeyPgDn}, c.answer}));
    ASSERT_TRUE(session.Run("data.bin"));
    EXPECT_TRUE(session.Showed(kDialogTitleRow, 3, "   DO YOU SAVE THIS DATA?   "));
    EXPECT_EQ(session.state().PatchBlockOffset, c.block);
    std::string expected = bytes;
    if (c.written) expected[0] = '\xFF';
    EXPECT_EQ(ReadFileText(path), expected);
    // Block 0 marks the cancelled cases. Their keys end in edit mode, and the editor leaves with
    // the change still in the buffer, where it can be checked.
    if (c.block == 0) {
      EXPECT_EQ(session.state().PatchModified, 0xFF);
      EXPECT_EQ(session.state().PatchBuffer[0], 0xFF);
      EXPECT_EQ(DataRow(session.screen(), 0).substr(0, 10), " (000) FF ");
    }
  }
}

TEST_F(Editor, QuitWithChangesAsksFirst) {
  // After F12 at the question the editor is back in command mode with the change kept, so the next
  // Q asks once more; that is the case with stayed set.
  const struct {
    std::vector<KeyInfo> answer;
    bool written;
    bool stayed;
  } kCases[] = {
      {Line("n"), false, false},
      {Keys({Line("y"), Line("")}), true, false},
      {Keys({{KeyF(12)}, Line("q"), Line("n")}), false, true},
  };
  const std::string bytes = Pattern(600);
  const std::string path = Make("data.bin", bytes);
  for (const auto& c : kCases) {
    Make("data.bin", bytes);
    Session session(Keys({Line("e"), KeysForText("00"), {KeyF(10)}, Line("Q"), c.answer}));
    ASSERT_TRUE(session.Run("data.bin"));
    std::string expected = bytes;
    if (c.written) expected[0] = '\0';
    EXPECT_EQ(ReadFileText(path), expected);
    // With no keys left and the input not marked as ended, the editor left at exactly the last
    // key.
    EXPECT_EQ(session.screen().KeysLeft(), 0u);
    // Leaving by Q rings a last beep; the keys running out does not.
    EXPECT_FALSE(session.state().input_ended);
    // One question spans several waits: n and Enter are two. A wait counts as a new question when
    // the title row was different at the wait before, as it is while the command line is read
    // between two questions.
    int questions = 0;
    for (size_t i = 0; i < session.waits().size(); ++i) {
      const auto& rows = session.waits()[i];
      if (rows[kDialogTitleRow].compare(3, 28, "   DO YOU SAVE THIS DATA?   ") == 0 &&
          (i == 0 || session.waits()[i - 1][kDialogTitleRow] != rows[kDialogTitleRow])) {
        ++questions;
      }
    }
    EXPECT_EQ(questions, c.stayed ? 2 : 1);
  }
}

TEST_F(Editor, KeysRunningOutLeaveWithoutWriting) {
  const std::string bytes = Pattern(600);
  const std::string path = Make("data.bin", bytes);
  // There is no F10 and no Q: PatchEdit returns for want of keys, the command loop reads F12, and
  // with input_ended set the main loop skips the save question and drops the change.
  Session session(Keys({Line("e"), KeysForText("00")}));
  ASSERT_TRUE(session.Run("data.bin"));
  EXPECT_TRUE(session.state().input_ended);
  EXPECT_EQ(ReadFileText(path), bytes);
}

TEST_F(Editor, ReadOnlyFileIsOpenedForReadingAndWritesFail) {
  const std::string bytes = Pattern(300);
  const std::string path = Make("locked.bin", bytes);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // The first Enter answers the read-only message, and the one after the empty line answers the
  // message of the failed write. Without them these messages would swallow the keys of the next
  // command.
  Session session(Keys({{kKeyEnter},
                        Line("e"),
                        KeysForText("00"),
                        {KeyF(10)},
                        Line("w"),
                        Line("y"),
                        Line(""),
                        {kKeyEnter},
                        Line("q")}));
  ASSERT_TRUE(session.Run("locked.bin"));
  EXPECT_TRUE(session.Showed(kCommandRow, 2,
                             Message(" + THIS FILE IS READ ONLY !! rc=%04d               ", 5) +
                                 "push any key ....     "));
  // Writing through the handle opened for reading fails with an invalid handle.
  EXPECT_TRUE(session.Showed(kCommandRow, 2,
                             Message(" + FAILED WRITING DATA !! rc=%04d                  ", 6)));
  EXPECT_EQ(session.screen().Attributes(kCommandRow)[2], '\x1F');
  // The edit went into the buffer even for this file; it is the write that was refused.
  EXPECT_EQ(ReadFileText(path), bytes);
  EXPECT_EQ(session.screen().KeysLeft(), 0u);
  EXPECT_FALSE(session.state().input_ended);
}

TEST_F(Editor, CommandLineNameRefusedGoesToTheBrowser) {
  Make("present.bin", "p");
  const struct {
    std::string name;
    std::string message;
  } kCases[] = {
      {std::string(35, 'a'), " + PATH NAME IS TOO LONG !!                        "},
      {"missing.bin", Message(" + FILE NOT FOUND !! rc=%04d                       ", 18)},
      // A pattern is found by the search, but the open never creates a file
      // of that name.
      {"*.bin", Message(" + FAILED THE OPENING OF FILE !! rc=%04d           ", 2)},
  };
  for (const auto& c : kCases) {
    // Enter answers the message, and F12 leaves the browser without a choice, so Run gives false.
    // The first name is one character longer than the 34 that are accepted.
    Session session({kKeyEnter, KeyF(12)});
    EXPECT_FALSE(session.Run(c.name.c_str()));
    EXPECT_TRUE(session.Showed(kCommandRow, 2, c.message)) << c.name;
    // The browser came next, and F12 there ended the choice.
    EXPECT_EQ(session.screen().Row(6).substr(32, 27), "         FILE LIST         ");
    EXPECT_EQ(session.screen().KeysLeft(), 0u);
    // Nothing of the refused name or of a file's size stays behind in the state.
    EXPECT_EQ(session.state().PatchLastOffset, 0u);
    EXPECT_EQ(session.state().PatchDisplayName, "");
  }
  EXPECT_EQ(std::filesystem::directory_iterator(dir_.path())->path().filename(), "present.bin");
  // Names from the command line are put in upper case, so a file made from the pattern would be
  // called this.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/*.BIN"));
}

TEST_F(Editor, NameIsUpperCasedButTheSecondByteOfAPairIsKept) {
  PatchState state;
  MemoryScreen screen;
  // 0x82 and 0x9F are lead bytes of Shift-JIS pairs, so the a and the b after them belong to
  // double-byte characters, and upper-casing them would make different ones. The literals are
  // split because a hexadecimal escape would take in the a or b that follows it.
  ASSERT_TRUE(PatchSetName(state,
                           "ab\x82"
                           "a\x9f"
                           "bc.x"));
  EXPECT_EQ(state.PatchDisplayName,
            "AB\x82"
            "a\x9f"
            "bC.X");
  // 34 characters is the longest name accepted, the width of the name on the file line.
  ASSERT_TRUE(PatchSetName(state, std::string(34, 'z').c_str()));
  EXPECT_EQ(state.PatchDisplayName, std::string(34, 'Z'));
}

TEST_F(Editor, OpenAnotherFileOrKeepThisOne) {
  Make("a.bin", Pattern(600));
  const std::string other = std::string(300, 'b');
  Make("b.bin", other);
  // X and F12 in the browser keep a.bin and show it from its first row.
  {
    // Three Downs set the view to 48, so the view 0 checked below comes from X itself, even though
    // no file was chosen.
    Session session(Keys({Repeat(kKeyDown, 3), Line("x"), {KeyF(12)}}));
    ASSERT_TRUE(session.Run("a.bin"));
    EXPECT_EQ(session.state().PatchViewIndex, 0);
    EXPECT_EQ(DataRow(session.screen(), 0), ExpectedRow(Pattern(600), 0, 0));
    EXPECT_EQ(session.state().PatchDisplayName, "A.BIN" + std::string(29, ' '));
  }
  // X, Down to b.bin, Enter: the file line shows its full name.
  {
    // PgDn leaves a.bin at block 256, so the block offset 0 below must come from opening the new
    // file.
    Session session(Keys({{kKeyPgDn}, Line("x"), {kKeyDown, kKeyEnter}}));
    ASSERT_TRUE(session.Run("a.bin"));
    std::string name = dir_.DosPath() + "\\b.bin";
    // A path of more than 34 characters does not fit the file line, and the bare name takes its
    // place. Unlike a name from the command line it keeps its case.
    if (name.size() > 34) name = "b.bin";
    name.resize(34, ' ');
    EXPECT_EQ(session.state().PatchDisplayName, name);
    EXPECT_EQ(session.state().PatchBlockOffset, 0u);
    EXPECT_EQ(session.state().PatchLastOffset, 299u);
    EXPECT_EQ(DataRow(session.screen(), 0), ExpectedRow(other, 0, 0));
    EXPECT_EQ(session.screen().Row(kFileLineRow).substr(2, 47), " FILE NAME [" + name + "]");
  }
}

TEST_F(Editor, BrowserChoiceWithALongNameIsShownCut) {
  const std::string name = "a-file-name-longer-than-the-file-line.bin";
  Make(name, "abc");
  Session session({kKeyEnter});
  // Without a name the browser comes first, and Enter takes the file.
  ASSERT_TRUE(session.Run(nullptr));
  // The name has 41 characters and is cut for display alone: the data row below shows that the
  // right file was opened.
  EXPECT_EQ(session.state().PatchDisplayName, name.substr(0, 34));
  EXPECT_EQ(session.screen().Row(kFileLineRow).substr(2, kPatchWidth),
            " FILE NAME [" + name.substr(0, 34) + "]  FILE OFFSET [00000000h] ");
  EXPECT_EQ(DataRow(session.screen(), 0), ExpectedRow("abc", 0, 0));
}

TEST_F(Editor, EmptyFileHasOneBlockAndNothingToWrite) {
  const std::string path = Make("empty.bin", "");
  // The last offset is 0, so the limit is one block: 1 is refused and 0 taken. The digits typed
  // land in the buffer, and the write then sends 0 bytes, which is no short count and so no error.
  Session session(Keys({{kKeyDown, kKeyPgDn},
                        Line("s"),
                        Line("1"),
                        Line("0"),
                        Line("e"),
                        KeysForText("41"),
                        {KeyF(10)},
                        Line("w"),
                        Line("y"),
                        Line(""),
                        Line("q")}));
  ASSERT_TRUE(session.Run("empty.bin"));
  EXPECT_EQ(session.state().PatchLastOffset, 0u);
  EXPECT_EQ(session.state().PatchBlockOffset, 0u);
  // A file of one byte has the last offset 0 too; this count tells the two apart.
  EXPECT_EQ(session.state().PatchBytesRead, 0);
  EXPECT_TRUE(session.Showed(kDialogTitleRow + 2, 3, " OFFSET(00000000h):       00h "));
  EXPECT_EQ(DataRow(session.screen(), 0), ExpectedRow("", 0, 0));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(Editor, PipeIsShownEmptyInsteadOfWaitedOn) {
  // A read from an empty pipe would wait, so a mistake here shows as a hang and not as a failed
  // check. PatchReadBlock asks for no more than the reported size and skips DosRead when that is
  // 0.
  ASSERT_EQ(mkfifo((dir_.path() + "/pipe").c_str(), 0644), 0);
  Session session({});
  ASSERT_TRUE(session.Run("pipe"));
  EXPECT_EQ(session.state().PatchBytesRead, 0);
}

// Offsets past 4 GiB are beyond the editor's 32-bit offsets: it reaches the
// first 4 GiB, and a write there changes only its own bytes.
TEST_F(Editor, FileLargerThanFourGigabytes) {
  const std::string path = dir_.path() + "/huge.bin";
  const uint64_t size = (uint64_t{1} << 32) + 1000;
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file is one hole apart from the four bytes of "tail", which start the last block below 4
    // GiB.
    ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(size)), 0);
    ASSERT_EQ(std::fseek(f, 0xFFFFFF00, SEEK_SET), 0);
    std::fputs("tail", f);
    std::fclose(f);
  }
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // On Linux st_blocks counts units of 512 bytes: more than 16384 of them, 8 MiB, means that the
  // hole takes up real space.
  if (st.st_blocks > 2048 * 8) GTEST_SKIP() << "the file system here stores no sparse files";
  // 0xFFFFFF * 256 = 0xFFFFFF00 is the highest block that can be typed. PgDn from there would need
  // 0x100000000, above the last offset, which is held at 0xFFFFFFFF, so both PgDn keys leave the
  // block where it is.
  Session session(Keys({Line("s"),
                        Line("ffffff"),
                        {kKeyPgDn},
                        Line("e"),
                        KeysForText("41"),
                        {KeyF(10)},
                        Line("w"),
                        Line("y"),
                        Line(""),
                        {kKeyPgDn},
                        Line("q")}));
  ASSERT_TRUE(session.Run("huge.bin"));
  EXPECT_EQ(session.state().PatchLastOffset, 0xFFFFFFFFu);
  EXPECT_TRUE(session.Showed(kDialogTitleRow + 2, 3, " OFFSET(ffffffffh):       00h "));
  EXPECT_EQ(session.state().PatchBlockOffset, 0xFFFFFF00u);
  // The block runs across the 4 GiB line: it starts 256 bytes below it with 1256 bytes of file
  // ahead, so the full 512 are read, and later written back.
  EXPECT_EQ(session.state().PatchBytesRead, 512);
  EXPECT_EQ(std::filesystem::file_size(path), size);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char got[8] = {};
  ASSERT_EQ(std::fseek(f, 0xFFFFFF00, SEEK_SET), 0);
  ASSERT_EQ(std::fread(got, 1, 5, f), 5u);
  // The length is given because the text holds a zero byte: the one after "tail" came from the
  // hole and must still be 0.
  EXPECT_EQ(std::string(got, 5), std::string("Aail\0", 5));
  std::fclose(f);
}

}  // namespace
