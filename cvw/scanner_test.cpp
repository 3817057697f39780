#include "cvw/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "cvw/modules.h"
#include "cvw/test_support.h"

namespace cvw {
namespace {

using test::Levels;
using test::MakeSettings;

LineStore Load(const std::string& text, uint8_t flags = 1, char mode = 'L') {
  Settings s = MakeSettings(mode, flags);
  LineStore store;
  LoadSourceText(text, &s, &store);
  return store;
}

struct LevelCase {
  const char* source;
  std::vector<int> levels;
};

TEST(Scanner, BlockLevelsOfShortInputs) {
  const LevelCase kCases[] = {
      {"if (a) {\nx;\n}\nelse {\ny;\n}", {1, 1, 1, 1, 1, 0}},
      {"if (a)\nx;\nelse\ny;", {1, 1, 1, 0}},
      {"if (a)\nif (b)\nx;\nelse\ny;", {1, 2, 2, 2, 0}},
      {"for (i = 0; i < n; i++)\nx;", {1, 0}},
      {"do {\nx;\n} while (y);", {1, 1, 0}},
      // else if on one line, with or without a blank before the parenthesis
      {"if (a)\nx;\nelse if (b)\ny;", {1, 1, 1, 0}},
      {"if (a)\nx;\nelse if(b)\ny;", {1, 1, 1, 0}},
      // else at the end of a line, if at the start of the next
      {"if (a)\nx;\nelse\nif (b)\ny;", {1, 1, 1, 1, 0}},
      {"} else {\n", {0, 0}},
      {"while (x) {\nif (a) { b(); }\n}", {1, 1, 0}},
      {"switch (c) {\ncase 1:\nbreak;\n}", {1, 1, 1, 0}},
      // constants and comments hide their brackets
      {"x = \"({\";\ny;", {0, 0}},
      {"c = '\"'; {\nx;", {1, 1}},
      {"c = '\\''; {\nx;", {1, 1}},
      {"s = \"\\\\\"; {\nx;", {1, 1}},
      {"/* { */ x;\ny;", {0, 0}},
      {"/*\n{\n*/\n{", {0, 0, 0, 1}},
      {"x; // {\ny;", {0, 0}},
      // "//" and "/*" inside a string are text, not comments
      {"s = \"http://x\"; {\nx;", {1, 1}},
      {"s = \"/*\"; {\nx;", {1, 1}},
      // the star that opens a comment does not also close it
      {"/*/ { */ {\nx;", {1, 1}},
      // an if-else on one line leaves the lines before it alone
      {"{\na = 1;\nif (a) x; else y;\n}", {1, 1, 1, 0}},
  };
  for (const LevelCase& c : kCases) {
    EXPECT_EQ(Levels(Load(c.source)), c.levels) << c.source;
  }
}

TEST(Scanner, ParenthesisDepthCarriesAcrossLines) {
  LineStore store = Load("f(a,\nb(c)\n);");
  ASSERT_EQ(store.size(), 3u);
  EXPECT_EQ(store.records[0].paren_depth, 1);
  EXPECT_EQ(store.records[1].paren_depth, 1);
  EXPECT_EQ(store.records[2].paren_depth, 0);
}

struct FlagCase {
  std::string line;
  char mode;
  uint16_t flags;
};

TEST(Scanner, LineFlags) {
  const FlagCase kCases[] = {
      {"while (x) break;", 'L', kLfLoop | kLfBreak},
      {"case 1: return 0;", 'L', kLfCase | kLfReturn},
      {"default: continue;", 'L', kLfCase | kLfBreak},
      {"goto end;", 'L', kLfGoto},
      {"switch (x)", 'L', kLfSwitch},
      {"} else if (a)", 'L', kLfIf | kLfElse},
      {"f (y);", 'L', kLfCall},
      {"f\t(y);", 'L', kLfCall},
      // The byte that completes the word is passed over, then only blanks
      // and tabs: a vertical tab after the blank stands before the "(".
      {"f\r(y);", 'L', kLfCall},
      {"f \v(y);", 'L', 0},
      {"n = sizeof(x);", 'L', kLfCall},
      {"n = sizeof(x);", 'P', kLfSizeof},
      {"#define F(x) x", 'L', kLfPreproc},
      {"  #include <a.h>", 'L', kLfPreproc},
      {"x = \"f(\";", 'L', 0},
      {"/* f(x) */", 'L', 0},
      {"If (x) Else;", 'L', kLfCall},  // keywords compare with case
      {"ifx(1);", 'L', kLfCall},
      {"x = 1; return", 'L', kLfReturn},  // a word that ends the file
      // Words are found 32 bytes at a time: runs that cross such a block,
      // and the rule that a word of 32 bytes is dropped whole and what
      // follows it counts from its last 32-byte boundary.
      {std::string(40, 'a') + "(x);", 'L', kLfCall},
      {std::string(32, 'a') + "(x);", 'L', 0},
      {std::string(64, 'a') + " (x);", 'L', 0},
      {std::string(32, 'a') + "if (x)", 'L', kLfIf},
      {std::string(32, 'x') + "f (x)", 'L', kLfCall},
      {"x = 1;" + std::string(30, ' ') + "return;", 'L', kLfReturn},
      {std::string(29, ' ') + "f(", 'L', kLfCall},
      {std::string(30, 'b') + " \t\t(y)", 'L', kLfCall},
      // After a comment its "/" is the byte before: a "*" opens the next
      // comment, a "/" ends the line.
      {"/* a */* b */ while (x);", 'L', kLfLoop},
      {"/* a *// while (x);", 'L', 0},
      {"/*/ while */ for", 'L', kLfLoop},
      // Backslashes take the byte after them along, across the blocks of
      // 16 that the constant's end is searched in.
      {"s = \"" + std::string(14, 'x') + "\\\\\"; return;", 'L', kLfReturn},
      {"s = \"" + std::string(13, 'x') + "\\\"; return;", 'L', 0},
      {"c = '\\''; goto e;", 'L', kLfGoto},
      {"x = a / b; return;", 'L', kLfReturn},
  };
  for (const FlagCase& c : kCases) {
    LineStore store = Load(c.line, 1, c.mode);
    EXPECT_EQ(store.records[0].flags, c.flags) << c.line;
  }
}

TEST(Scanner, DoubleByteCharactersNeedTheJapaneseSwitch) {
  // ソ is 0x83 0x5C: its second byte is no backslash with J, so the string
  // closes and the brace counts.
  const std::string so_string = "s = \"\x83\x5C\"; {\nx;";
  EXPECT_EQ(Levels(Load(so_string, 0x81)), (std::vector<int>{1, 1}));
  EXPECT_EQ(Levels(Load(so_string, 0x01)), (std::vector<int>{0, 0}));
  // ボ is 0x83 0x7B: with J its second byte is part of a word, not a brace.
  const std::string bo_word = "x\x83\x7B = 1;\ny;";
  EXPECT_EQ(Levels(Load(bo_word, 0x81)), (std::vector<int>{0, 0}));
  EXPECT_EQ(Levels(Load(bo_word, 0x01)), (std::vector<int>{1, 1}));
  // A first byte at the very end of the file has no second byte.
  EXPECT_EQ(Levels(Load("{\nx\x83", 0x81)), (std::vector<int>{1, 1}));
}

TEST(Scanner, ModuleReferencesKeepTheLastPartOfLongWords) {
  Settings s = MakeSettings('M');
  LineStore store;
  ModuleTable modules;
  const std::string forty = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  const std::string thirty_one = "abcdefghijklmnopqrstuvwxyzABCDE";
  LoadSourceText("{\n" + forty + "(x);\n" + thirty_one + " (y);\n#define M(a) a\n}", &s, &store,
                 &modules);
  ASSERT_EQ(modules.entries.size(), 3u);
  EXPECT_EQ(modules.entries[0].level, kLevelFile);
  EXPECT_EQ(modules.entries[1].name, "GHIJKLMN");
  EXPECT_EQ(modules.entries[1].level, 1);
  EXPECT_EQ(modules.entries[1].ref_paren, 40);
  EXPECT_EQ(modules.entries[2].name, thirty_one);
  EXPECT_EQ(modules.entries[2].ref_paren, 32);
}

TEST(Scanner, NestingDeeperThanTheLevelTableStaysBounded) {
  std::string source(50, '{');
  source += "\nx;\n";
  source += std::string(50, '}');
  LineStore store = Load(source);
  EXPECT_EQ(Levels(store), (std::vector<int>{kMaxBlockLevel, kMaxBlockLevel, 0}));
}

// The whole-text scan (taken for the single-byte code page without module
// references) against the line-by-line scan (which a module table given
// forces) on random texts of C pieces: every record alike. The texts come
// from GoogleTest's random seed (--gtest_random_seed=N for others).
TEST(Scanner, WholeTextScanAgreesWithTheLineScan) {
  const char* const kPieces[] = {
      "if",       "else",   "while",   "do",     "for", "switch",    "case", "default", "break",
      "continue", "return", "goto",    "sizeof", "ifx", "elsewhere", "de",   "x",       "f",
      "abc_1",    "#",      "#define", "# if",   "(",   ")",         "{",    "}",       ";",
      ",",        "/",      "*",       "//",     "/*",  "*/",        "\"",   "'",       "\\",
      " ",        "  ",     "\t",      "\n",     "\n",  "\n",        "\r\n", "\x1A",    "=",
      "+",        ".",      "\x83",    "\v",     "@",   "`",         "$",
  };
  const uint32_t seed = static_cast<uint32_t>(testing::UnitTest::GetInstance()->random_seed());
  std::mt19937 rng(seed);
  for (int run = 0; run < 3000; ++run) {
    std::string text;
    const int pieces = static_cast<int>(rng() % 200);
    for (int i = 0; i < pieces; ++i) {
      const uint32_t pick = rng() % 100;
      if (pick < 90) {
        text += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
      } else if (pick < 95) {
        // Words about 32 bytes long, whose last bytes may be a keyword.
        text += std::string(28 + rng() % 8, 'a') + kPieces[rng() % 13];
      } else {
        text += static_cast<char>(rng() % 256);
      }
    }
    for (const char mode : {'L', 'P'}) {
      Settings s = MakeSettings(mode);
      LineStore whole;
      LoadSourceText(text, &s, &whole);
      LineStore by_line;
      ModuleTable modules;
      LoadSourceText(text, &s, &by_line, &modules);
      ASSERT_EQ(whole.size(), by_line.size()) << testing::PrintToString(text);
      for (size_t r = 0; r < whole.size(); ++r) {
        const LineRecord& a = whole.records[r];
        const LineRecord& b = by_line.records[r];
        ASSERT_TRUE(a.offset == b.offset && a.length == b.length &&
                    a.block_level == b.block_level && a.paren_depth == b.paren_depth &&
                    a.flags == b.flags)
            << "mode " << mode << " line " << r << " of " << testing::PrintToString(text);
      }
    }
  }
}

}  // namespace
}  // namespace cvw
