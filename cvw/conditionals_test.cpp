#include "cvw/conditionals.h"

#include <gtest/gtest.h>

#include "cvw/test_support.h"

namespace cvw {
namespace {

// One character per line: 'c' a scanned line with a call, '#' a line with
// only the preprocessor flag (a directive, or a line switched off), '.' a
// line with neither.
std::string Pattern(const LineStore& store) {
  std::string out;
  for (const LineRecord& r : store.records) {
    if (r.flags & kLfCall) {
      out += 'c';
    } else if (r.flags == kLfPreproc) {
      out += '#';
    } else {
      out += '.';
    }
  }
  return out;
}

std::string Evaluate(const std::string& source, bool with_debug) {
  Settings s = test::MakeSettings('L');
  if (with_debug) {
    s.option_flags |= kOptDefines;
    s.defines.push_back("DEBUG");
  }
  LineStore store;
  LoadSourceText(source, &s, &store);
  return Pattern(store);
}

struct CondCase {
  const char* source;
  const char* pattern;
};

TEST(Conditionals, BranchesFollowTheDefinedNames) {
  const CondCase kCases[] = {
      {"#ifdef DEBUG\nf();\n#else\nf();\n#endif\nf();", "#c###c"},
      {"#ifndef DEBUG\nf();\n#else\nf();\n#endif", "###c#"},
      {"#if !defined(DEBUG)\nf();\n#else\nf();\n#endif", "###c#"},
      {"#if defined(NDEBUG)\nf();\n#elif defined(DEBUG)\nf();\n#else\nf();\n#endif", "###c###"},
      {"#if 0\nf();\n#endif", "#c#"},
      {"#if defined(NDEBUG) || defined(DEBUG)\nf();\n#endif", "###"},  // first name only
      {"#ifdef X\n#define FOO\n#endif\n#ifdef FOO\nf();\n#endif", "####c#"},
      {"#ifdef debug\nf();\n#endif", "###"},
      {"#ifdef X\n#ifdef DEBUG\nf();\n#else\nf();\n#endif\nf();\n#endif\nf();", "########c"},
      {"#undef DEBUG\n#ifdef DEBUG\nf();\n#endif", ".#c#"},
      {"#pragma once\nf();", ".c"},
      {"#endif\nf();\n#else\nf();", "#c#c"},  // stray directives change nothing
  };
  for (const CondCase& c : kCases) EXPECT_EQ(Evaluate(c.source, true), c.pattern) << c.source;
}

TEST(Conditionals, WithoutDefinesEveryLineIsScanned) {
  EXPECT_EQ(Evaluate("#ifdef X\nf();\n#else\nf();\n#endif", false), "#c#c#");
}

TEST(Conditionals, SwitchedOffBracesTakeNoPartInTheLevels) {
  Settings s = test::MakeSettings('L', 1 | kOptDefines);
  s.defines.push_back("DEBUG");
  LineStore store;
  LoadSourceText("{\n#ifdef NDEBUG\n{\n#endif\nx;\n}", &s, &store);
  EXPECT_EQ(test::Levels(store), (std::vector<int>{1, 1, 1, 1, 1, 0}));
}

TEST(Conditionals, SourceDefinesGrowTheListUpToSixtyFour) {
  Settings s = test::MakeSettings('L', 1 | kOptDefines);
  std::string source;
  for (int i = 0; i < 70; ++i) source += "#define NAME" + std::to_string(i) + "_TOO_LONG 1\n";
  source += "#define A\n";
  LineStore store;
  LoadSourceText(source, &s, &store);
  ASSERT_EQ(s.defines.size(), kDefineSlots);
  EXPECT_EQ(s.defines[0], "NAME0_TOO_L");
  EXPECT_TRUE(IsDefined(s, "NAME63_TOO_"));
  EXPECT_FALSE(IsDefined(s, "A"));
}

TEST(Conditionals, NestingDeeperThanTheStackIsBounded) {
  // Nine nested conditionals: the ninth is beyond the stack and follows the
  // branch around it; every endif still matches its own conditional.
  std::string source;
  for (int i = 0; i < 8; ++i) source += "#ifdef DEBUG\n";
  source += "#ifdef X\nf();\n#endif\n";
  for (int i = 0; i < 8; ++i) source += "#endif\n";
  source += "f();";
  std::string expected = std::string(8, '#') + "#c#" + std::string(8, '#') + "c";
  EXPECT_EQ(Evaluate(source, true), expected);
}

}  // namespace
}  // namespace cvw
