/*
 * Checks how references to functions are collected from C text and how source files are found from
 * a command-line argument. The collection tests load a small text, let CollectModules settle the
 * states, and compare the entries with a literal list or with a plainly worded scan of the same
 * text. Generated sources put odd mixes of comments, quotes and parentheses through that
 * comparison. The search tests lay out real directories, files and pipes, then check the names
 * returned and, in most cases, the messages on standard error.
 */
#include "cvw/modules.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "cvw/test_support.h"

namespace cvw {
namespace {

// Loading has to come before CollectModules, which reads the stored lines again. The line store
// ends with this call, so a test that looks up ref_record in the text has to load a store of its
// own.
ModuleTable Collect(const std::string& source) {
  Settings s = test::MakeSettings('M');
  LineStore store;
  ModuleTable modules;
  LoadSourceText(source, &s, &store, &modules);
  modules.CollectModules(store);
  return modules;
}

// The part of an entry the tests compare. Level 0 is a reference outside braces, with state 0xFF
// for a definition and 0 for a declaration. Level 1 is a call inside braces, with 0xFF for the
// first call of that name in a definition and 0 otherwise.
struct Ref {
  std::string name;
  int level;
  int state;
};

std::vector<Ref> Refs(const ModuleTable& t) {
  std::vector<Ref> refs;
  for (const ModuleEntry& e : t.entries) {
    // The entry for the source file itself is left out, so the expected lists hold only names
    // followed by "(".
    if (e.level != kLevelFile) refs.push_back({e.name, e.level, e.state});
  }
  return refs;
}

bool operator==(const Ref& a, const Ref& b) {
  return a.name == b.name && a.level == b.level && a.state == b.state;
}

// googletest finds this by argument-dependent lookup when a comparison fails. The state is printed
// in decimal, so 0xFF shows as 255.
void PrintTo(const Ref& r, std::ostream* os) { *os << r.name << "/" << r.level << "/" << r.state; }

TEST(Modules, DefinitionsDeclarationsAndFirstCalls) {
  const std::string source =
      "int f(void);\n"  // prototype
      "extern int h(int a);\n"
      "int f(void) {\n"
      "  g(1); g(2); k(g(3));\n"  // g twice more: repeated calls
      "}\n"
      "int k(a)\n"  // K&R definition, brace on a later line
      "int a;\n"
      "{\n"
      "  return g(a);\n"
      "}\n";
  // The second definition starts the count of names afresh: g is a repeat at the end of f, yet the
  // call of g inside k is a first call again.
  const std::vector<Ref> expected = {
      {"f", 0, 0},    {"h", 0, 0}, {"f", 0, 0xFF}, {"g", 1, 0xFF}, {"g", 1, 0},
      {"k", 1, 0xFF}, {"g", 1, 0}, {"k", 0, 0xFF}, {"g", 1, 0xFF},
  };
  EXPECT_EQ(Refs(Collect(source)), expected);
}

TEST(Modules, CallsOutsideADefinitionAreNotCounted) {
  // The f(1) in the initializer has state 0 because no definition has begun, and it does not use
  // up the name: f(2) inside g is still a first call.
  const std::vector<Ref> expected = {{"f", 1, 0}, {"g", 0, 0xFF}, {"f", 1, 0xFF}};
  EXPECT_EQ(Refs(Collect("int t[] = {\n f(1)\n};\nvoid g(void)\n{\n f(2);\n}\n")), expected);
}

TEST(Modules, CommentsAfterTheParenthesisAreCaptured) {
  const ModuleTable t = Collect(
      "int main(argc, argv) /* main routine */\n"
      "void y(int a) /** stars */ {\n}\n" +
      std::string("int f(void) /* ") + std::string(100, 'c') + " */\n" +
      "int x(void) /* one */ /* two\n");
  // Four references and the file's own entry, which comes first; the comments are therefore
  // checked from index 1.
  ASSERT_EQ(t.entries.size(), 5u);
  EXPECT_EQ(t.entries[1].comment, "main routine ");
  EXPECT_EQ(t.entries[2].comment, "stars ");
  EXPECT_EQ(t.entries[3].comment, std::string(64, 'c'));  // name, zero, comment: 66 bytes
  EXPECT_EQ(t.entries[4].comment, "one two");             // joined, and cut at the line end
}

// The comment of a reference as the capture is worded: one scan of the rest
// of the line from its "(".
std::string CaptureAsWorded(std::string_view line, size_t paren, size_t room) {
  std::string comment;
  enum { kOff, kWaiting, kOn } capture = kOff;
  unsigned char prev = ' ';
  for (size_t i = paren; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '/' && prev == '*') capture = kOff;
    if (capture == kOn && comment.size() < room) {
      comment.push_back(prev < 0x20 ? ' ' : static_cast<char>(prev));
    }
    if (c == '*' && prev == '/') {
      capture = kWaiting;
    } else if (capture == kWaiting && c != ' ' && c != '*') {
      capture = kOn;
    }
    prev = c;
  }
  return comment;
}

// Small sources made of the pieces that steer the capture and the test for
// a definition, the same for every run.
std::vector<std::string> MixedSources(int count, int pieces) {
  static const char* const kPieces[] = {
      "f(", "gg (", ")", ")", "(", ";", "{", "}", "/*", "*/", "/**", "**/", "//", "\"", "'",
      " ",  "*",    "/", "x", "\t", "\x01", "\n", "\r\n", "int m(void)\n{\n", "k(a) int a; {"};
  // Seeded once, outside the loops, so the sources differ from one another but a failure can be
  // repeated.
  uint32_t seed = 12345;
  std::vector<std::string> sources;
  for (int n = 0; n < count; ++n) {
    std::string text;
    for (int k = 0; k < pieces; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The upper bits choose the piece, since the low bits of such a generator repeat in short
      // cycles.
      text += kPieces[(seed >> 16) % std::size(kPieces)];
    }
    sources.push_back(text);
  }
  return sources;
}

TEST(Modules, CommentsOfReferencesOnOneLine) {
  struct Case {
    const char* line;
    std::vector<std::string> comments;
  };
  // Each reference captures from its own "(" to the end of the line, so it also takes in comments
  // that stand behind later references. In the second line p gets "x " and then the y after q,
  // giving "x y", while r has no comment to its right and stays empty.
  const Case kCases[] = {
      {"a(b(/* one */ c( /* two */\n", {"one two ", "one two ", "two "}},
      {"p(/* x */ q(/*y*/) r()\n", {"x y", "y", ""}},
      {"p(/* a */ q(/* b */)) r(/* c\n", {"a b c", "b c", "c"}},
      // Blanks and stars wait; a tab starts the text.
      {"e(/*    *  \t  * last\n", {"   * last"}},
  };
  for (const Case& c : kCases) {
    const ModuleTable t = Collect(c.line);
    std::vector<std::string> comments;
    for (const ModuleEntry& e : t.entries) {
      if (e.level != kLevelFile) comments.push_back(e.comment);
    }
    EXPECT_EQ(comments, c.comments) << c.line;
  }
}

// The comments of every reference stay those of the worded scan, and the
// definitions those of IsDefinition, however the references share lines.
TEST(Modules, CaptureAndDefinitionsAsWorded) {
  for (int pieces : {20, 200}) {
    for (const std::string& source : MixedSources(300, pieces)) {
      Settings s = test::MakeSettings('M');
      LineStore store;
      ModuleTable t;
      LoadSourceText(source, &s, &store, &t);
      // Gathered in entry order before CollectModules runs, then compared with the states it
      // leaves, so the number and order of the level 0 entries must agree as well.
      std::vector<uint8_t> worded;
      for (const ModuleEntry& e : t.entries) {
        if (e.level == kLevelFile) continue;
        const size_t paren = static_cast<size_t>(e.ref_paren);
        // The room for a comment is what the name and its zero byte leave of kModuleTextMax.
        EXPECT_EQ(e.comment, CaptureAsWorded(store.Text(e.ref_record), paren,
                                             kModuleTextMax - e.name.size() - 1))
            << source;
        if (e.level == kLevelDefinition) worded.push_back(IsDefinition(store, e.ref_record, paren));
      }
      t.CollectModules(store);
      std::vector<uint8_t> decided;
      for (const ModuleEntry& e : t.entries) {
        if (e.level == kLevelDefinition) decided.push_back(e.state);
      }
      EXPECT_EQ(decided, worded) << source;
    }
  }
}

TEST(Modules, TheDefinitionTableAnswersAsTheWordedTest) {
  // At every "(" of mixed sources and of parentheses left open or closed too
  // often, the table gives what the scan from that "(" gives.
  std::vector<std::string> sources = MixedSources(200, 40);
  sources.push_back("f(\ng(\nh(\n");
  sources.push_back("a)) b(( c) ; d(e(\n)x\n");
  sources.push_back("((((;\n))))\n)(\n{");
  for (const std::string& source : sources) {
    Settings s = test::MakeSettings('M');
    LineStore store;
    ModuleTable t;
    LoadSourceText(source, &s, &store, &t);
    // One table answers for all positions of a source. It is asked about each "(", including those
    // with no name before them and those inside quotes or comments.
    DefinitionTable table(store);
    for (size_t r = 0; r < store.size(); ++r) {
      const std::string_view text = store.Text(r);
      for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '(') continue;
        EXPECT_EQ(table.At(r, i), IsDefinition(store, r, i)) << source << " at " << r << ":" << i;
      }
    }
  }
}

TEST(Modules, DefinitionsAmongOpenParentheses) {
  // Each "(" decides at the first byte other than a parenthesis met at its
  // own depth; one left open to the end of the file is a declaration.
  EXPECT_EQ(Refs(Collect("f(\ng(\nh(\n")),
            (std::vector<Ref>{{"f", 0, 0}, {"g", 0, 0}, {"h", 0, 0}}));
  // Only a meets anything after its own ")" but another parenthesis: b and c are each followed at
  // once by the ")" of the reference around them, so the brace does not count for them.
  EXPECT_EQ(Refs(Collect("a(b(c(\n)))\n{\n")),
            (std::vector<Ref>{{"a", 0, 0xFF}, {"b", 0, 0}, {"c", 0, 0}}));
  // The y right after g(x) makes g a definition although it stands among the arguments of f, whose
  // own ")" is followed by ";".
  EXPECT_EQ(Refs(Collect("f(g(x) y);\nk() ) ;\n")),
            (std::vector<Ref>{{"f", 0, 0}, {"g", 0, 0xFF}, {"k", 0, 0}}));
}

TEST(Modules, RepeatedCallsOnOneLine) {
  // The names met since the definition began, declarations after it too.
  EXPECT_EQ(Refs(Collect("void m(void) { a(b(a(c(b(d))))); }\nint d(void);\nint t[] = { d(1) };\n")),
            (std::vector<Ref>{{"m", 0, 0xFF},
                              {"a", 1, 0xFF},
                              {"b", 1, 0xFF},
                              {"a", 1, 0},
                              {"c", 1, 0xFF},
                              {"b", 1, 0},
                              {"d", 0, 0},
                              {"d", 1, 0}}));
}

// Runs one search to its end. The limit of 20 names turns a search that would not end into a
// failed comparison instead of a hanging test.
std::vector<std::string> AllNames(const std::string& argument, uint8_t mode = 1) {
  SourceSearch search(mode);
  std::vector<std::string> names;
  std::string name;
  while (names.size() < 20 && search.NextSourceFile(argument, &name)) names.push_back(name);
  return names;
}

TEST(Modules, DirectoriesAndWildcards) {
  const std::string dir = test::TempDir("search");
  for (const char* f : {"b.c", "A.C", "notes.txt", "c.h"}) test::WriteFile(dir + "/" + f, "x;\n");
  // A folder whose name looks like a source file, to show that the extension alone does not get it
  // returned.
  std::filesystem::create_directory(dir + "/sub.c");
  testing::internal::CaptureStderr();
  // A directory argument yields only its .c files, in either case, joined with a backslash; a
  // wildcard keeps the separator written in the pattern.
  EXPECT_EQ(AllNames(dir), (std::vector<std::string>{dir + "\\A.C", dir + "\\b.c"}));
  EXPECT_EQ(AllNames(dir, 0), (std::vector<std::string>{dir + "\\A.C", dir + "\\b.c"}));
  EXPECT_EQ(AllNames(dir + "/*.C"), (std::vector<std::string>{dir + "/A.C", dir + "/b.c"}));
  // Every file, whatever its extension; directories are passed over.
  EXPECT_EQ(AllNames(dir + "/*.*").size(), 4u);
  EXPECT_EQ(AllNames(dir + "/none.c"), std::vector<std::string>{});
  const std::string err = testing::internal::GetCapturedStderr();
  // The capture spans all the searches above, so single messages are looked for in it; the number
  // after "rc=" is left open here.
  EXPECT_NE(err.find("C SOURCE FILE NAME : " + dir + "\\A.C\n"), std::string::npos);
  EXPECT_NE(err.find("ZELCVW201 : SOURCE FILE NOT FOUND !! rc="), std::string::npos);
}

TEST(Modules, NothingFoundWhereAWildcardMatchesOnlyFolders) {
  const std::string dir = test::TempDir("folders");
  std::filesystem::create_directories(dir + "/only/d1");
  for (const char* pattern : {"/only/d*", "/only/*", "/only/*.*", "/only/*.c"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllNames(dir + pattern), std::vector<std::string>{}) << pattern;
    // The whole output is compared, so the message must appear exactly once and no file name may
    // be announced.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ZELCVW201 : SOURCE FILE NOT FOUND !! rc=18\n")
        << pattern;
  }
}

TEST(Modules, PipesFoundByASearchArePassedOver) {
  const std::string dir = test::TempDir("fifo");
  std::filesystem::create_directories(dir + "/d");
  std::filesystem::create_directories(dir + "/e");
  test::WriteFile(dir + "/d/b.c", "int m(void){f();}\n");
  // In /d the pipes sort before and after b.c, so one is passed over on the way to the file and
  // one after it. Opening a pipe that has no writer would normally block.
  for (const char* fifo : {"/d/a.c", "/d/c.c", "/e/f.c"}) {
    ASSERT_EQ(::mkfifo((dir + fifo).c_str(), 0600), 0) << fifo;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(AllNames(dir + "/d"), std::vector<std::string>{dir + "/d\\b.c"});
  EXPECT_EQ(AllNames(dir + "/d/*.c"), std::vector<std::string>{dir + "/d/b.c"});
  EXPECT_EQ(AllNames(dir + "/d/?.c", 0), std::vector<std::string>{dir + "/d/b.c"});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "C SOURCE FILE NAME : " + dir + "/d\\b.c\n" +
            "C SOURCE FILE NAME : " + dir + "/d/b.c\n" +
            "C SOURCE FILE NAME : " + dir + "/d/b.c\n");
  // Nothing but a pipe: nothing found.
  for (const char* argument : {"/e", "/e/*"}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllNames(dir + argument), std::vector<std::string>{}) << argument;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ZELCVW201 : SOURCE FILE NOT FOUND !! rc=18\n")
        << argument;
  }
  // A pipe named on the command line is read as a stream.
  testing::internal::CaptureStderr();
  // The plain name goes through although the searches above pass over the same pipe.
  EXPECT_EQ(AllNames(dir + "/e/f.c"), std::vector<std::string>{dir + "/e/f.c"});
  testing::internal::GetCapturedStderr();
}

TEST(Modules, ResponseFilesNameTheObjectModules) {
  const std::string dir = test::TempDir("lnk");
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  // A "+" at a line's end carries the list on to the next line; without it the list stops there,
  // as it does at a comma, so MAIN.EXE and OUT.EXE are not returned. Extensions are replaced by .C
  // and switches skipped. Byte 0x1A ends the text, and its literal is split because "\x1AB" would
  // be read as one escape.
  const Case kCases[] = {
      {"MAIN+SUB1+\r\nSUB2\r\nMAIN.EXE\r\n", {"MAIN.C", "SUB1.C", "SUB2.C"}},
      {"main.obj+util.obj /NOI\n", {"main.C", "util.C"}},
      {"A+\n  B,OUT.EXE", {"A.C", "B.C"}},
      {"A +B", {"A.C", "B.C"}},  // the last name ends at the end of the file
      {"/MAP A\x1A"
       "B",
       {"A.C"}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    test::WriteFile(dir + "/PROG.LNK", c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(AllNames(dir + "/PROG.LNK"), c.names) << c.text;
    testing::internal::GetCapturedStderr();
  }
  // A long module name is returned whole.
  test::WriteFile(dir + "/PROG.LNK", std::string(300, 'M') + "\n");
  testing::internal::CaptureStderr();
  // The file was written as PROG.LNK and is asked for in lower case, so the name must be
  // recognised and found whatever its case.
  EXPECT_EQ(AllNames(dir + "/prog.lnk"), (std::vector<std::string>{std::string(300, 'M') + ".C"}));
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace cvw
