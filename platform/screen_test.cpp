// The video services, run on the test screen: the terminal shares the same
// grid, so these hold for both back ends.
#include "platform/screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/system.h"

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

uint16_t Write(const std::string& text, uint16_t row, uint16_t column) {
  return VioWrtCharStr(text.data(), static_cast<uint16_t>(text.size()), row, column);
}

TEST(Screen, StartsBlankWithTheNormalCursor) {
  MemoryScreen screen;
  EXPECT_TRUE(ScreenIsOpen());
  EXPECT_EQ(screen.Cell(0, 0), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(screen.Cell(24, 79), (ScreenCell{' ', 0x07}));
  EXPECT_EQ(screen.Text(), std::string(25, '\n'));
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
  EXPECT_EQ(screen.Cursor(), CursorLook::kNormal);
}

TEST(Screen, WritesRunOnIntoTheNextRowAndStopAtTheEnd) {
  MemoryScreen screen;
  // 100 characters from column 0: 80 on row 0, 20 on row 1.
  EXPECT_EQ(Write(Repeat('a', 100), 0, 0), 0);
  EXPECT_EQ(screen.Row(0), Repeat('a', 80));
  EXPECT_EQ(screen.Row(1), Repeat('a', 20) + Repeat(' ', 60));
  // Column 80 of row 2 is column 0 of row 3.
  EXPECT_EQ(Write("xy", 2, 80), 0);
  EXPECT_EQ(screen.Row(3).substr(0, 3), "xy ");
  // Ten characters at row 24, column 75: five fit.
  EXPECT_EQ(Write("0123456789", 24, 75), 0);
  EXPECT_EQ(screen.Row(24).substr(75), "01234");
  // Off the screen: nothing written.
  EXPECT_EQ(Write("z", 25, 0), kVioBadRow);
  EXPECT_EQ(Write("z", 24, 80), kVioBadColumn);
  EXPECT_EQ(Write("z", 0, 0xFFFF), kVioBadColumn);
  EXPECT_EQ(screen.Text().find('z'), std::string::npos);
}

TEST(Screen, CharactersAttributesAndCells) {
  MemoryScreen screen;
  uint8_t blue = 0x1F;
  ASSERT_EQ(VioWrtCharStrAtt("abc", 3, 5, 10, &blue), 0);
  EXPECT_EQ(screen.Cell(5, 10), (ScreenCell{'a', 0x1F}));
  EXPECT_EQ(screen.Cell(5, 12), (ScreenCell{'c', 0x1F}));
  // Characters alone keep the attributes.
  ASSERT_EQ(Write("XY", 5, 11), 0);
  EXPECT_EQ(screen.Cell(5, 11), (ScreenCell{'X', 0x1F}));
  EXPECT_EQ(screen.Cell(5, 12), (ScreenCell{'Y', 0x1F}));
  // Attributes alone keep the characters, across the row end too.
  uint8_t red = 0x4E;
  ASSERT_EQ(VioWrtNAttr(&red, 3, 5, 12), 0);
  EXPECT_EQ(screen.Attributes(5).substr(10, 5), "\x1F\x1F\x4E\x4E\x4E");
  EXPECT_EQ(screen.Row(5).substr(10, 4), "aXY ");
  ASSERT_EQ(VioWrtNAttr(&red, 2, 6, 79), 0);
  EXPECT_EQ(screen.Cell(7, 0).attr, 0x4E);
  EXPECT_EQ(screen.Cell(7, 1).attr, 0x07);
  // Cells: character and attribute pairs; an odd last byte sets a character.
  const uint8_t cells[] = {'p', 0x70, 'q', 0x71, 'r'};
  ASSERT_EQ(VioWrtCellStr(cells, 5, 8, 0), 0);
  EXPECT_EQ(screen.Cell(8, 0), (ScreenCell{'p', 0x70}));
  EXPECT_EQ(screen.Cell(8, 1), (ScreenCell{'q', 0x71}));
  EXPECT_EQ(screen.Cell(8, 2), (ScreenCell{'r', 0x07}));
}

TEST(Screen, ReadsBackWhatIsShownAndStopAtTheEnd) {
  MemoryScreen screen;
  uint8_t attr = 0x2A;
  VioWrtCharStrAtt("hello", 5, 24, 76, &attr);  // "hell" fits
  uint8_t cells[16] = {};
  uint16_t length = sizeof cells;
  ASSERT_EQ(VioReadCellStr(cells, &length, 24, 76), 0);
  EXPECT_EQ(length, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(cells), 8), "h\x2A" "e\x2A" "l\x2A" "l\x2A");
  char text[10] = {};
  length = 10;
  ASSERT_EQ(VioReadCharStr(text, &length, 24, 70), 0);
  EXPECT_EQ(length, 10);
  EXPECT_EQ(std::string(text, 10), "      hell");
  length = 2;
  EXPECT_EQ(VioReadCharStr(text, &length, 25, 0), kVioBadRow);
  EXPECT_EQ(length, 0);
  // A whole screen saved and written back is the same screen.
  std::string before = screen.Text();
  uint8_t all[2 * kScreenCells];
  length = sizeof all;
  ASSERT_EQ(VioReadCellStr(all, &length, 0, 0), 0);
  EXPECT_EQ(length, 4000);
  uint8_t blank[2] = {' ', 0x07};
  VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, blank);
  ASSERT_EQ(VioWrtCellStr(all, length, 0, 0), 0);
  EXPECT_EQ(screen.Text(), before);
  EXPECT_EQ(screen.Cell(24, 76), (ScreenCell{'h', 0x2A}));
}

TEST(Screen, ScrollUp) {
  MemoryScreen screen;
  for (uint16_t row = 0; row < 5; ++row) Write(std::string(1, static_cast<char>('a' + row)) + "bcdef", row, 0);
  uint8_t fill[2] = {'.', 0x1E};
  // Rows 1-3, columns 0-2 up one: the rows move, the rest of the row stays.
  ASSERT_EQ(VioScrollUp(1, 0, 3, 2, 1, fill), 0);
  EXPECT_EQ(screen.Row(1).substr(0, 6), "cbcdef");
  EXPECT_EQ(screen.Row(2).substr(0, 6), "dbcdef");
  EXPECT_EQ(screen.Row(3).substr(0, 6), "...def");
  EXPECT_EQ(screen.Cell(3, 0).attr, 0x1E);
  EXPECT_EQ(screen.Cell(3, 3).attr, 0x07);
  EXPECT_EQ(screen.Row(4).substr(0, 6), "ebcdef");
  // No lines: nothing moves; more lines than the rectangle holds clear it.
  ASSERT_EQ(VioScrollUp(0, 0, 4, 79, 0, fill), 0);
  EXPECT_EQ(screen.Row(0).substr(0, 6), "abcdef");
  ASSERT_EQ(VioScrollUp(0, 0, 1, 79, 7, fill), 0);
  EXPECT_EQ(screen.Row(0), Repeat('.', 80));
  EXPECT_EQ(screen.Row(1), Repeat('.', 80));
  EXPECT_EQ(screen.Row(2).substr(0, 1), "d");
  // The whole screen, bottom and right given as -1.
  uint8_t blank[2] = {' ', 0x07};
  ASSERT_EQ(VioScrollUp(0, 0, 0xFFFF, 0xFFFF, 0xFFFF, blank), 0);
  EXPECT_EQ(screen.Text(), std::string(25, '\n'));
  EXPECT_EQ(VioScrollUp(25, 0, 30, 79, 1, blank), kVioBadRow);
  EXPECT_EQ(VioScrollUp(0, 80, 3, 90, 1, blank), kVioBadColumn);
}

TEST(Screen, CursorPositionAndShape) {
  MemoryScreen screen;
  ASSERT_EQ(VioSetCurPos(24, 79), 0);
  uint16_t row = 0;
  uint16_t column = 0;
  ASSERT_EQ(VioGetCurPos(&row, &column), 0);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(column, 79);
  EXPECT_EQ(VioSetCurPos(25, 0), kVioBadRow);
  EXPECT_EQ(VioSetCurPos(0, 80), kVioBadColumn);
  EXPECT_EQ(screen.CursorRow(), 24);

  VioCursorInfo shape;
  ASSERT_EQ(VioGetCurType(&shape), 0);
  EXPECT_EQ(shape.start, kCursorNormal.start);
  EXPECT_EQ(shape.end, kCursorNormal.end);
  // The insert shape the programs derive: start line = end / 2.
  VioCursorInfo insert = shape;
  insert.start = static_cast<uint16_t>(shape.end / 2);
  ASSERT_EQ(VioSetCurType(&insert), 0);
  EXPECT_EQ(screen.Cursor(), CursorLook::kBlock);
  EXPECT_EQ(screen.CursorShape().start, insert.start);
  VioCursorInfo hidden = shape;
  hidden.attr = kCursorHidden;
  ASSERT_EQ(VioSetCurType(&hidden), 0);
  EXPECT_EQ(screen.Cursor(), CursorLook::kHidden);
}

TEST(Screen, CursorLooks) {
  const struct {
    VioCursorInfo shape;
    CursorLook look;
  } kCases[] = {
      {{14, 15, 1, 0}, CursorLook::kNormal},
      {{9, 15, 1, 0}, CursorLook::kNormal},   // 7 lines: less than half
      {{8, 15, 1, 0}, CursorLook::kBlock},    // 8 lines: half the cell
      {{7, 15, 1, 0}, CursorLook::kBlock},
      {{0, 15, 1, 0}, CursorLook::kBlock},
      {{6, 7, 1, 0}, CursorLook::kNormal},
      {{15, 2, 1, 0}, CursorLook::kBlock},    // wraps round the cell
      {{14, 15, 1, 0xFFFF}, CursorLook::kHidden},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(LookOfCursor(c.shape), c.look) << c.shape.start << "-" << c.shape.end;
  }
}

TEST(Screen, ModeIsColourText80By25) {
  VioModeInfo mode;
  mode.length = kVioModeFullLength;
  ASSERT_EQ(VioGetMode(&mode), 0);
  EXPECT_EQ(mode.type, 1);
  EXPECT_EQ(mode.colors, 4);
  EXPECT_EQ(mode.columns, 80);
  EXPECT_EQ(mode.rows, 25);
  EXPECT_EQ(mode.format, 0);
  EXPECT_EQ(mode.attributes, 1);
  EXPECT_EQ(mode.buffer_length, 4000u);
  EXPECT_EQ(VioSetMode(&mode), 0);
  // A short record gets and sets only the fields it covers.
  VioModeInfo short_mode;
  short_mode.length = kVioModeShortLength;
  short_mode.hres = 1234;
  ASSERT_EQ(VioGetMode(&short_mode), 0);
  EXPECT_EQ(short_mode.rows, 25);
  EXPECT_EQ(short_mode.hres, 1234);
  EXPECT_EQ(VioSetMode(&short_mode), 0);
  // Any other mode is refused.
  VioModeInfo other = mode;
  other.rows = 43;
  EXPECT_EQ(VioSetMode(&other), kVioBadMode);
  other = mode;
  other.attributes = 3;
  EXPECT_EQ(VioSetMode(&other), kVioBadMode);
  other.length = kVioModeShortLength;  // the attribute count is not in it
  EXPECT_EQ(VioSetMode(&other), 0);
  other.length = 2;
  EXPECT_EQ(VioSetMode(&other), kVioBadLength);
  EXPECT_EQ(VioGetMode(&other, 1), kVioBadHandle);
}

TEST(Screen, NeedsAnOpenScreenAndHandleZero) {
  EXPECT_FALSE(ScreenIsOpen());
  EXPECT_EQ(VioWrtCharStr("a", 1, 0, 0), kVioBadHandle);
  uint16_t row = 0;
  uint16_t column = 0;
  EXPECT_EQ(VioGetCurPos(&row, &column), kVioBadHandle);
  MemoryScreen screen;
  EXPECT_EQ(VioWrtCharStr("a", 1, 0, 0, 1), kVioBadHandle);
  EXPECT_EQ(screen.Cell(0, 0).ch, ' ');
}

TEST(Screen, TestScreenStaysWhenTheProgramOpensAndClosesItsScreen) {
  MemoryScreen screen;
  EXPECT_EQ(ScreenOpen(), 0);
  Write("kept", 0, 0);
  ScreenClose();
  EXPECT_TRUE(ScreenIsOpen());
  EXPECT_EQ(screen.Row(0).substr(0, 4), "kept");
  EXPECT_THROW(MemoryScreen second, std::logic_error);
}

TEST(Screen, TerminalScreenNeedsATerminal) {
  // In a child whose standard input and output are no terminal.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    uint16_t rc = ScreenOpen();
    std::printf("rc=%d open=%d\n", rc, ScreenIsOpen() ? 1 : 0);
    std::fflush(stdout);
    _exit(0);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(text,
            "The full screen needs a terminal on standard input and output.\n"
            "rc=355 open=0\n");
}

TEST(Screen, BeepsAreCounted) {
  {
    MemoryScreen screen;
    DosBeep(1000, 50);
    DosBeep(512, 100);
    EXPECT_EQ(screen.Beeps(), (std::vector<BeepRecord>{{1000, 50}, {512, 100}}));
  }
  // The next test screen starts with none.
  MemoryScreen screen;
  EXPECT_TRUE(screen.Beeps().empty());
}

}  // namespace
